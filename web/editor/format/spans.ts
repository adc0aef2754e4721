// Text colour, background colour and highlight, written as colour spans: `[text]{color:red}`.
import { syntaxTree } from "@codemirror/language";
import { EditorSelection, type EditorState } from "@codemirror/state";
import type { Command } from "@codemirror/view";
import type { SyntaxNode } from "@lezer/common";
import { spanColors } from "../../document";
import { userEvents } from "../core/tags";
import { pending, pendingAt, setPending, type PendingSpan } from "./pending";
import { colourPiecesOf, type Piece } from "./pieces";
import { withFormatsClosed } from "./cuts";

/// The settings key a colour command writes.
export type SpanKey = "color" | "background.color";

/// A colour span in the text: its extent, the extent of its text and its colours.
export type SpanElement = { from: number; to: number; textFrom: number; textTo: number; settings: PendingSpan };

/// The colour span a syntax node stands for, or null.
export function spanOf(state: EditorState, node: SyntaxNode): SpanElement | null {
  if (node.name !== "Span") return null;
  const settings = node.getChild("SpanSettings");
  const marks = node.getChildren("SpanMark");
  const close = marks.find((mark) => mark.from > node.from && state.sliceDoc(mark.from, mark.to) === "]");
  if (!settings || !close || settings.to !== node.to) return null;
  const { color, background } = spanColors(state.sliceDoc(settings.from + 1, settings.to - 1));
  const values: PendingSpan = {};
  if (color) values.color = color;
  if (background) values["background.color"] = background;
  return { from: node.from, to: node.to, textFrom: node.from + 1, textTo: close.from, settings: values };
}

/// The colour spans whose text holds `from`..`to`, innermost last.
export function spansAround(state: EditorState, from: number, to: number): SpanElement[] {
  const found: SpanElement[] = [];
  for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(from, 1); node; node = node.parent) {
    const span = spanOf(state, node);
    if (span && span.textFrom <= from && span.textTo >= to) found.unshift(span);
  }
  return found;
}

const withKey = (settings: PendingSpan, key: SpanKey, value: string | null): PendingSpan => {
  const next = { ...settings };
  if (value === null) delete next[key];
  else next[key] = value;
  return next;
};

// One range recoloured. The spans overlapping it, up to the innermost enclosing span that stays,
// are flattened into runs of text with their settings; the range's runs take the new value (nested
// spans lose the key) and the runs are written back, each run without settings as plain text, and
// the formats the new brackets cut closed and reopened around them.
type Rewrite = { from: number; to: number; insert: string; at: (pos: number) => number; end: (pos: number) => number };

/// The colour spans that reach into `from`..`to`.
function spansTouching(state: EditorState, from: number, to: number): SpanElement[] {
  const found: SpanElement[] = [];
  syntaxTree(state).iterate({
    from,
    to,
    enter: (ref) => {
      const span = spanOf(state, ref.node);
      if (span) found.push(span);
    },
  });
  return found;
}

const sameSettings = (a: PendingSpan, b: PendingSpan) =>
  JSON.stringify(Object.entries(a).sort()) === JSON.stringify(Object.entries(b).sort());

function rewrite(state: EditorState, piece: Piece, key: SpanKey, value: string | null): Rewrite | null {
  const enclosing = spansAround(state, piece.from, piece.to);
  const exact = (span: SpanElement) => span.textFrom === piece.from && span.textTo === piece.to;
  // Setting rewrites the enclosing spans that cover exactly the range; removing rewrites from the
  // outermost one that sets the key, so that no span left around the range still gives it.
  let kept = enclosing.length;
  while (kept > 0 && exact(enclosing[kept - 1])) kept--;
  if (value === null) {
    const setter = enclosing.findIndex((span) => span.settings[key]);
    if (setter >= 0) kept = Math.min(kept, setter);
  }
  const bound = kept > 0 ? enclosing[kept - 1] : null;
  const inherited = enclosing.slice(0, kept).reduce<string | undefined>((found, span) => span.settings[key] ?? found, undefined);
  const inBound = (span: SpanElement) => !bound || (span.from >= bound.textFrom && span.to <= bound.textTo);
  const flattened = spansTouching(state, piece.from, piece.to).filter(
    (span) => inBound(span) && ((span.textFrom < piece.to && span.textTo > piece.from) || (span.from >= piece.from && span.to <= piece.to)),
  );
  let from = Math.min(piece.from, ...flattened.map((span) => span.from));
  let to = Math.max(piece.to, ...flattened.map((span) => span.to));
  // The blanks beside the range are taken in, so that a format closed or reopened there keeps
  // them outside its marks.
  while (from > 0 && /[ \t]/.test(state.sliceDoc(from - 1, from))) from--;
  while (to < state.doc.length && /[ \t]/.test(state.sliceDoc(to, to + 1))) to++;
  const inner = spansTouching(state, from, to).filter((span) => span.from >= from && span.to <= to);
  if (inner.length === 0 && value === null) return null;
  // The text's characters with their settings, the spans' brackets and settings left out.
  const runs: { settings: PendingSpan; pos: number[] }[] = [];
  for (let pos = from; pos < to; pos++) {
    if (inner.some((span) => (pos >= span.from && pos < span.textFrom) || (pos >= span.textTo && pos < span.to))) continue;
    let settings: PendingSpan = {};
    for (const span of inner) if (span.textFrom <= pos && pos < span.textTo) settings = { ...settings, ...span.settings };
    if (pos >= piece.from && pos < piece.to) settings = withKey(settings, key, value === inherited ? null : value);
    const last = runs[runs.length - 1];
    if (last && sameSettings(last.settings, settings)) last.pos.push(pos);
    else runs.push({ settings, pos: [pos] });
  }
  const offsets = new Map<number, number>();
  let insert = "";
  for (const token of withFormatsClosed(state, from, to, runs)) {
    if ("pos" in token) for (let pos = token.pos; pos < token.end; pos++) offsets.set(pos, insert.length);
    insert += token.text;
  }
  // Where a position of the range's text ends up, counted from the rewrite's start.
  const at = (pos: number) => (offsets.has(pos) ? offsets.get(pos)! : end(pos));
  const end = (pos: number) => (offsets.get(pos - 1) ?? -1) + 1;
  return { from, to, insert, at, end };
}

let highlightColour = "yellow";

/// Sets or removes a colour setting on the selection, the span at the caret or the word there;
/// at a caret elsewhere it waits in the pending span.
export function setSpanColour(key: SpanKey, value: string | null): Command {
  return (view) => {
    const { state } = view;
    if (key === "background.color" && value !== null) highlightColour = value;
    const main = state.selection.main;
    let pieces: Piece[];
    if (!main.empty) pieces = colourPiecesOf(state, main.from, main.to);
    else {
      const span = spansAround(state, main.head, main.head)
        .filter((each) => each.textFrom < main.head && main.head < each.textTo && (value !== null || each.settings[key]))
        .pop();
      const word = state.wordAt(main.head);
      pieces = span ? [{ from: span.textFrom, to: span.textTo }] : word ? [word] : [];
    }
    if (pieces.length === 0) {
      if (!main.empty) return true;
      const waiting = pendingAt(state);
      const span = withKey(waiting?.span ?? {}, key, value);
      const isEmpty = Object.keys(span).length === 0;
      const next = waiting ? { ...waiting, span: isEmpty ? null : span } : isEmpty ? null : pending(main.head, { span });
      view.dispatch({ effects: setPending.of(next) });
      return true;
    }
    const edits = pieces
      .map((piece) => ({ piece, edit: rewrite(state, piece, key, value) }))
      .filter((each): each is { piece: Piece; edit: Rewrite } => each.edit !== null);
    if (edits.length === 0) return true;
    const changes = state.changes(edits.map((each) => each.edit));
    const placed = (edit: Rewrite, pos: number, isEnd = false) => changes.mapPos(edit.from, -1) + (isEnd ? edit.end(pos) : edit.at(pos));
    const first = edits[0];
    const last = edits[edits.length - 1];
    // A caret keeps its offset in the word it coloured.
    const selection = main.empty
      ? EditorSelection.cursor(placed(first.edit, main.head))
      : EditorSelection.range(placed(first.edit, first.piece.from), placed(last.edit, last.piece.to, true));
    view.dispatch({ changes, selection, userEvent: userEvents.formatSpan, scrollIntoView: true });
    return true;
  };
}

/// The colour the highlight command applies: the last background colour given.
export function currentHighlight(): string {
  return highlightColour;
}
