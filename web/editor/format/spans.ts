// Text colour, background colour and highlight, written as colour spans: `[text]{color:red}`.
import { syntaxTree } from "@codemirror/language";
import { EditorSelection, type EditorState } from "@codemirror/state";
import type { Command } from "@codemirror/view";
import type { SyntaxNode } from "@lezer/common";
import { spanColors, writePairs } from "../../document";
import { userEvents } from "../core/tags";
import { pending, pendingAt, setPending, type PendingSpan } from "./pending";
import { piecesOf, type Piece } from "./pieces";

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

const written = (text: string, settings: PendingSpan) => {
  const pairs = Object.entries(settings).filter(([, value]) => value);
  return pairs.length === 0 ? text : `[${text}]{${writePairs(pairs).join(" ")}}`;
};

const withKey = (settings: PendingSpan, key: SpanKey, value: string | null): PendingSpan => {
  const next = { ...settings };
  if (value === null) delete next[key];
  else next[key] = value;
  return next;
};

// One piece recoloured: inside a span the span is flattened into the parts before, in and after
// the piece; elsewhere the piece is wrapped.
type Rewrite = { from: number; to: number; insert: string; textAt: number };

function rewrite(state: EditorState, piece: Piece, key: SpanKey, value: string | null): Rewrite | null {
  const span = spansAround(state, piece.from, piece.to).pop();
  if (!span) {
    if (value === null) return null;
    return { from: piece.from, to: piece.to, insert: written(state.sliceDoc(piece.from, piece.to), { [key]: value }), textAt: 1 };
  }
  const parts = [
    written(state.sliceDoc(span.textFrom, piece.from), span.settings),
    written(state.sliceDoc(piece.from, piece.to), withKey(span.settings, key, value)),
    written(state.sliceDoc(piece.to, span.textTo), span.settings),
  ];
  const before = span.textFrom < piece.from ? parts[0] : "";
  const after = piece.to < span.textTo ? parts[2] : "";
  const textAt = before.length + (parts[1].startsWith("[") && parts[1] !== state.sliceDoc(piece.from, piece.to) ? 1 : 0);
  return { from: span.from, to: span.to, insert: before + parts[1] + after, textAt };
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
    if (!main.empty) pieces = piecesOf(state, main.from, main.to);
    else {
      const span = spansAround(state, main.head, main.head)
        .filter((each) => each.textFrom < main.head && main.head < each.textTo)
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
    const edits = pieces.map((piece) => rewrite(state, piece, key, value)).filter((edit): edit is Rewrite => edit !== null);
    if (edits.length === 0) return true;
    const changes = state.changes(edits);
    const first = changes.mapPos(edits[0].from, -1);
    const last = changes.mapPos(edits[edits.length - 1].to, 1);
    // A caret keeps its offset in the word it coloured.
    const caret = () => changes.mapPos(edits[0].from, -1) + edits[0].textAt + (main.head - pieces[0].from);
    const selection = main.empty ? EditorSelection.cursor(caret()) : EditorSelection.range(first, last);
    view.dispatch({ changes, selection, userEvent: userEvents.formatSpan, scrollIntoView: true });
    return true;
  };
}

/// The colour the highlight command applies: the last background colour given.
export function currentHighlight(): string {
  return highlightColour;
}
