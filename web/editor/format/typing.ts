// Typing at a lone caret near marks: spaces stay outside marks, and pending marks wrap the next
// text typed at their spot.
import { EditorSelection, type ChangeSpec, type EditorState } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { writePairs } from "../../document";
import { userEvents } from "../core/tags";
import { elementsAround, markKinds, type MarkFormat } from "./marks";
import { closingOf, pending, pendingAt, setPending, type Pending, type PendingSpan } from "./pending";

const isWhitespace = (text: string) => /^[ \t\u00a0]+$/.test(text);

/// The settings of a pending span as a span's braces.
export function spanSettingsText(span: PendingSpan): string {
  return `{${writePairs(Object.entries(span)).join(" ")}}`;
}

// The text written for typed text with pending marks, and where the typed text starts in it.
function wrapped(state: EditorState, waiting: Pending, text: string): { insert: string; offset: number } {
  const span = waiting.span && Object.keys(waiting.span).length > 0 ? waiting.span : null;
  const open = (span ? "[" : "") + waiting.markers.join("");
  const close =
    [...waiting.markers].reverse().map(closingOf).join("") +
    (span ? `]${spanSettingsText(span)}` : "") +
    (waiting.reopen ? state.sliceDoc(waiting.reopen.from, waiting.reopen.to) : "");
  return { insert: open + text + close, offset: open.length };
}

// Where whitespace typed at a caret goes: before opening marks that end at it, after closing marks
// that start at it (then the formats closed there are on for the next text).
function spacePlace(state: EditorState, pos: number): { at: number; on: MarkFormat[] } {
  const elements = elementsAround(state, pos, pos);
  let at = pos;
  for (let moved = true; moved;) {
    moved = false;
    for (const element of elements) if (element.openTo === at && element.closeFrom > at) ((at = element.from), (moved = true));
  }
  if (at < pos) return { at, on: [] };
  const on: MarkFormat[] = [];
  for (let moved = true; moved;) {
    moved = false;
    for (const element of elements) {
      if (element.closeFrom === at && element.openTo < at) {
        at = element.to;
        on.push(element.format);
        moved = true;
      }
    }
  }
  return { at, on };
}

/// The input handler that types whitespace outside marks and wraps typed text in pending marks.
export const markTyping = EditorView.inputHandler.of((view, from, to, text) => {
  const { state } = view;
  const { ranges, main } = state.selection;
  if (view.composing || ranges.length > 1 || !main.empty || from !== to || from !== main.head || text.includes("\n")) return false;
  const pos = main.head;
  const waiting = pendingAt(state);
  if (waiting) {
    if (isWhitespace(text)) {
      view.dispatch({
        changes: { from: pos, insert: text },
        selection: EditorSelection.cursor(pos + text.length),
        effects: setPending.of({ ...waiting, pos: pos + text.length }),
        userEvent: userEvents.type,
        scrollIntoView: true,
      });
      return true;
    }
    if (waiting.markers.length === 0 && !waiting.span && !waiting.reopen) return false;
    const { insert, offset } = wrapped(state, waiting, text);
    const changes: ChangeSpec[] = [{ from: pos, insert }];
    if (waiting.reopen) changes.push({ from: waiting.reopen.from, to: waiting.reopen.to });
    const set = state.changes(changes);
    view.dispatch({
      changes: set,
      selection: EditorSelection.cursor(set.mapPos(pos, -1) + offset + text.length),
      userEvent: userEvents.type,
      scrollIntoView: true,
    });
    return true;
  }
  if (!isWhitespace(text)) return false;
  const place = spacePlace(state, pos);
  if (place.at === pos) return false;
  const reopen = place.on.length > 0 ? { from: pos, to: place.at } : null;
  const after = place.at + text.length;
  view.dispatch({
    changes: { from: place.at, insert: text },
    selection: EditorSelection.cursor(after),
    effects: reopen ? setPending.of(pending(after, { on: place.on, reopen })) : [],
    userEvent: userEvents.type,
    scrollIntoView: true,
  });
  return true;
});

/// Whether a format is on for text typed at the pending marks, and off when switched off there.
export function pendingFormat(waiting: Pending, format: MarkFormat): boolean | null {
  const mark = markKinds[format].open;
  if (waiting.off.includes(mark)) return false;
  if (waiting.markers.includes(mark) || waiting.on.includes(format)) return true;
  return null;
}
