// Structure commands: heading levels, bullet, numbered and task lists, task boxes. Each rewrites
// the prefixes of the selected lines, keeps the further lines of an item with it, and renumbers
// the numbered lists it touched in a second change of the same transaction.
import { syntaxTree } from "@codemirror/language";
import type { SyntaxNode } from "@lezer/common";
import { EditorSelection, type ChangeSpec, type EditorState, type TransactionSpec } from "@codemirror/state";
import type { Command, EditorView } from "@codemirror/view";
import { userEvents } from "../core/tags";
import { isBlankText } from "../structure/structure";
import { listItemOfLine, renumberOrderedLists } from "../structure/structureRules";
import { itemLastLine, prefixOf, selectedLines, startsItem, type Prefix } from "./lines";

type Edit = { from: number; to: number; insert: string };

/// A new prefix per line number.
type Rewrites = Map<number, string>;

// Shifts a line's leading whitespace by `delta` columns: spaces added, or up to that many removed.
function shifted(text: string, delta: number): { cut: number; add: string } {
  if (delta >= 0) return { cut: 0, add: " ".repeat(delta) };
  const lead = /^[ \t]*/.exec(text)![0].length;
  return { cut: Math.min(lead, -delta), add: "" };
}

/// The edits that give lines new prefixes; the further lines of the items they start move along.
export function prefixEdits(state: EditorState, rewrites: Rewrites): Edit[] {
  const doc = state.doc;
  const edits: Edit[] = [];
  const shifts = new Map<number, number>();
  for (const [n, insert] of rewrites) {
    const prefix = prefixOf(state, n);
    if (!startsItem(state, n)) continue;
    const delta = insert.length - prefix.length;
    const last = itemLastLine(state, n);
    for (let m = n + 1; m <= last; m++) {
      if (isBlankText(doc.line(m).text) || startsItem(state, m)) continue;
      shifts.set(m, (shifts.get(m) ?? 0) + delta);
    }
  }
  const touched = [...new Set([...rewrites.keys(), ...shifts.keys()])].sort((a, b) => a - b);
  for (const n of touched) {
    const insert = rewrites.get(n);
    const delta = shifts.get(n) ?? 0;
    if (insert === undefined && delta === 0) continue;
    const line = doc.line(n);
    if (insert !== undefined) {
      const prefix = prefixOf(state, n);
      const pad = delta > 0 ? " ".repeat(delta) : "";
      edits.push({ from: line.from, to: line.from + prefix.length, insert: pad + insert });
      const next = n < doc.lines ? doc.line(n + 1) : null;
      // A Setext underline goes with the heading marks it stood for.
      if (next && /^ {0,3}(?:=+|-+)[ \t]*$/.test(next.text) && isSetextOf(state, n)) edits.push({ from: line.to, to: next.to, insert: "" });
    } else {
      const { cut, add } = shifted(line.text, delta);
      if (cut || add) edits.push({ from: line.from, to: line.from + cut, insert: add });
    }
  }
  return edits;
}

function isSetextOf(state: EditorState, line: number): boolean {
  const node = syntaxTree(state).resolveInner(state.doc.line(line).to, -1);
  for (let up: typeof node | null = node; up; up = up.parent) if (/^SetextHeading/.test(up.name)) return true;
  return false;
}

/// Dispatches edits with the selection mapped (moving with insertions), then renumbers the
/// numbered lists in the changed range in a second change.
export function applyStructure(view: EditorView, edits: readonly ChangeSpec[], userEvent: string): boolean {
  const { state } = view;
  const changes = state.changes(edits);
  if (changes.empty) return true;
  const first: TransactionSpec = {
    changes,
    selection: state.selection.map(changes, 1),
    userEvent,
    scrollIntoView: true,
  };
  const next = state.update(first).state;
  let from = next.doc.length;
  let to = 0;
  changes.iterChangedRanges((_fa, _ta, fb, tb) => {
    from = Math.min(from, fb);
    to = Math.max(to, tb);
  });
  const renumber = renumberOrderedLists(next, from, to, { from, to, wasSame: false });
  view.dispatch(first, { changes: renumber, sequential: true });
  return true;
}

/// The edits that number list items from a given number on.
export function numberedFrom(state: EditorState, items: readonly SyntaxNode[], number: number): Edit[] {
  const edits: Edit[] = [];
  items.forEach((item, i) => {
    const mark = item.getChild("ListMark");
    if (!mark) return;
    const text = String(number + i);
    if (state.sliceDoc(mark.from, mark.to - 1) !== text) edits.push({ from: mark.from, to: mark.to - 1, insert: text });
  });
  return edits;
}

/// The first number of a numbered list item.
export const numberOf = (state: EditorState, item: SyntaxNode) => Number(/\d+/.exec(state.sliceDoc(item.from, item.from + 10))?.[0] ?? 1);

// Lines taken out of a numbered list whose first item is among them leave the rest of it numbered
// from the list's first number.
function restartsOf(state: EditorState, lines: readonly number[], isTaken: (n: number) => boolean): Edit[] {
  const edits: Edit[] = [];
  for (const n of lines) {
    const item = listItemOfLine(state, n);
    const list = item?.parent;
    if (!item || !list || list.name !== "OrderedList" || list.firstChild?.from !== item.from || !isTaken(n)) continue;
    const rest = list.getChildren("ListItem").filter((each) => !isTaken(state.doc.lineAt(each.from).number));
    edits.push(...numberedFrom(state, rest, numberOf(state, item)));
  }
  return edits;
}

/// Sets the heading level (0: paragraph) of the selected lines.
export function setHeading(level: number): Command {
  return (view) => {
    const { state } = view;
    const lines = selectedLines(state);
    if (lines.length === 0) return true;
    const marks = level > 0 ? "#".repeat(level) + " " : "";
    const rewrites: Rewrites = new Map(lines.map((n) => [n, marks]));
    const edits: ChangeSpec[] = prefixEdits(state, rewrites);
    if (level === 0) edits.push(...apartFromLists(state, lines));
    edits.push(...restartsOf(state, lines, () => true));
    return applyStructure(view, edits, userEvents.formatHeading);
  };
}

// Paragraph lines kept from joining the list above or below: blank lines between.
function apartFromLists(state: EditorState, lines: readonly number[]): ChangeSpec[] {
  const doc = state.doc;
  const edits: ChangeSpec[] = [];
  const first = lines[0];
  const inItem = (n: number) => listItemOfLine(state, n) !== null;
  if (first > 1 && !isBlankText(doc.line(first - 1).text) && !lines.includes(first - 1) && inItem(first - 1)) {
    edits.push({ from: doc.line(first).from, insert: "\n" });
  }
  const last = lines[lines.length - 1];
  for (let n = last + 1; n <= doc.lines && !isBlankText(doc.line(n).text) && inItem(n); n++) {
    if (startsItem(state, n)) {
      edits.push({ from: doc.line(n).from, insert: "\n" });
      break;
    }
  }
  return edits;
}

/// Toggles heading level N: a level-N heading at the caret becomes a paragraph.
export function toggleHeading(level: number): Command {
  return (view) => {
    const { state } = view;
    const prefix = prefixOf(state, state.doc.lineAt(state.selection.main.head).number);
    const isSame = prefix.heading !== null && prefix.heading.length === level;
    return setHeading(isSame ? 0 : level)(view);
  };
}

const isNumber = (marker: string | null) => marker !== null && /^\d/.test(marker);
const hasKind = (prefix: Prefix, kind: "bullet" | "ordered") =>
  kind === "bullet" ? prefix.marker !== null && !isNumber(prefix.marker) && prefix.box === null : isNumber(prefix.marker);

// Blank lines between converted lines go; a converted blank line gets blank lines around it.
function gapEdits(state: EditorState, lines: readonly number[]): ChangeSpec[] {
  const doc = state.doc;
  const edits: ChangeSpec[] = [];
  for (let i = 1; i < lines.length; i++) {
    if (lines[i] - lines[i - 1] < 2) continue;
    const between = Array.from({ length: lines[i] - lines[i - 1] - 1 }, (_, k) => lines[i - 1] + 1 + k);
    if (between.every((n) => isBlankText(doc.line(n).text))) edits.push({ from: doc.line(lines[i - 1]).to, to: doc.line(lines[i] - 1).to });
  }
  for (const n of lines) {
    if (!isBlankText(doc.line(n).text)) continue;
    const isOpen = (m: number) => m >= 1 && m <= doc.lines && !isBlankText(doc.line(m).text) && prefixOf(state, m).marker === null;
    if (isOpen(n - 1)) edits.push({ from: doc.line(n).from, insert: "\n" });
    if (isOpen(n + 1)) edits.push({ from: doc.line(n).to, insert: "\n" });
  }
  return edits;
}

/// Bullet or numbered list on or off for the selected lines.
export function toggleList(kind: "bullet" | "ordered"): Command {
  return (view) => {
    const { state } = view;
    const doc = state.doc;
    const lines = selectedLines(state);
    if (lines.length === 0) return true;
    const rewrites: Rewrites = new Map();
    const prefixes = new Map(lines.map((n) => [n, prefixOf(state, n)]));
    const isContinuation = (n: number) => listItemOfLine(state, n) !== null && !startsItem(state, n);
    if (lines.every(isContinuation)) {
      const edits: ChangeSpec[] = [];
      for (const n of lines) {
        const item = listItemOfLine(state, n)!;
        const itemLine = doc.lineAt(item.from);
        const itemPrefix = prefixOf(state, itemLine.number);
        const column = itemPrefix.length - itemPrefix.quote.length;
        const lead = prefixes.get(n)!.indent;
        const indent = lead.length >= column ? " ".repeat(column) : lead;
        const marker =
          kind === "bullet"
            ? "- "
            : isNumber(itemPrefix.marker) && indent === itemPrefix.indent
              ? `${Number(/\d+/.exec(itemPrefix.marker!)![0]) + 1}${itemPrefix.marker!.slice(-1)} `
              : "1. ";
        const line = doc.line(n);
        edits.push({ from: line.from, to: line.from + prefixes.get(n)!.length, insert: prefixes.get(n)!.quote + indent + marker });
        // Blank lines between the line and its item's first line go, so it stays in the list.
        let up = n - 1;
        while (up > itemLine.number && isBlankText(doc.line(up).text)) up--;
        if (up < n - 1) edits.push({ from: doc.line(up).to, to: doc.line(n - 1).to });
      }
      return applyStructure(view, edits, userEvents.formatList);
    }
    const starting = lines.filter((n) => !isContinuation(n));
    if (starting.every((n) => hasKind(prefixes.get(n)!, kind))) {
      for (const n of starting) {
        const prefix = prefixes.get(n)!;
        rewrites.set(n, prefix.box !== null ? `${prefix.indent}- [${prefix.box}] ` : prefix.indent);
      }
      const restarts = restartsOf(state, starting, (n) => rewrites.has(n) && prefixes.get(n)!.box === null);
      return applyStructure(view, [...prefixEdits(state, rewrites), ...restarts], userEvents.formatList);
    }
    starting.forEach((n, i) => {
      const prefix = prefixes.get(n)!;
      const box = prefix.box !== null ? `[${prefix.box}] ` : "";
      rewrites.set(n, kind === "bullet" ? `${prefix.indent}- ` : `${prefix.indent}${i + 1}. ${box}`);
    });
    const restarts = kind === "bullet" ? restartsOf(state, starting, (n) => rewrites.has(n)) : [];
    return applyStructure(view, [...prefixEdits(state, rewrites), ...gapEdits(state, starting), ...restarts], userEvents.formatList);
  };
}

/// Task list on for the selected lines, or all markers off when every line already has a box.
export const toggleTaskList: Command = (view) => {
  const { state } = view;
  const lines = selectedLines(state);
  if (lines.length === 0) return true;
  const prefixes = lines.map((n) => prefixOf(state, n));
  if (prefixes.every((prefix) => prefix.box !== null)) return setHeading(0)(view);
  return addBoxes(view, lines, prefixes);
};

function addBoxes(view: EditorView, lines: readonly number[], prefixes: readonly Prefix[]): boolean {
  const { state } = view;
  const rewrites: Rewrites = new Map();
  lines.forEach((n, i) => {
    const prefix = prefixes[i];
    if (prefix.box !== null) return;
    const marker = prefix.marker !== null ? `${prefix.marker} ` : "- ";
    rewrites.set(n, `${prefix.indent}${marker}[ ] `);
  });
  return applyStructure(view, [...prefixEdits(state, rewrites), ...gapEdits(state, lines)], userEvents.formatList);
}

/// Checks or unchecks the task boxes of the selected lines, or adds boxes where some are missing.
export const toggleTaskBoxes: Command = (view) => {
  const { state } = view;
  const lines = selectedLines(state);
  if (lines.length === 0) return true;
  const prefixes = lines.map((n) => prefixOf(state, n));
  if (!prefixes.every((prefix) => prefix.box !== null)) return addBoxes(view, lines, prefixes);
  const isAllChecked = prefixes.every((prefix) => prefix.box !== " ");
  const edits: ChangeSpec[] = lines.map((n, i) => {
    const line = state.doc.line(n);
    const at = line.text.indexOf("[", prefixes[i].quote.length + prefixes[i].indent.length) + 1;
    return { from: line.from + at, to: line.from + at + 1, insert: isAllChecked ? " " : "x" };
  });
  view.dispatch({ changes: edits, userEvent: userEvents.toggle, scrollIntoView: true });
  return true;
};
