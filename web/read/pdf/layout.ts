// Reading an untagged PDF by the geometry of its lines: running headers and footers dropped,
// tables by their columns, paragraphs by line distance and indent, code by its face.
import { hashOf } from "../../pictures";
import { listMarker, mostUsed } from "../guess";
import type { LostKey } from "../result";
import { endsSentence, startsItem, type Block } from "./blocks";
import { joinRuns, linesOf, textOfRuns, type Line, type Run } from "./lines";
import type { Page, PagePicture } from "./page";

/// Adds a picture to the document and gives its path.
export type AddPicture = (png: Uint8Array) => string;

const digits = /\d+/g;
const keyOf = (text: string) => text.replace(digits, "#").replace(/\s+/g, " ").trim().toLowerCase();
const pageNumber = /^(?:page |seite |p\. ?|- )?#(?:\s*(?:of|von|\/)\s*#)?(?: ?-)?$/;

/// Whether a running line's key reads as a page number ("page # of #", "- # -", "#/#").
export const looksLikePageNumber = (key: string): boolean => pageNumber.test(key);

const isCode = (line: Line) => line.runs.every((run) => run.isBreak || run.isMono || run.text.trim() === "");

function cellsOf(runs: readonly Run[]): Run[][] {
  const cells: Run[][] = [[]];
  for (const run of runs) {
    if (run.isBreak) continue;
    run.text.split("\t").forEach((part, index) => {
      if (index > 0) cells.push([]);
      if (part !== "") cells[cells.length - 1].push({ ...run, text: part });
    });
  }
  return cells.filter((cell) => textOfRuns(cell).trim() !== "");
}

type TextEntry = { line: Line; page: number; cells: Run[][] | null; table: number | null };
type Entry = TextEntry | { picture: PagePicture; page: number };

interface Building {
  block: Block;
  lines: Line[];
  page: number;
  start: number;
  isItem: boolean;
  table: number | null;
}

const averageWidth = (line: Line) => (line.right - line.x) / Math.max(1, line.text.length);

/// The text of code lines, each indented by how far right of the leftmost line it starts.
export function codeText(lines: readonly Line[]): string {
  const left = Math.min(...lines.map((line) => line.x));
  const unit = averageWidth(lines.reduce((a, b) => (b.x < a.x ? b : a)));
  return lines.map((line) => " ".repeat(unit > 0 ? Math.max(0, Math.round((line.x - left) / unit)) : 0) + line.text).join("\n");
}

/// Whether a picture is part of the page rather than of the text: with at least 3 pages, one of
/// the same place, size and bytes stands on at least half of them (and at least 2).
export function runningPictures(pages: readonly Page[]): (picture: PagePicture) => boolean {
  const keyOf = (picture: PagePicture) =>
    [picture.x, picture.top, picture.width, picture.height].map(Math.round).join(" ") + ` ${picture.png.length} ${hashOf(picture.png)}`;
  const pagesOf = new Map<string, Set<number>>();
  pages.forEach((page, index) => {
    for (const picture of page.pictures) {
      const key = keyOf(picture);
      if (!pagesOf.has(key)) pagesOf.set(key, new Set());
      pagesOf.get(key)!.add(index);
    }
  });
  return (picture) => pages.length >= 3 && (pagesOf.get(keyOf(picture))?.size ?? 0) >= Math.max(2, pages.length / 2);
}

/// The blocks of untagged pages.
export function readLayout(pages: readonly Page[], lost: Set<LostKey>, addPicture: AddPicture): Block[] {
  const linesByPage = pages.map((page) => linesOf(page.pieces));
  // Running text: a band line repeated on many pages, or a page number.
  const band = (page: Page, line: Line) => line.y < 0.1 * page.height || line.y > 0.9 * page.height;
  const keyPages = new Map<string, Set<number>>();
  pages.forEach((page, index) => {
    for (const line of linesByPage[index])
      if (band(page, line)) (keyPages.get(keyOf(line.text)) ?? keyPages.set(keyOf(line.text), new Set()).get(keyOf(line.text))!).add(index);
  });
  const isRepeated = (count: number) => pages.length >= 3 && count >= Math.max(2, pages.length / 2);
  pages.forEach((page, index) => {
    linesByPage[index] = linesByPage[index].filter((line) => {
      if (!band(page, line)) return true;
      const key = keyOf(line.text);
      if (!isRepeated(keyPages.get(key)!.size) && !looksLikePageNumber(key)) return true;
      lost.add("running");
      return false;
    });
  });
  // Tables: lines of as many cells as the line above them, close below it.
  let tableCount = 0;
  const entriesByPage: Entry[][] = linesByPage.map((lines, index) => {
    const entries: TextEntry[] = lines.map((line) => ({ line, page: index, cells: null, table: null }));
    let group: TextEntry[] = [];
    const close = () => {
      if (group.length >= 2) {
        const id = tableCount++;
        for (const entry of group) entry.table = id;
      }
      group = [];
    };
    for (const entry of entries) {
      const cells = cellsOf(entry.line.runs);
      const isRow = cells.length >= 2 && !startsItem(entry.line.text) && !isCode(entry.line);
      if (!isRow) {
        close();
        continue;
      }
      entry.cells = cells;
      const last = group[group.length - 1];
      const distance = last ? entry.line.y - last.line.y : 0;
      if (!last || last.cells!.length !== cells.length || distance <= 0 || distance > 2.5 * last.line.size) close();
      group.push(entry);
    }
    close();
    return entries;
  });
  const allLines = linesByPage.flat();
  const baseSize =
    mostUsed(
      allLines,
      (line) => line.size,
      (line) => line.text.length,
    ) ?? 10;
  const isRunningPicture = runningPictures(pages);
  pages.forEach((page, index) => {
    const pictures = page.pictures
      .filter((picture) => {
        if (!isRunningPicture(picture)) return true;
        lost.add("running");
        return false;
      })
      .sort((a, b) => a.top - b.top);
    const entries = entriesByPage[index];
    for (const picture of pictures) {
      const middle = picture.top + picture.height / 2;
      const at = entries.findIndex((entry) => "line" in entry && entry.line.y > middle);
      entries.splice(at < 0 ? entries.length : at, 0, { picture, page: index });
    }
  });
  // Usual line distance per size, and each page's right edge.
  const distances = new Map<number, number[]>();
  for (const lines of linesByPage) {
    for (let at = 1; at < lines.length; at++) {
      if (lines[at].size !== lines[at - 1].size) continue;
      const distance = lines[at].y - lines[at - 1].y;
      if (distance > 0 && distance <= 3 * lines[at].size)
        (distances.get(lines[at].size) ?? distances.set(lines[at].size, []).get(lines[at].size)!).push(distance);
    }
  }
  const usual = (size: number) => {
    const list = [...(distances.get(size) ?? [])].sort((a, b) => a - b);
    if (list.length === 0) return 1.2 * size;
    const half = Math.floor(list.length / 2);
    return list.length % 2 ? list[half] : (list[half - 1] + list[half]) / 2;
  };
  const rightEdges = linesByPage.map((lines) => Math.max(0, ...lines.filter((line) => line.size === baseSize).map((line) => line.right)));

  const built: Building[] = [];
  entriesByPage.forEach((entries, pageIndex) => {
    let isFirstOnPage = true;
    for (const entry of entries) {
      if ("picture" in entry) {
        const { picture } = entry;
        built.push({
          block: { type: "image", path: addPicture(picture.png), alt: "", title: "", width: Math.round(picture.width) },
          lines: [],
          page: pageIndex,
          start: picture.x,
          isItem: false,
          table: null,
        });
        isFirstOnPage = false;
        continue;
      }
      const { line } = entry;
      const previous = built[built.length - 1];
      if (entry.table !== null) {
        if (previous && previous.table === entry.table && previous.block.type === "table") previous.block.rows.push(entry.cells!);
        else
          built.push({
            block: { type: "table", rows: [entry.cells!] },
            lines: [line],
            page: pageIndex,
            start: line.x,
            isItem: false,
            table: entry.table,
          });
        if (previous?.table === entry.table) previous.lines.push(line);
        isFirstOnPage = false;
        continue;
      }
      const code = isCode(line);
      const isItem = startsItem(line.text);
      let join: "plain" | "break" | null = null;
      if (previous && (previous.block.type === "paragraph" || previous.block.type === "code") && !isItem) {
        const last = previous.lines[previous.lines.length - 1];
        const isSameKind = (previous.block.type === "code") === code;
        if (isSameKind && Math.abs(last.size - line.size) <= 0.5) {
          const right = rightEdges[previous.page];
          if (previous.page !== pageIndex) {
            if (isFirstOnPage && !code && last.right >= right - 4 * last.size && !endsSentence(last.text)) join = "plain";
          } else {
            const distance = line.y - last.y;
            if (distance > 0 && distance <= 1.3 * usual(line.size)) {
              if (code) join = "plain";
              else if (Math.abs(line.x - previous.start) <= 1.5 * line.size) join = last.right < right - 4 * line.size ? "break" : "plain";
              else if (line.x < previous.start && previous.lines.length === 1 && !previous.isItem && last.right >= right - 4 * line.size)
                join = "plain";
            }
          }
        }
      }
      if (join && previous) {
        previous.lines.push(line);
        previous.page = pageIndex;
        if (previous.block.type === "paragraph") {
          joinRuns(previous.block.runs, line.runs, join === "break");
          previous.block.lineCount++;
          // A first-line indent: the text starts where the following lines do.
          if (previous.lines.length === 2 && line.x < previous.start) previous.start = line.x;
        }
      } else {
        const marker = isItem ? (/^[☐☑☒][ \t\u00a0]+/.exec(line.text)?.[0].length ?? textMarkerLength(line.text)) : 0;
        built.push({
          block: code ? { type: "code", text: "" } : { type: "paragraph", runs: [...line.runs], x: line.x, lineCount: 1 },
          lines: [line],
          page: pageIndex,
          start: isItem ? line.x + averageWidth(line) * marker : line.x,
          isItem,
          table: null,
        });
      }
      isFirstOnPage = false;
    }
  });
  return built.map(({ block, lines }) => (block.type === "code" ? { type: "code", text: codeText(lines) } : block));
}

const textMarkerLength = (text: string) => listMarker(text)?.length ?? 0;
