// The blocks a PDF's text is read into, the lists and headings found among them, and the body
// the Markdown converter reads.
import { fontKey, guessHeadings, listMarker, mostUsed } from "../guess";
import type { LostKey } from "../result";
import { textOfRuns, type Run, type TextRun } from "./lines";
import { hasCjk } from "./page";

/// A block of a read PDF.
export type Block =
  | { type: "paragraph"; runs: Run[]; x: number; lineCount: number }
  | { type: "heading"; level: number; runs: Run[] }
  | { type: "item"; depth: number; isOrdered: boolean; number: number; runs: Run[] }
  | { type: "code"; text: string }
  | { type: "table"; rows: Run[][][] }
  | { type: "image"; path: string; alt: string; title: string; width: number };

const textRuns = (runs: readonly Run[]) => runs.filter((run): run is TextRun => !run.isBreak);

const sentenceEnd = /[.!?:;。！？：；]["'”’)]?$/;
/// Whether a text ends a sentence.
export const endsSentence = (text: string): boolean => sentenceEnd.test(text.trim());

const ballot = /^([☐☑☒])[ \t\u00a0]+/;

/// Whether a line's text starts a list item.
export const startsItem = (text: string): boolean => ballot.test(text) || listMarker(text) !== null;

// Drops the first `count` characters of runs.
function withoutStart(runs: readonly Run[], count: number): Run[] {
  const out: Run[] = [];
  let left = count;
  for (const run of runs) {
    if (left > 0 && !run.isBreak) {
      const cut = Math.min(left, run.text.length);
      left -= cut;
      if (cut < run.text.length) out.push({ ...run, text: run.text.slice(cut) });
    } else out.push(run);
  }
  return out;
}

/// Lists and headings found among the blocks, and the lost fonts and sizes.
export function shapeBlocks(blocks: Block[], hasTaggedHeadings: boolean, lost: Set<LostKey>): Block[] {
  const runsOfBlocks = blocks.flatMap((block) =>
    block.type === "paragraph" || block.type === "heading" || block.type === "item"
      ? textRuns(block.runs)
      : block.type === "table"
        ? block.rows.flat(2).filter((run): run is TextRun => !run.isBreak)
        : [],
  );
  const counted = runsOfBlocks.filter((run) => run.text.trim() !== "" && !run.isMono);
  const baseSize =
    mostUsed(
      counted,
      (run) => run.size,
      (run) => run.text.length,
    ) ?? 10;
  const baseFont =
    mostUsed(
      counted,
      (run) => fontKey(run.font),
      (run) => run.text.length,
    ) ?? "";
  let levels: (number | null)[] = blocks.map(() => null);
  if (!hasTaggedHeadings) {
    const paragraphs = blocks.flatMap((block, index) => (block.type === "paragraph" ? [{ block, index }] : []));
    const guessed = guessHeadings(
      paragraphs.map(({ block }) => {
        const runs = textRuns(block.runs).filter((run) => run.text.trim() !== "");
        const sizes = new Set(runs.map((run) => run.size));
        const text = textOfRuns(block.runs);
        return {
          text,
          size: sizes.size === 1 ? [...sizes][0] : null,
          isAllBold: runs.length > 0 && runs.every((run) => run.isBold),
          isCandidate: block.lineCount <= 2 && !startsItem(text) && !block.runs.some((run) => run.isBreak || run.link),
        };
      }),
      baseSize,
    );
    levels = blocks.map(() => null);
    paragraphs.forEach(({ index }, at) => (levels[index] = guessed[at]));
  }
  const stack: number[] = [];
  const shaped = blocks.map((block, index): Block => {
    if (block.type !== "paragraph") {
      if (block.type !== "item") stack.length = 0;
      return block;
    }
    const level = levels[index];
    if (level !== null) {
      stack.length = 0;
      return { type: "heading", level, runs: block.runs };
    }
    const text = textOfRuns(block.runs);
    const box = ballot.exec(text);
    const marker = box ? null : listMarker(text);
    if (!box && !marker) {
      stack.length = 0;
      return block;
    }
    while (stack.length > 0 && stack[stack.length - 1] > block.x && Math.abs(stack[stack.length - 1] - block.x) > baseSize) stack.pop();
    if (stack.length === 0 || Math.abs(stack[stack.length - 1] - block.x) > baseSize) stack.push(block.x);
    const depth = stack.length - 1;
    if (box) {
      const runs = withoutStart(block.runs, box[0].length);
      const mark = box[1] === "☐" ? "☐ " : "☑ ";
      const first = runs.findIndex((run) => !run.isBreak);
      if (first >= 0) runs[first] = { ...(runs[first] as TextRun), text: mark + (runs[first] as TextRun).text };
      return { type: "item", depth, isOrdered: false, number: 1, runs };
    }
    return { type: "item", depth, isOrdered: marker!.isOrdered, number: marker!.number, runs: withoutStart(block.runs, marker!.length) };
  });
  for (const block of shaped) {
    if (block.type !== "paragraph" && block.type !== "item") continue;
    for (const run of textRuns(block.runs)) {
      if (run.text.trim() === "" || run.isMono) continue;
      if (run.size !== baseSize) lost.add("fontSizes");
      if (fontKey(run.font) !== baseFont && !hasCjk(run.text)) lost.add("fonts");
    }
  }
  return shaped;
}

function appendRuns(parent: HTMLElement, runs: readonly Run[], isHeading: boolean): void {
  const document = parent.ownerDocument;
  for (const run of runs) {
    if (run.isBreak) {
      parent.append(document.createElement("br"));
      continue;
    }
    const text = run.text.replace(/\t/g, " ");
    if (text.trim() === "") {
      parent.append(text);
      continue;
    }
    let node: Node = document.createTextNode(text);
    const wrap = (tag: string) => {
      const element = document.createElement(tag);
      element.append(node);
      node = element;
    };
    if (run.isMono) wrap("code");
    else {
      if (run.isItalic) wrap("em");
      if (run.isBold && !isHeading) wrap("strong");
    }
    if (run.link) {
      wrap("a");
      (node as HTMLElement).setAttribute("href", run.link);
    }
    parent.append(node);
  }
}

/// The body the Markdown converter reads.
export function bodyOf(blocks: readonly Block[], document: Document): HTMLElement {
  const body = document.createElement("body");
  // Open lists, outermost first, each with its kind.
  let lists: { list: HTMLElement; isOrdered: boolean }[] = [];
  let lastPre: HTMLElement | null = null;
  for (const block of blocks) {
    if (block.type !== "item") lists = [];
    if (block.type !== "code") lastPre = null;
    switch (block.type) {
      case "item": {
        const depth = Math.min(block.depth, lists.length);
        if (lists.length > depth + 1) lists = lists.slice(0, depth + 1);
        if (lists.length === depth + 1 && lists[depth].isOrdered !== block.isOrdered) lists = lists.slice(0, depth);
        if (lists.length === depth) {
          const list = document.createElement(block.isOrdered ? "ol" : "ul");
          if (block.isOrdered && block.number !== 1) list.setAttribute("start", String(block.number));
          const holder = depth === 0 ? body : (lists[depth - 1].list.lastElementChild ?? lists[depth - 1].list);
          holder.append(list);
          lists.push({ list, isOrdered: block.isOrdered });
        }
        const item = document.createElement("li");
        appendRuns(item, block.runs, false);
        lists[depth].list.append(item);
        break;
      }
      case "code": {
        if (lastPre) lastPre.firstElementChild!.append("\n\n" + block.text);
        else {
          lastPre = document.createElement("pre");
          const code = document.createElement("code");
          code.append(block.text);
          lastPre.append(code);
          body.append(lastPre);
        }
        break;
      }
      case "heading": {
        const heading = document.createElement(`h${Math.min(6, Math.max(1, block.level))}`);
        appendRuns(heading, block.runs, true);
        body.append(heading);
        break;
      }
      case "table": {
        const table = document.createElement("table");
        for (const row of block.rows) {
          const tr = document.createElement("tr");
          for (const cell of row) {
            const td = document.createElement("td");
            appendRuns(td, cell, false);
            tr.append(td);
          }
          table.append(tr);
        }
        body.append(table);
        break;
      }
      case "image": {
        const paragraph = document.createElement("p");
        const img = document.createElement("img");
        img.setAttribute("src", block.path);
        img.setAttribute("alt", block.alt);
        if (block.title !== "") img.setAttribute("title", block.title);
        img.setAttribute("data-width", String(block.width));
        paragraph.append(img);
        body.append(paragraph);
        break;
      }
      case "paragraph": {
        const paragraph = document.createElement("p");
        appendRuns(paragraph, block.runs, false);
        body.append(paragraph);
        break;
      }
    }
  }
  return body;
}
