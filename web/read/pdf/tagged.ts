// Reading a tagged PDF by its structure tree: headings, lists, tables, figures and paragraphs as
// the file names them; untagged text on a tagged page is a header, footer or page artefact.
import type { LostKey } from "../result";
import { endsSentence, startsItem, type Block } from "./blocks";
import { joinRuns, linesOf, pushRun, textOfRuns, type Run, type TextRun } from "./lines";
import type { Page, PagePicture, Piece, TreeNode } from "./page";
import { codeText, runningPictures, type AddPicture } from "./layout";

const blockRoles = new Set([
  "P",
  "H",
  "H1",
  "H2",
  "H3",
  "H4",
  "H5",
  "H6",
  "Title",
  "L",
  "LI",
  "LBody",
  "Table",
  "THead",
  "TBody",
  "TFoot",
  "TR",
  "Figure",
  "Formula",
  "Div",
  "Sect",
  "Part",
  "Art",
  "Document",
  "BlockQuote",
  "TOC",
  "TOCI",
  "Index",
  "Caption",
  "Code",
  "Note",
]);
const leafRoles = new Set(["P", "H", "H1", "H2", "H3", "H4", "H5", "H6", "Title", "Caption", "Code", "Lbl", "TH", "TD"]);
const headingRole = /^(?:H([1-6])?|Title)$/;

const childrenOf = (node: TreeNode) => node.children ?? [];
const isElement = (node: TreeNode) => typeof node.role === "string";

function contentIds(node: TreeNode, into: Set<string> = new Set()): Set<string> {
  if (node.type === "content" && node.id) into.add(node.id);
  for (const child of childrenOf(node)) contentIds(child, into);
  return into;
}

/// Whether a page's tree holds any marked content.
export const hasTreeContent = (page: Page): boolean => page.tree !== null && contentIds(page.tree).size > 0;

const ordered = /^(?:\(?\d+[.)]?|\(\d+\)|[a-z][.)]|[ivxlc]+[.)])$/i;

/// The blocks of the pages that have a tree.
export function readTagged(pages: readonly Page[], lost: Set<LostKey>, addPicture: AddPicture): Block[] {
  const blocks: Block[] = [];
  const isRunningPicture = runningPictures(pages);
  for (const page of pages) {
    if (!page.tree) continue;
    const known = contentIds(page.tree);
    const pieces = page.pieces.filter((piece) => {
      if (piece.id !== null && known.has(piece.id)) return true;
      if (piece.text.trim() !== "") lost.add("running");
      return false;
    });
    const pageBlocks = readPage(page, pieces, lost, addPicture, isRunningPicture);
    const last = blocks[blocks.length - 1];
    const first = pageBlocks[0];
    // A paragraph running on across the page break.
    if (
      last?.type === "paragraph" &&
      first?.type === "paragraph" &&
      !endsSentence(textOfRuns(last.runs)) &&
      /^\p{Ll}/u.test(textOfRuns(first.runs).trimStart())
    ) {
      joinRuns(last.runs, first.runs, false);
      last.lineCount += first.lineCount;
      pageBlocks.shift();
    }
    blocks.push(...pageBlocks);
  }
  return blocks;
}

function readPage(
  page: Page,
  pieces: Piece[],
  lost: Set<LostKey>,
  addPicture: AddPicture,
  isRunningPicture: (picture: PagePicture) => boolean,
): Block[] {
  const blocks: Block[] = [];
  // Where each block's text starts on the page, for pictures the tree does not hold.
  const tops = new Map<Block, number>();
  const claimed = new Set<PagePicture>();
  const textOf = (nodes: readonly TreeNode[]) => {
    const ids = new Set<string>();
    for (const node of nodes) contentIds(node, ids);
    const lines = linesOf(pieces.filter((piece) => ids.has(piece.id!)));
    const runs: Run[] = [...(lines[0]?.runs ?? [])];
    for (const line of lines.slice(1)) joinRuns(runs, line.runs, false);
    return { runs, lines };
  };
  const textBlock = (role: string, nodes: readonly TreeNode[]) => {
    const { runs, lines } = textOf(nodes);
    if (textOfRuns(runs).trim() === "") return;
    const isCode = role === "Code" || runs.every((run) => run.isBreak || run.isMono || run.text.trim() === "");
    const block: Block = isCode
      ? { type: "code", text: codeText(lines) }
      : { type: "paragraph", runs, x: lines[0].x, lineCount: lines.length };
    tops.set(block, lines[0].y);
    blocks.push(block);
  };
  const pictureOwner = (figure: TreeNode, alt: string) => {
    const ids = contentIds(figure);
    const found = page.pictures.filter((picture) => picture.mcid !== null && ids.has(picture.mcid));
    if (found.length === 0) lost.add("drawings");
    for (const picture of found) claimed.add(picture);
    for (const picture of found)
      blocks.push({ type: "image", path: addPicture(picture.png), alt, title: "", width: Math.round(picture.width) });
    for (const child of childrenOf(figure)) {
      if (child.role === "Caption") {
        const last = blocks[blocks.length - 1];
        if (last?.type === "image") last.title = textOfRuns(textOf([child]).runs).trim();
      }
    }
  };
  const walk = (node: TreeNode, depth: number, figureAlt: string | null): void => {
    const role = node.role ?? "";
    const heading = headingRole.exec(role);
    if (heading) {
      const { runs } = textOf([node]);
      if (textOfRuns(runs).trim() !== "") blocks.push({ type: "heading", level: heading[1] ? Number(heading[1]) : 1, runs });
      return;
    }
    if (role === "L") {
      for (const child of childrenOf(node)) {
        if (child.role === "L") walk(child, depth + 1, figureAlt);
        else walk(child, depth, figureAlt);
      }
      return;
    }
    if (role === "LI") {
      const children = childrenOf(node);
      const label = textOfRuns(textOf(children.filter((child) => child.role === "Lbl")).runs).trim();
      const body = children
        .filter((child) => child.role !== "Lbl")
        .flatMap((child) => (child.role === "LBody" ? childrenOf(child) : [child]));
      const nested = body.filter((child) => child.role === "L");
      const runs: Run[] = [];
      let x = 0;
      for (const part of body.filter((child) => child.role !== "L")) {
        const { runs: text, lines } = textOf([part]);
        if (textOfRuns(text).trim() === "") continue;
        if (runs.length > 0) joinRuns(runs, text, true);
        else {
          runs.push(...text);
          x = lines[0].x;
        }
      }
      if (label === "" && startsItem(textOfRuns(runs))) {
        // Some writers put the label into the item's text and its nesting into sibling lists:
        // the typed marker and the indent then tell kind, number and depth, as in untagged text.
        blocks.push({ type: "paragraph", runs, x, lineCount: 1 });
      } else if (runs.length > 0 || label !== "") {
        const isOrdered = ordered.test(label);
        const number = Number(/\d+/.exec(label)?.[0] ?? 1);
        blocks.push({ type: "item", depth, isOrdered, number, runs });
      }
      for (const list of nested) walk(list, depth + 1, figureAlt);
      return;
    }
    if (role === "Table") {
      const rows: Run[][][] = [];
      const findRows = (at: TreeNode) => {
        for (const child of childrenOf(at)) {
          if (child.role === "TR") {
            rows.push(
              childrenOf(child)
                .filter((cell) => cell.role === "TH" || cell.role === "TD")
                .map((cell) => withoutBreaks(textOf([cell]).runs)),
            );
          } else if (isElement(child)) findRows(child);
        }
      };
      findRows(node);
      if (rows.length > 0) blocks.push({ type: "table", rows });
      return;
    }
    if (role === "Figure") {
      pictureOwner(node, node.alt ?? figureAlt ?? "");
      return;
    }
    if (role === "Caption") {
      const last = blocks[blocks.length - 1];
      if (last?.type === "image" && last.title === "") {
        last.title = textOfRuns(textOf([node]).runs).trim();
        return;
      }
    }
    const children = childrenOf(node);
    const hasFigure = children.some((child) => child.role === "Figure");
    if ((!leafRoles.has(role) || hasFigure) && children.some((child) => blockRoles.has(child.role ?? ""))) {
      let pending: TreeNode[] = [];
      const flush = () => {
        if (pending.length > 0) textBlock("P", pending);
        pending = [];
      };
      for (const child of children) {
        if (blockRoles.has(child.role ?? "")) {
          flush();
          walk(child, depth, figureAlt);
        } else pending.push(child);
      }
      flush();
      return;
    }
    textBlock(role, [node]);
  };
  if (page.tree) walk(page.tree, 0, null);
  // Some writers mark a document's pictures as page artefacts: they go where they stand among
  // the text, as in untagged reading, unless they repeat like a logo.
  const loose = page.pictures.filter((picture) => !claimed.has(picture)).sort((a, b) => a.top - b.top);
  for (const picture of loose) {
    if (isRunningPicture(picture)) {
      lost.add("running");
      continue;
    }
    const middle = picture.top + picture.height / 2;
    const at = blocks.findIndex((block) => (tops.get(block) ?? -Infinity) > middle);
    const image: Block = { type: "image", path: addPicture(picture.png), alt: "", title: "", width: Math.round(picture.width) };
    blocks.splice(at < 0 ? blocks.length : at, 0, image);
  }
  return blocks;
}

// A cell holds one line: its breaks become spaces.
function withoutBreaks(runs: readonly Run[]): Run[] {
  const out: Run[] = [];
  for (const run of runs) {
    const last = out[out.length - 1] as TextRun | undefined;
    if (run.isBreak) {
      if (last) out[out.length - 1] = { ...last, text: last.text + " " };
    } else pushRun(out, run);
  }
  return out;
}
