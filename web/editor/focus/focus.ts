// Section focus: the editor shows one heading's section only; the caret and the selection stay in
// it and edits that would change text outside it are refused.
import {
  Annotation,
  EditorSelection,
  Prec,
  RangeSetBuilder,
  StateEffect,
  StateField,
  type ChangeSet,
  EditorState,
  type Extension,
  type Transaction,
  type TransactionSpec,
} from "@codemirror/state";
import { Decoration, EditorView, type DecorationSet } from "@codemirror/view";
import { syntaxTree } from "@codemirror/language";
import { markdownView } from "../core/facets";

/// A focused section: from the start of its heading's block to the start of the block after it.
export type FocusRange = { from: number; end: number };

/// Sets the focused section, or ends the focus with null.
export const setFocus = StateEffect.define<FocusRange | null>();

/// Marks the outline's own changes (renames, moves), which are no user edits.
export const outlineChange = Annotation.define<boolean>();

type Focus = { range: FocusRange | null; decorations: DecorationSet };

const isHeading = (name: string) => /^(?:ATX|Setext)Heading[1-6]$/.test(name);

/// The heading's line of a focus: the line at `from`, or the next one when that is its settings comment.
export function headingLine(state: EditorState, range: FocusRange): { from: number; to: number } {
  const doc = state.doc;
  const line = doc.lineAt(Math.min(range.from, doc.length));
  const node = syntaxTree(state).topNode.childAfter(line.from);
  const isOwn = node && isHeading(node.name) && doc.lineAt(node.from).number === line.number;
  return isOwn || line.number >= doc.lines ? line : doc.line(line.number + 1);
}

/// The section's last position: the line break before the next section stays outside.
export function lastPosition(state: EditorState, range: FocusRange): number {
  return range.end < state.doc.length ? range.end - 1 : range.end;
}

// Where the heading's text starts: after its line marks in the formatted view.
function textStart(state: EditorState, range: FocusRange): number {
  const line = headingLine(state, range);
  if (state.facet(markdownView)) return line.from;
  const text = state.doc.sliceString(line.from, line.to);
  return line.from + (/^ {0,3}#{1,6}(?:[ \t]+|$)/.exec(text)?.[0].length ?? 0);
}

function decorate(state: EditorState, range: FocusRange | null): DecorationSet {
  if (!range) return Decoration.none;
  const builder = new RangeSetBuilder<Decoration>();
  const line = headingLine(state, range);
  if (range.from > 0) builder.add(0, range.from - 1, Decoration.replace({ block: true }));
  builder.add(line.from, line.from, Decoration.line({ class: "cm-first-line" }));
  if (range.end < state.doc.length) builder.add(range.end, state.doc.length, Decoration.replace({ block: true }));
  return builder.finish();
}

type Trimmed = { fromA: number; toA: number; insert: string; isMultiLine: boolean };

// Each change without the text its deletion and insertion have in common at both ends.
function trimmedChanges(tr: Transaction): Trimmed[] {
  const out: Trimmed[] = [];
  tr.changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
    const removed = tr.startState.doc.sliceString(fromA, toA);
    let insert = inserted.toString();
    let lead = 0;
    while (lead < removed.length && lead < insert.length && removed[lead] === insert[lead]) lead++;
    let trail = 0;
    while (
      trail < removed.length - lead &&
      trail < insert.length - lead &&
      removed[removed.length - 1 - trail] === insert[insert.length - 1 - trail]
    )
      trail++;
    insert = insert.slice(lead, insert.length - trail);
    out.push({ fromA: fromA + lead, toA: toA - trail, insert, isMultiLine: insert.includes("\n") });
  });
  return out;
}

// Whether an edit is one the focus refuses.
function isRefused(tr: Transaction, range: FocusRange): boolean {
  const tagged = ["input", "delete", "move", "format"].some((tag) => tr.isUserEvent(tag));
  if (!tagged || tr.isUserEvent("format.document") || tr.isUserEvent("input.rename") || tr.annotation(outlineChange)) return false;
  const state = tr.startState;
  const line = headingLine(state, range);
  const last = lastPosition(state, range);
  let isNear = false;
  tr.changes.iterChangedRanges((fromA, toA) => {
    if ((toA >= line.from && fromA <= line.to) || toA >= last) isNear = true;
  });
  if (!isNear) return false;
  const isMove = tr.isUserEvent("move");
  const isFormat = tr.isUserEvent("format");
  return trimmedChanges(tr).some((change) => {
    if (change.fromA < range.from || change.toA > last) return true;
    if (isFormat) return false;
    if (isMove) return change.fromA <= line.to && (change.isMultiLine || change.toA > line.to);
    return change.isMultiLine && change.fromA <= line.from && change.insert.length > 0;
  });
}

// The range through a transaction's changes: insertions at `from` come inside, at `end` too.
function mapRange(range: FocusRange, changes: ChangeSet): FocusRange {
  return { from: changes.mapPos(range.from, -1), end: changes.mapPos(range.end, 1) };
}

// The selection kept within the section.
function clamp(state: EditorState, range: FocusRange): EditorSelection | null {
  const last = lastPosition(state, range);
  const start = textStart(state, range);
  const lineStart = headingLine(state, range).from;
  let isMoved = false;
  const ranges = state.selection.ranges.map((r) => {
    const place = (pos: number) => {
      if (pos < lineStart) return r.empty ? start : lineStart;
      if (pos > last) return Math.max(start, last);
      return pos;
    };
    const anchor = place(r.anchor);
    const head = place(r.head);
    if (anchor === r.anchor && head === r.head) return r;
    isMoved = true;
    return EditorSelection.range(anchor, head);
  });
  return isMoved ? EditorSelection.create(ranges, state.selection.mainIndex) : null;
}

const focusField = StateField.define<Focus>({
  create: () => ({ range: null, decorations: Decoration.none }),
  update(focus, tr) {
    for (const effect of tr.effects) {
      if (effect.is(setFocus)) return { range: effect.value, decorations: decorate(tr.state, effect.value) };
    }
    const range = focus.range;
    if (!range || (!tr.docChanged && !tr.selection)) return focus;
    if (tr.docChanged && (tr.isUserEvent("undo") || tr.isUserEvent("redo"))) {
      let isOutside = false;
      const last = lastPosition(tr.startState, range);
      tr.changes.iterChangedRanges((fromA, toA) => {
        if (fromA < range.from || toA > last) isOutside = true;
      });
      if (isOutside) return { range: null, decorations: Decoration.none };
    }
    const mapped = tr.docChanged ? mapRange(range, tr.changes) : range;
    const head = tr.state.selection.main.head;
    const isEmpty = mapped.end <= mapped.from;
    if (isEmpty || head < mapped.from || head > lastPosition(tr.state, mapped)) return { range: null, decorations: Decoration.none };
    return tr.docChanged ? { range: mapped, decorations: decorate(tr.state, mapped) } : { range: mapped, decorations: focus.decorations };
  },
  provide: (field) => [
    EditorView.decorations.from(field, (focus) => focus.decorations),
    EditorView.atomicRanges.of((view) => view.state.field(field).decorations),
  ],
});

const focusFilter = EditorState.transactionFilter.of((tr): Transaction | readonly (Transaction | TransactionSpec)[] => {
  const focus = tr.startState.field(focusField, false);
  const effect = tr.effects.find((e) => e.is(setFocus));
  const range = effect ? (effect.value as FocusRange | null) : (focus?.range ?? null);
  if (!range) return tr;
  if (!effect && tr.docChanged && focus?.range && isRefused(tr, focus.range)) return [];
  const next = effect || !tr.docChanged ? range : mapRange(range, tr.changes);
  if (!tr.selection && !tr.docChanged) return tr;
  const selection = clamp(tr.state, next);
  return selection ? [tr, { selection, sequential: true }] : tr;
});

/// Section focus, its filter first of all.
export function sectionFocus(): Extension {
  return [focusField, Prec.highest(focusFilter)];
}

/// The focused section, or null.
export function focusOf(state: EditorState): FocusRange | null {
  return state.field(focusField, false)?.range ?? null;
}
