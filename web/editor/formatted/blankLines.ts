// Hidden blank lines of the formatted view: separating blank lines take no room, extra ones show as
// the empty paragraphs they encode, and the line the caret was put on stays open until it leaves.
// Replacing line breaks is only allowed to state fields, so the whole layout lives in one.
import { syntaxTree } from "@codemirror/language";
import {
  EditorSelection,
  StateField,
  type EditorState,
  type Extension,
  type Range,
  type RangeSet,
  type Transaction,
} from "@codemirror/state";
import { Decoration, EditorView, type DecorationSet } from "@codemirror/view";
import type { SyntaxNode } from "@lezer/common";
import { isHiddenBlankLine, layoutBlankLines, textLineNear, type BlankClass, type BlankLayout } from "./blankLinesRuns";
import { isHiddenComment } from "../head/commentKeeper";
import { namedFilter } from "../core/filters";
import { isBlankText } from "../structure/structure";
import { changedStretches } from "../structure/reparsed";
import { isEvent, rebuilt } from "../core/tags";

export { blankKind, isHiddenBlankLine, layoutBlankLines, visibleCaretPlace, type BlankClass, type BlankLayout } from "./blankLinesRuns";

type BlankState = { decorations: DecorationSet; atomic: RangeSet<Decoration>; kept: number | null };

const lineClasses = Object.fromEntries(
  (["cm-empty-paragraph", "cm-new-line", "cm-new-block", "cm-item-paragraph"] as const).map((name) => [
    name,
    Decoration.line({ class: name }),
  ]),
) as Record<BlankClass, Decoration>;
const hide = Decoration.replace({});
const atomicMark = Decoration.mark({});

// The decorations and atomic ranges of a layout, and the stretch of text it speaks for.
function rangesOf(state: EditorState, layout: BlankLayout) {
  const doc = state.doc;
  const decorations: Range<Decoration>[] = [];
  const atomic: Range<Decoration>[] = [];
  for (const [n, name] of layout.classes) decorations.push(lineClasses[name].range(doc.line(n).from));
  for (const [a, b] of layout.hidden) {
    const end = b < doc.lines ? doc.line(b + 1).from : doc.line(b).to;
    if (a > 1) {
      const from = doc.line(a - 1).to;
      decorations.push(hide.range(from, doc.line(b).to));
      atomic.push(atomicMark.range(from, end));
    } else if (end > 0) {
      decorations.push(hide.range(0, end));
      atomic.push(atomicMark.range(0, end));
    }
  }
  // A stretch starts on a text line (or line 1); that line's own class, if any, comes from the run above it.
  const from = layout.fromLine === 1 ? 0 : doc.line(layout.fromLine).to;
  return { from, to: doc.line(layout.toLine).to, decorations, atomic };
}

const caretLine = (state: EditorState) => state.doc.lineAt(state.selection.main.head).number;

function computeAll(state: EditorState): BlankState {
  const layout = layoutBlankLines(state, 1, state.doc.lines, caretLine(state));
  const { decorations, atomic } = rangesOf(state, layout);
  const kept = layout.kept === null ? null : state.doc.line(layout.kept).from;
  return { decorations: Decoration.set(decorations, true), atomic: Decoration.set(atomic, true), kept };
}

function update(value: BlankState, tr: Transaction): BlankState {
  const state = tr.state;
  const doc = state.doc;
  const ranges = [...changedStretches(tr)];
  let kept = value.kept === null ? null : tr.changes.mapPos(value.kept);
  if (kept !== null && !isBlankText(doc.lineAt(kept).text)) kept = null;
  const head = state.selection.main.head;
  if (kept !== null && doc.lineAt(kept).number !== caretLine(state)) ranges.push({ from: kept, to: kept });
  const caret = doc.lineAt(head);
  if (isBlankText(caret.text) && (kept === null || caret.from !== doc.lineAt(kept).from)) ranges.push({ from: caret.from, to: caret.from });
  if (ranges.length === 0)
    return tr.docChanged ? { ...value, decorations: value.decorations.map(tr.changes), atomic: value.atomic.map(tr.changes), kept } : value;
  let decorations = value.decorations.map(tr.changes);
  let atomic = value.atomic.map(tr.changes);
  for (const range of ranges) {
    const layout = layoutBlankLines(state, doc.lineAt(range.from).number, doc.lineAt(range.to).number, caret.number);
    const made = rangesOf(state, layout);
    // What starts at the stretch's last line end belongs to the run after it, unless that is the document's end.
    const isToEnd = made.to >= doc.length;
    const drop = {
      filterFrom: made.from,
      filterTo: made.to,
      filter: (from: number) => from < made.from || (isToEnd ? from > made.to : from >= made.to),
    };
    decorations = decorations.update({ ...drop, add: made.decorations, sort: true });
    atomic = atomic.update({ ...drop, add: made.atomic, sort: true });
    const newKept = layout.kept === null ? null : doc.line(layout.kept).from;
    if (newKept !== null) kept = newKept;
    else if (kept !== null && kept >= made.from && kept <= made.to) kept = null;
  }
  return { decorations, atomic, kept };
}

const blankField = StateField.define<BlankState>({
  create: computeAll,
  update,
  provide: (field) => [
    EditorView.decorations.from(field, (value) => value.decorations),
    EditorView.atomicRanges.of((view) => view.state.field(field).atomic),
  ],
});

/// Whether a line of a state with hidden blank lines is hidden.
export function isLineHidden(state: EditorState, line: number): boolean {
  const value = state.field(blankField, false);
  const { from, to, text } = state.doc.line(line);
  if (!value || !isBlankText(text) || classOf(value, from) !== null) return false;
  let isHidden = false;
  value.atomic.between(from, to, (a, b) => {
    if (a <= from && b >= to && b > a) isHidden = true;
  });
  return isHidden;
}

// The class decoration at a line start, or null.
function classOf(value: BlankState, from: number): Decoration | null {
  let found: Decoration | null = null;
  value.decorations.between(from, from, (a, _b, deco) => {
    if (a === from && Object.values(lineClasses).includes(deco)) found = deco;
  });
  return found;
}

/// Whether a line shows as an empty paragraph.
export function isEmptyParagraphLine(state: EditorState, line: number): boolean {
  const value = state.field(blankField, false);
  return value !== undefined && classOf(value, state.doc.line(line).from) === lineClasses["cm-empty-paragraph"];
}

// Rule: a deletion that leaves the caret on a hidden line puts it at the end of the text above.
const afterDelete = namedFilter("blankLinesAfterDelete", (tr) => {
  if (!tr.docChanged || !isEvent(tr, "delete", "cut") || tr.selection === undefined) return tr;
  const selection = tr.selection;
  if (selection.ranges.length > 1 || !selection.main.empty) return tr;
  const state = tr.state;
  const line = state.doc.lineAt(selection.main.head);
  // Hidden as the run stands, whether or not the caret would keep it open.
  if (!isHiddenBlankLine(state, line.number)) return tr;
  const before = tr.startState;
  const oldLine = before.doc.lineAt(before.selection.main.head);
  if (oldLine.number === line.number && !isBlankText(oldLine.text)) return tr;
  const place = textLineNear(state.doc, line.number);
  return place === null ? tr : rebuilt(tr, { selection: EditorSelection.single(place) });
});

const isHiddenCommentLine = (state: EditorState, line: number) => {
  const node = syntaxTree(state).topNode.childAfter(state.doc.line(line).from);
  return node !== null && node.from <= state.doc.line(line).from && isHiddenComment(state, node);
};

// Rule: a caret put in the trailing blank area goes to the last empty paragraph or the end of the text.
function trailingPlace(state: EditorState, head: number): number | null {
  const doc = state.doc;
  const line = doc.lineAt(head).number;
  for (let n = line; n <= doc.lines; n++) if (!isBlankText(doc.line(n).text) && !isHiddenCommentLine(state, n)) return null;
  if (isEmptyParagraphLine(state, line)) return null;
  for (let n = line - 1; n >= 1; n--) {
    if (isEmptyParagraphLine(state, n)) return doc.line(n).from;
    if (!isBlankText(doc.line(n).text) && !isHiddenCommentLine(state, n)) return doc.line(n).to;
  }
  return null;
}

const closedContainers = new Set(["ListItem", "Blockquote", "FencedCode", "CodeBlock", "HTMLBlock", "CommentBlock", "Table"]);

// Rule: leaving the kept line adds a line break, so the line the user saw stays as an empty paragraph.
function leavingBreak(tr: Transaction, head: number): { from: number; insert: string } | null {
  const kept = tr.startState.field(blankField, false)?.kept ?? null;
  if (kept === null) return null;
  const doc = tr.newDoc;
  const line = doc.lineAt(kept);
  if (doc.lineAt(head).number === line.number || !isBlankText(line.text) || line.number === 1) return null;
  const above = doc.line(line.number - 1);
  if (isBlankText(above.text)) return null;
  for (let node: SyntaxNode | null = syntaxTree(tr.startState).resolveInner(above.to, -1); node; node = node.parent) {
    if (closedContainers.has(node.name)) return null;
  }
  let count = 0;
  for (let n = line.number; n <= doc.lines && isBlankText(doc.line(n).text); n++) count++;
  return count % 2 === 0 ? { from: line.from, insert: tr.startState.lineBreak } : null;
}

const onSelection = namedFilter("blankLinesSelection", (tr) => {
  if (tr.docChanged || tr.selection === undefined || tr.selection.ranges.length > 1) return tr;
  // Line-boundary motion does not skip atomic ranges: a caret left inside hidden lines goes to the text above.
  const asked = tr.selection.main.head;
  const place = tr.selection.main.empty ? (trailingPlace(tr.startState, asked) ?? hiddenStretchStart(tr.startState, asked)) : null;
  const head = place ?? asked;
  const spec = place === null ? tr : rebuilt(tr, { selection: EditorSelection.single(place) });
  const insert = leavingBreak(tr, head);
  return insert ? [spec, { changes: insert, sequential: true }] : spec;
});

/// The start of the hidden stretch a position lies inside, or null when it lies in none.
export function hiddenStretchStart(state: EditorState, pos: number): number | null {
  let start: number | null = null;
  state.field(blankField, false)?.atomic.between(pos, pos, (from, to) => {
    if (from < pos && pos < to) start = from;
  });
  return start;
}

// Rule: a plain click inside a hidden stretch selects from the stretch's start, and so does the
// other end while dragging; other presses keep the ordinary selection.
const pointerSelection = EditorView.mouseSelectionStyle.of((view, event) => {
  if (event.button !== 0 || event.shiftKey || event.altKey || event.detail !== 1) return null;
  const at = (e: MouseEvent) => view.posAtCoords({ x: e.clientX, y: e.clientY }, false);
  const start = hiddenStretchStart(view.state, at(event));
  if (start === null) return null;
  let anchor = start;
  return {
    get: (current) => {
      const head = at(current);
      return EditorSelection.single(anchor, hiddenStretchStart(view.state, head) ?? head);
    },
    update: (update) => {
      if (update.docChanged) anchor = update.changes.mapPos(anchor);
    },
  };
});

/// Hides the blank lines between blocks, shows the empty paragraphs they encode, and keeps the caret off hidden lines.
export function hiddenBlankLines(): Extension {
  return [blankField, afterDelete, onSelection, pointerSelection];
}
