// The text a user sees of a range of lines: in the formatted and page views hidden markup,
// pipes, pictures and link targets are left out, and each visible character maps back to its
// document position.
import { syntaxTree } from "@codemirror/language";
import type { EditorState } from "@codemirror/state";
import type { SyntaxNodeRef, Tree } from "@lezer/common";
import { isMarksOnlyHeading } from "../../document";
import { commentsShown, markdownView } from "../core/facets";
import { settingsLineIn } from "../head/head";

/// A hidden part of the text; `text` stands in its place (a "<br>" in a cell is a line break).
export type Hidden = { from: number; to: number; text?: string };

/// The inline format nodes a replacement may remove as a whole.
export type Owner = { from: number; to: number };

/// The visible text of one document line: `at[i]` is the document position of `text[i]`.
export type VisibleLine = { from: number; text: string; at: Int32Array | null; owners: Owner[] };

const ownerNames = new Set(["Emphasis", "StrongEmphasis", "Strikethrough", "Underline", "InlineCode", "Link"]);
const markNames = new Set(["EmphasisMark", "StrikethroughMark", "UnderlineMark", "Comment", "HorizontalRule", "SpanMark", "SpanSettings"]);
const codeBlocks = new Set(["FencedCode", "CodeBlock"]);
const br = /^<br\s*\/?>$/i;

/// Whether the state shows the formatted (or page) view, where markup is hidden.
export function isFormattedView(state: EditorState): boolean {
  return !state.facet(markdownView);
}

function blanksAfter(text: string, at: number, most = Infinity): number {
  let n = 0;
  while (n < most && (text[at + n] === " " || text[at + n] === "\t")) n++;
  return n;
}

function blanksBefore(text: string, at: number): number {
  let n = 0;
  while (at - n - 1 >= 0 && (text[at - n - 1] === " " || text[at - n - 1] === "\t")) n++;
  return n;
}

// The hidden parts of the formatted view between two positions, unsorted.
function formattedHidden(state: EditorState, tree: Tree, from: number, to: number, out: Hidden[], owners: Owner[]): void {
  const doc = state.doc;
  const slice = (a: number, b: number) => doc.sliceString(a, b);
  const lineOf = (pos: number) => doc.lineAt(pos);
  const hideLine = (pos: number) => {
    const line = lineOf(pos);
    out.push({ from: line.from, to: line.to });
  };
  hideSettingsLine(state, out);
  // Lines inside code blocks keep their leading blanks.
  const codeLines = new Set<number>();
  tree.iterate({
    from,
    to,
    enter(node: SyntaxNodeRef) {
      const name = node.name;
      if (ownerNames.has(name)) owners.push({ from: node.from, to: node.to });
      if (markNames.has(name)) {
        out.push({ from: node.from, to: node.to });
        return name === "Comment" ? false : undefined;
      }
      switch (name) {
        case "Frontmatter":
        case "CommentBlock":
        case "Image":
          out.push({ from: node.from, to: node.to });
          return false;
        case "ATXHeading1":
        case "ATXHeading2":
        case "ATXHeading3":
        case "ATXHeading4":
        case "ATXHeading5":
        case "ATXHeading6":
          if (isMarksOnlyHeading(doc, node)) return false;
          for (let mark = node.node.firstChild; mark; mark = mark.nextSibling) {
            if (mark.name !== "HeaderMark") continue;
            const line = lineOf(mark.from);
            const text = line.text;
            const start = mark.from - line.from;
            const end = mark.to - line.from;
            if (mark.from === node.from) out.push({ from: mark.from, to: mark.to + blanksAfter(text, end) });
            else out.push({ from: mark.from - blanksBefore(text, start), to: mark.to });
          }
          return undefined;
        case "SetextHeading1":
        case "SetextHeading2": {
          const mark = node.node.getChild("HeaderMark");
          if (mark) hideLine(mark.from);
          return undefined;
        }
        case "CodeMark": {
          const parent = node.node.parent;
          if (parent?.name === "FencedCode") hideLine(node.from);
          else out.push({ from: node.from, to: node.to });
          return undefined;
        }
        case "FencedCode":
        case "CodeBlock":
          for (let n = lineOf(node.from).number; n <= lineOf(node.to).number; n++) codeLines.add(n);
          if (name === "FencedCode") hideLine(node.from);
          return undefined;
        case "Escape":
          out.push({ from: node.from, to: node.from + 1 });
          return undefined;
        case "QuoteMark": {
          const line = lineOf(node.from);
          out.push({ from: node.from, to: node.to + blanksAfter(line.text, node.to - line.from, 1) });
          return undefined;
        }
        case "ListMark": {
          const item = node.node.parent;
          const list = item?.parent;
          const line = lineOf(node.from);
          const isOnlyMarker = list && !item.nextSibling && !item.prevSibling && slice(node.to, line.to).trim() === "";
          if (!isOnlyMarker) out.push({ from: node.from, to: node.to + blanksAfter(line.text, node.to - line.from) });
          return undefined;
        }
        case "TaskMarker": {
          const line = lineOf(node.from);
          out.push({ from: node.from, to: node.to + blanksAfter(line.text, node.to - line.from) });
          return undefined;
        }
        case "Link": {
          const marks = node.node.getChildren("LinkMark");
          if (marks.length >= 2) {
            out.push({ from: marks[0].from, to: marks[0].to });
            out.push({ from: marks[1].from, to: node.to });
          }
          return undefined;
        }
        case "Autolink":
          out.push({ from: node.from, to: node.from + 1 }, { from: node.to - 1, to: node.to });
          return false;
        case "Table":
          for (let n = lineOf(node.from).number; n <= lineOf(node.to).number; n++) codeLines.add(n);
          return undefined;
        case "TableHeader":
        case "TableRow": {
          const line = lineOf(node.from);
          let at = line.from;
          let isFirst = true;
          for (let cell = node.node.firstChild; cell; cell = cell.nextSibling) {
            if (cell.name !== "TableCell") continue;
            // Between two cells a tab stands for the pipe, so that words end at a cell's edge.
            out.push(isFirst ? { from: at, to: cell.from } : { from: at, to: cell.from, text: "\t" });
            isFirst = false;
            at = cell.to;
            for (let inner = cell.firstChild; inner; inner = inner.nextSibling) {
              if (inner.name === "HTMLTag" && br.test(slice(inner.from, inner.to)))
                out.push({ from: inner.from, to: inner.to, text: "\n" });
            }
          }
          out.push({ from: at, to: line.to });
          return undefined;
        }
        case "TableDelimiter": {
          // The delimiter line; the pipes of rows are outside their cells already.
          const parent = node.node.parent;
          if (parent?.name === "Table") hideLine(node.from);
          return undefined;
        }
        default:
          return undefined;
      }
    },
  });
  // Outside code blocks (and tables, whose rows are cut to their cells), leading blanks.
  for (let n = lineOf(from).number, last = lineOf(to).number; n <= last; n++) {
    if (codeLines.has(n)) continue;
    const line = doc.line(n);
    const blanks = blanksAfter(line.text, 0);
    if (blanks > 0) out.push({ from: line.from, to: line.from + blanks });
  }
}

function hideSettingsLine(state: EditorState, out: Hidden[]): void {
  const settings = settingsLineIn(state);
  if (!settings) return;
  const doc = state.doc;
  for (let n = Math.max(1, settings.first); n <= Math.min(doc.lines, settings.last); n++)
    out.push({ from: doc.line(n).from, to: doc.line(n).to });
}

// The Markdown view's hidden parts: only while comments are hidden, the settings line, comment
// blocks and inline comments.
function markdownHidden(state: EditorState, tree: Tree, from: number, to: number, out: Hidden[]): void {
  if (state.facet(commentsShown)) return;
  hideSettingsLine(state, out);
  tree.iterate({
    from,
    to,
    enter(node) {
      if (node.name !== "CommentBlock" && node.name !== "Comment") return undefined;
      out.push({ from: node.from, to: node.to });
      return false;
    },
  });
}

/// The visible lines of a range of line numbers (inclusive), read with a syntax tree that covers
/// them (by default the state's).
export function visibleLines(state: EditorState, firstLine: number, lastLine: number, tree: Tree = syntaxTree(state)): VisibleLine[] {
  const doc = state.doc;
  const from = doc.line(firstLine).from;
  const to = doc.line(lastLine).to;
  const hidden: Hidden[] = [];
  const owners: Owner[] = [];
  if (isFormattedView(state)) formattedHidden(state, tree, from, to, hidden, owners);
  else markdownHidden(state, tree, from, to, hidden);
  hidden.sort((a, b) => a.from - b.from || b.to - a.to);
  owners.sort((a, b) => a.from - b.from);
  const lines: VisibleLine[] = [];
  let h = 0;
  let o = 0;
  for (let n = firstLine; n <= lastLine; n++) {
    const line = doc.line(n);
    while (h < hidden.length && hidden[h].to < line.from) h++;
    while (o < owners.length && owners[o].to < line.from) o++;
    const lineOwners: Owner[] = [];
    for (let k = o; k < owners.length && owners[k].from <= line.to; k++) if (owners[k].to >= line.from) lineOwners.push(owners[k]);
    if (h >= hidden.length || hidden[h].from > line.to) {
      lines.push({ from: line.from, text: line.text, at: null, owners: lineOwners });
      continue;
    }
    let text = "";
    const at: number[] = [];
    let pos = line.from;
    for (let k = h; k < hidden.length && hidden[k].from <= line.to; k++) {
      const part = hidden[k];
      const start = Math.max(part.from, line.from);
      const end = Math.min(part.to, line.to);
      if (end < pos) continue;
      if (start > pos) {
        text += doc.sliceString(pos, start);
        for (let p = pos; p < start; p++) at.push(p);
      }
      if (part.text !== undefined && start >= pos) {
        text += part.text;
        for (let i = 0; i < part.text.length; i++) at.push(start);
      }
      pos = Math.max(pos, end);
    }
    if (pos < line.to) {
      text += doc.sliceString(pos, line.to);
      for (let p = pos; p < line.to; p++) at.push(p);
    }
    lines.push({ from: line.from, text, at: Int32Array.from(at), owners: lineOwners });
  }
  return lines;
}

/// The document position of a visible line's character.
export function positionAt(line: VisibleLine, index: number): number {
  return line.at ? line.at[index] : line.from + index;
}
