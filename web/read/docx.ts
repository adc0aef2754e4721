// The DOCX reader: a Word document converted to HTML by mammoth, steered so that colours, code,
// typed lists, guessed headings and list numbers survive, and what it cannot keep reported.
import mammoth from "mammoth";
import { fontKey, guessHeadings, isMonospace, listMarker, mostUsed } from "./guess";
import {
  drawingsOf,
  listCounters,
  tablePlaces,
  withLevelOverrides,
  lostInXml,
  markColours,
  Part,
  spanMark,
  type ColourLook,
} from "./docxXml";
import { readImages } from "../pictures";
import { importedPicture } from "./pictures";
import { isReaderError, notDocument, type ReaderResult } from "./result";
import { pack, unpack } from "./zip";
import { ColumnAlignments } from "./columns";

const refusal = "It is not a Word document.";

// Paragraph styles of code, the last as LibreOffice names it.
const codeParagraphs = ["Source Code", "HTML Preformatted", "Plain Text", "Code", "Preformatted Text"];

const styleMap = [
  "p[style-name='Title'] => h1:fresh",
  "p[style-name='Subtitle'] => h2:fresh",
  ...["Quote", "Intense Quote", "Block Text", "Quotations"].map((name) => `p[style-name='${name}'] => blockquote > p:fresh`),
  ...codeParagraphs.map((name) => `p[style-name='${name}'] => pre:separator('\\n')`),
  "p[style-name='Horizontal Rule'] => hr:fresh",
  ...["Image Caption", "Caption"].map((name) => `p[style-name='${name}'] => p.caption:fresh`),
  ...["Verbatim Char", "HTML Code", "Code Char", "Source Text"].map((name) => `r[style-name='${name}'] => code`),
  "u => u",
  // LibreOffice marks emphasis with character styles rather than with italic and bold runs.
  "r[style-name='Emphasis'] => em",
  "r[style-name='Strong'] => strong",
  ...[1, 2, 3, 4, 5, 6].map((level) => `p[style-name='Guessed Heading ${level}'] => h${level}:fresh`),
];
const codeStyles = new Set(["Verbatim Char", "HTML Code", "Code Char", "Source Text"]);

// The parts of mammoth's document model the reader looks at.
interface ModelNode {
  type: string;
  children?: ModelNode[];
  value?: string;
  href?: string | null;
  anchor?: string | null;
}
interface ModelRun extends ModelNode {
  styleName: string | null;
  styleId: string | null;
  isBold: boolean;
  font: string | null;
  fontSize: number | null;
  highlight: string | null;
}
interface ModelParagraph extends ModelNode {
  styleName: string | null;
  styleId: string | null;
  numbering: { level: string; isOrdered: boolean } | null;
  indent: { start: string | null };
  alignment?: string;
}

// The column alignments of a table, from its cells' paragraphs.
function tableAlignments(table: ModelNode): ColumnAlignments {
  const alignments = new ColumnAlignments();
  for (const row of table.children ?? []) {
    let column = 0;
    for (const cell of row.children ?? []) {
      if (cell.type !== "tableCell") continue;
      const span = (cell as { colSpan?: number }).colSpan ?? 1;
      const paragraphs = (cell.children ?? []).filter((child): child is ModelParagraph => child.type === "paragraph");
      // A cell over several columns says nothing of each.
      if (span === 1)
        alignments.add(
          column,
          paragraphs.map((paragraph) => paragraph.alignment),
        );
      column += span;
    }
  }
  return alignments;
}

function collectTables(node: ModelNode, tables: ColumnAlignments[]): void {
  if (node.type === "table") tables.push(tableAlignments(node));
  for (const child of node.children ?? []) collectTables(child, tables);
}

interface RunInfo {
  run: ModelRun;
  text: string;
  isLink: boolean;
}
interface ParagraphInfo {
  paragraph: ModelParagraph;
  inTable: boolean;
  runs: RunInfo[];
  isHeading: boolean;
  isGuessed: boolean;
  isCode: boolean;
  typed: number | null;
}
type Item = ParagraphInfo | "boundary";

const textOf = (node: ModelNode): string =>
  node.type === "text"
    ? (node.value ?? "")
    : node.type === "tab"
      ? "\t"
      : node.type === "break"
        ? "\n"
        : (node.children ?? []).map(textOf).join("");

function collect(node: ModelNode, inTable: boolean, items: Item[]): void {
  if (node.type === "paragraph") {
    const runs: RunInfo[] = [];
    const walk = (child: ModelNode, isLink: boolean) => {
      if (child.type === "run") runs.push({ run: child as ModelRun, text: textOf(child), isLink });
      else for (const inner of child.children ?? []) walk(inner, isLink || child.type === "hyperlink");
    };
    for (const child of node.children ?? []) walk(child, false);
    items.push({ paragraph: node as ModelParagraph, inTable, runs, isHeading: false, isGuessed: false, isCode: false, typed: null });
    return;
  }
  if (node.type === "table") items.push("boundary");
  for (const child of node.children ?? []) collect(child, inTable || node.type === "table", items);
  if (node.type === "table") items.push("boundary");
}

const isBlank = (run: RunInfo) => run.text.trim() === "";
const headingName = /^(heading \d|title|subtitle)$/i;

// Removes the first characters of a paragraph's runs; a tab or a break counts as one.
function dropCharacters(runs: RunInfo[], count: number): void {
  let left = count;
  const trim = (node: ModelNode): void => {
    for (const child of [...(node.children ?? [])]) {
      if (left <= 0) return;
      if (child.type === "text") {
        const value = child.value ?? "";
        child.value = value.slice(left);
        left -= Math.min(left, value.length);
      } else if (child.type === "tab" || child.type === "break") {
        node.children!.splice(node.children!.indexOf(child), 1);
        left--;
      } else trim(child);
    }
  };
  for (const run of runs) trim(run.run);
}

interface Steering {
  looks: ColourLook[];
  listStarts: (number | null)[];
  /// The column alignments of every table, in document order.
  tables: ColumnAlignments[];
}

function steer(document: ModelNode, steering: Steering, lost: Set<string>): ModelNode {
  const items: Item[] = [];
  collect(document, false, items);
  collectTables(document, steering.tables);
  const paragraphs = items.filter((item): item is ParagraphInfo => item !== "boundary");
  const textRuns = paragraphs.flatMap((info) => info.runs).filter((run) => !isBlank(run) && !isMonospace(run.run.font));
  const baseSize = mostUsed(
    textRuns,
    (run) => run.run.fontSize,
    (run) => run.text.length,
  );
  const baseFont = mostUsed(
    textRuns,
    (run) => fontKey(run.run.font ?? ""),
    (run) => run.text.length,
  );
  for (const { run } of paragraphs.flatMap((info) => info.runs)) {
    if (isMonospace(run.font) && !run.styleName) run.styleName = "Verbatim Char";
    if (run.highlight?.startsWith(spanMark)) {
      const number = run.highlight.slice(spanMark.length);
      run.highlight = null;
      if (!codeStyles.has(run.styleName ?? "")) run.styleName = "Lumisoria Span " + number;
    }
  }
  for (const info of paragraphs) {
    const { paragraph, runs } = info;
    const shown = runs.filter((run) => !isBlank(run));
    if (!paragraph.styleName && !paragraph.numbering && shown.length > 0 && shown.every((run) => isMonospace(run.run.font))) {
      paragraph.styleName = "Source Code";
      info.isCode = true;
    }
    info.isCode ||= codeParagraphs.includes(paragraph.styleName ?? "");
    info.isHeading = headingName.test(paragraph.styleName ?? "") || /^Heading\d/.test(paragraph.styleId ?? "");
    if (!paragraph.numbering && !info.inTable && !info.isHeading) {
      const marker = listMarker(runs.map((run) => run.text).join(""));
      if (marker) {
        dropCharacters(runs, marker.length);
        for (const run of runs) run.text = textOf(run.run);
        const level = Math.max(0, Math.round(Number(paragraph.indent.start ?? 0) / 720) - 1);
        paragraph.numbering = { level: String(level), isOrdered: marker.isOrdered };
        info.typed = marker.number;
      }
    }
  }
  if (baseSize !== null && !paragraphs.some((info) => info.isHeading)) {
    const candidates = paragraphs.map((info) => {
      const shown = info.runs.filter((run) => !isBlank(run));
      const sizes = new Set(shown.map((run) => run.run.fontSize));
      return {
        text: info.runs.map((run) => run.text).join(""),
        size: sizes.size === 1 ? [...sizes][0] : null,
        isAllBold: shown.length > 0 && shown.every((run) => run.run.isBold),
        isCandidate:
          !info.inTable &&
          !info.paragraph.numbering &&
          !info.paragraph.styleName &&
          !info.runs.some((run) => run.text.includes("\n") || run.isLink || isMonospace(run.run.font)),
      };
    });
    guessHeadings(candidates, baseSize).forEach((level, index) => {
      if (level === null) return;
      paragraphs[index].paragraph.styleName = "Guessed Heading " + level;
      paragraphs[index].isGuessed = true;
    });
  }
  for (const info of paragraphs) {
    if (info.isHeading || info.isGuessed || info.isCode) continue;
    for (const run of info.runs) {
      if (isBlank(run) || isMonospace(run.run.font)) continue;
      if (run.run.fontSize !== baseSize) lost.add("fontSizes");
      if (fontKey(run.run.font ?? "") !== baseFont) lost.add("fonts");
    }
  }
  const stack: { level: number; isOrdered: boolean }[] = [];
  for (const item of items) {
    const numbering = item === "boundary" ? null : item.paragraph.numbering;
    if (!numbering) {
      stack.length = 0;
      continue;
    }
    const level = Number(numbering.level) || 0;
    while (
      stack.length > 0 &&
      (stack.at(-1)!.level > level || (stack.at(-1)!.level === level && stack.at(-1)!.isOrdered !== numbering.isOrdered))
    ) {
      stack.pop();
    }
    if (stack.length === 0 || stack.at(-1)!.level < level) {
      stack.push({ level, isOrdered: numbering.isOrdered });
      if (numbering.isOrdered) steering.listStarts.push((item as ParagraphInfo).typed);
    }
  }
  return document;
}

const decoder = new TextDecoder();

/// Reads a Word document into a body, its pictures and what it could not keep.
export async function readDocx(bytes: Uint8Array): Promise<ReaderResult> {
  const files = unpack(bytes, refusal);
  const documentEntry = files["word/document.xml"];
  if (!documentEntry) throw notDocument(refusal);
  const document = Part.parse(decoder.decode(documentEntry));
  if (!document) throw notDocument(refusal);
  const running = Object.keys(files)
    .filter((name) => /^word\/(header|footer)\d*\.xml$/.test(name))
    .map((name) => Part.parse(decoder.decode(files[name])))
    .filter((part): part is Part => part !== null);
  const numberingEntry = files["word/numbering.xml"];
  const numbering = numberingEntry ? Part.parse(decoder.decode(numberingEntry)) : null;
  if (numbering && withLevelOverrides(numbering)) files["word/numbering.xml"] = new TextEncoder().encode(numbering.text());
  const lost: Set<string> = lostInXml(document, running);
  const drawings = drawingsOf(document);
  const counters = listCounters(document, numbering);
  const steering: Steering = { looks: markColours(document), listStarts: [], tables: [] };
  if (steering.looks.length > 0) files["word/document.xml"] = new TextEncoder().encode(document.text());
  // The converter gets the capped entries again, stored: it never unpacks more than was counted.
  const archive = pack(files).buffer as ArrayBuffer;
  const collector = readImages();
  let pictureIndex = 0;
  let refused: unknown = null;
  // A fault of the reader's own inside the converter's hook, kept apart from the converter's failures.
  const faults: unknown[] = [];
  let converted: { value: string };
  try {
    converted = await mammoth.convertToHtml(
      { arrayBuffer: archive, buffer: archive } as { arrayBuffer: ArrayBuffer },
      {
        styleMap: [...styleMap, ...steering.looks.map((_, n) => `r[style-name='Lumisoria Span ${n}'] => span.${spanMark}${n}`)],
        includeEmbeddedStyleMap: false,
        ignoreEmptyParagraphs: false,
        transformDocument: (model: unknown) => {
          try {
            return steer(model as ModelNode, steering, lost);
          } catch (failure) {
            faults.push(failure);
            throw failure;
          }
        },
        convertImage: mammoth.images.imgElement(async (image) => {
          const drawing = drawings[pictureIndex++];
          const picture = new Uint8Array(await image.readAsArrayBuffer());
          let info: ReturnType<typeof importedPicture>;
          try {
            info = importedPicture(picture);
          } catch (failure) {
            // The converter would turn a refusal into a warning: it is kept to end the reading.
            refused ??= failure;
            return { src: "" };
          }
          if (!info) {
            lost.add("images");
            return { src: "" };
          }
          const attributes: Record<string, string> & { src: string } = { src: collector.add(picture, "image." + info.extension) };
          if (drawing?.title) attributes.title = drawing.title;
          if (drawing && info.width > 0 && Math.abs(drawing.width - info.width * 0.75) > 1)
            attributes["data-width"] = String(Math.round(drawing.width));
          if (drawing?.wrap) attributes["data-wrap"] = drawing.wrap;
          return attributes;
        }),
      } as Parameters<typeof mammoth.convertToHtml>[1],
    );
  } catch (failure) {
    // A part the converter cannot parse is a damaged document; a fault of the reader's own stays one.
    if (faults.length > 0) throw faults[0];
    if (refused || isReaderError(failure)) throw refused ?? failure;
    throw notDocument(refusal);
  }
  if (refused) throw refused;
  const body = new DOMParser().parseFromString(`<!doctype html><html><body>${converted.value}</body></html>`, "text/html").body;
  const { listStarts } = steering;
  if (listStarts.filter((start) => start === null).length === counters.length) {
    let next = 0;
    listStarts.forEach((start, index) => {
      if (start === null) listStarts[index] = counters[next++];
    });
  }
  const lists = body.querySelectorAll("ol");
  if (lists.length === listStarts.length) {
    lists.forEach((list, index) => {
      const start = listStarts[index];
      if (start !== null && start !== 1) list.setAttribute("start", String(start));
    });
  }
  const tables = body.querySelectorAll("table");
  if (tables.length === steering.tables.length) {
    tables.forEach((table, index) => steering.tables[index].apply(table));
  }
  const places = tablePlaces(document);
  if (tables.length === places.length) {
    tables.forEach((table, index) => {
      if (places[index]) table.setAttribute("data-align", places[index]);
    });
  }
  for (const table of body.querySelectorAll(":scope > table")) {
    const next = table.nextElementSibling;
    if (next?.tagName === "P" && (next.textContent ?? "").trim() === "" && !next.querySelector("img")) next.remove();
  }
  for (const img of body.querySelectorAll("img")) if (!img.getAttribute("src")) img.remove();
  for (const span of body.querySelectorAll("span[class]")) {
    const found = new RegExp(`(?:^|\\s)${spanMark}(\\d+)(?:\\s|$)`).exec(span.getAttribute("class")!);
    const look = found && steering.looks[Number(found[1])];
    if (!look) continue;
    span.classList.remove(spanMark + found[1]);
    if (span.getAttribute("class") === "") span.removeAttribute("class");
    if (look.color) span.setAttribute("data-color", look.color);
    if (look.background) span.setAttribute("data-background", look.background);
  }
  return { body, lost: lost as ReaderResult["lost"], images: new Map(collector.entries()) };
}
