// Toggling bold, italic, strikethrough, underline and inline code: per paragraph, task text,
// heading text or table cell, merging the runs a piece touches or splitting the run around it.
import { EditorSelection, type ChangeSpec, type EditorState } from "@codemirror/state";
import type { Command } from "@codemirror/view";
import { userEvents } from "../core/tags";
import { elementsAround, isCovered, markKinds, markRanges, type MarkElement, type MarkFormat } from "./marks";
import { pending, pendingAt, setPending } from "./pending";
import { piecesOf, type Piece } from "./pieces";
import { runsIn } from "../formatted/inlineMarks";

type Edit = { from: number; to: number; insert: string };

const isBlank = (text: string) => /^\s*$/.test(text);

// Whether only marks (or nothing) lie between two positions.
function onlyMarksBetween(state: EditorState, from: number, to: number): boolean {
  return to <= from || isCovered(from, to, markRanges(state, from, to));
}

// The edits that take a format off a piece: an element reaching past the piece is cut, with its
// marks written again beside the piece (outside the whitespace around it).
function removeEdits(state: EditorState, piece: Piece, elements: readonly MarkElement[], edits: Edit[]): void {
  const doc = state.doc;
  for (const element of elements) {
    if (element.to <= piece.from || element.from >= piece.to) continue;
    const open = doc.sliceString(element.from, element.openTo);
    const close = doc.sliceString(element.closeFrom, element.to);
    if (element.from >= piece.from || onlyMarksBetween(state, element.openTo, piece.from)) {
      edits.push({ from: element.from, to: element.openTo, insert: "" });
    } else {
      let at = piece.from;
      while (at > element.openTo && isBlank(doc.sliceString(at - 1, at))) at--;
      edits.push({ from: at, to: at, insert: close });
    }
    if (element.to <= piece.to || onlyMarksBetween(state, piece.to, element.closeFrom)) {
      edits.push({ from: element.closeFrom, to: element.to, insert: "" });
    } else {
      let at = piece.to;
      while (at < element.closeFrom && isBlank(doc.sliceString(at, at + 1))) at++;
      edits.push({ from: at, to: at, insert: open });
    }
  }
}

// The edits that put a format on a piece, merged with the elements of it that the piece touches.
function addEdits(state: EditorState, piece: Piece, elements: readonly MarkElement[], format: MarkFormat, edits: Edit[]): void {
  const touching = elements.filter((element) => element.to >= piece.from && element.from <= piece.to);
  let from = piece.from;
  let to = piece.to;
  for (const element of touching) {
    from = Math.min(from, element.from);
    to = Math.max(to, element.to);
    edits.push({ from: element.from, to: element.openTo, insert: "" }, { from: element.closeFrom, to: element.to, insert: "" });
  }
  // Runs of other formats that the new run cuts are closed and reopened at the cut, so they nest.
  const doc = state.doc;
  let head = "";
  let after = "";
  let closing = "";
  let tail = "";
  for (const other of elementsAround(state, from, to)) {
    if (other.format === format || other.format === "code") continue;
    const open = doc.sliceString(other.from, other.openTo);
    const close = doc.sliceString(other.closeFrom, other.to);
    if (other.from < from && from < other.closeFrom && other.to <= to) {
      let at = from;
      while (at > other.openTo && isBlank(doc.sliceString(at - 1, at))) at--;
      if (at === other.openTo) edits.push({ from: other.from, to: other.openTo, insert: "" });
      else if (at === from) head += close;
      else edits.push({ from: at, to: at, insert: close });
      after += open;
    } else if (other.from >= from && other.openTo < to && to < other.to) {
      let at = to;
      while (at < other.closeFrom && isBlank(doc.sliceString(at, at + 1))) at++;
      if (at === other.closeFrom) edits.push({ from: other.closeFrom, to: other.to, insert: "" });
      else if (at === to) tail += open;
      else edits.push({ from: at, to: at, insert: open });
      closing = close + closing;
    }
  }
  edits.push(
    { from, to: from, insert: head + markKinds[format].open + after },
    { from: to, to, insert: closing + markKinds[format].close + tail },
  );
}

// Overlapping edits (two ranges reaching one element) are kept once.
function distinct(edits: readonly Edit[]): ChangeSpec[] {
  const seen = new Set<string>();
  return edits.filter((edit) => {
    const key = `${edit.from}:${edit.to}:${edit.insert}`;
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

// The inline code a position lies strictly inside, or that holds a range: marks are literal in it.
function codeAround(state: EditorState, from: number, to: number): MarkElement | null {
  return elementsAround(state, from, to, "code").find((code) => code.from < from && to < code.to) ?? null;
}

// Pieces widened over the inline code their ends cut into, so marks go around the code, not into
// it, and over the links and colour spans they reach out of, so the runs nest.
function outsideCode(state: EditorState, pieces: readonly Piece[]): Piece[] {
  return pieces.map((piece) => {
    let { from, to } = piece;
    for (const run of runsIn(state, piece.from, piece.to)) {
      const isStartIn = run.from < piece.from && piece.from < run.to;
      const isEndIn = run.from < piece.to && piece.to < run.to;
      if (run.format === "code" || ((run.format === "link" || run.format === "span") && isStartIn !== isEndIn)) {
        if (isStartIn) from = Math.min(from, run.from);
        if (isEndIn) to = Math.max(to, run.to);
      }
    }
    return from === piece.from && to === piece.to ? piece : { ...piece, from, to };
  });
}

/// Toggles a mark format on the selection, or records it as pending at a lone caret outside words.
export function toggleMark(format: MarkFormat): Command {
  const kind = markKinds[format];
  return (view) => {
    const { state } = view;
    const waiting = pendingAt(state);
    if (waiting) {
      if (waiting.on.includes(format)) {
        const others = waiting.on.filter((name) => name !== format).map((name) => markKinds[name].open);
        const next = pending(waiting.pos, { markers: [...waiting.markers, ...others], off: [kind.open], span: waiting.span });
        view.dispatch({ effects: setPending.of(next) });
        return true;
      }
      if (waiting.markers.includes(kind.open)) {
        const markers = waiting.markers.filter((marker) => marker !== kind.open);
        view.dispatch({ effects: setPending.of(markers.length || waiting.span ? { ...waiting, markers } : null) });
        return true;
      }
    }
    const edits: Edit[] = [];
    // Each range's new extent, as old positions with the side they keep at insertions.
    const places: { anchor: number; head: number; between?: boolean }[] = [];
    const isLone = state.selection.ranges.length === 1;
    for (const range of state.selection.ranges) {
      if (!range.empty) {
        const pieces =
          format === "code" ? piecesOf(state, range.from, range.to) : outsideCode(state, piecesOf(state, range.from, range.to));
        if (pieces.length === 0) {
          places.push({ anchor: range.anchor, head: range.head });
          continue;
        }
        const elements = pieces.map((piece) => elementsAround(state, piece.from, piece.to, format));
        const isOn = pieces.every((piece, i) =>
          isCovered(piece.from, piece.to, [...elements[i], ...markRanges(state, piece.from, piece.to)]),
        );
        pieces.forEach((piece, i) =>
          isOn ? removeEdits(state, piece, elements[i], edits) : addEdits(state, piece, elements[i], format, edits),
        );
        places.push({ anchor: pieces[0].from, head: pieces[pieces.length - 1].to });
        continue;
      }
      const pos = range.head;
      const inside = elementsAround(state, pos, pos, format).filter((element) => element.from <= pos && element.to >= pos);
      const element = inside[inside.length - 1];
      // At the end of a run's text, as at the end of a word, the format goes off for what is typed
      // next rather than off the run: Ctrl+B, a word, Ctrl+B keeps the word bold.
      if (element && isLone && pos === element.closeFrom && element.closeFrom > element.openTo) {
        view.dispatch({
          selection: EditorSelection.cursor(element.to),
          effects: setPending.of(pending(element.to, { markers: [], off: [kind.open], span: waiting?.span ?? null })),
        });
        return true;
      }
      if (element) {
        edits.push({ from: element.from, to: element.openTo, insert: "" }, { from: element.closeFrom, to: element.to, insert: "" });
        places.push({ anchor: pos, head: pos });
        continue;
      }
      const code = format === "code" ? null : codeAround(state, pos, pos);
      const word = code ? { from: code.from, to: code.to } : state.wordAt(pos);
      if (word && word.from < pos && pos < word.to) {
        edits.push({ from: word.from, to: word.from, insert: kind.open }, { from: word.to, to: word.to, insert: kind.close });
        places.push({ anchor: pos, head: pos });
        continue;
      }
      if (isLone) {
        const markers = [...(waiting?.markers ?? []), kind.open];
        view.dispatch({ effects: setPending.of(pending(pos, { markers, span: waiting?.span ?? null })) });
        return true;
      }
      edits.push({ from: pos, to: pos, insert: kind.open + kind.close });
      places.push({ anchor: pos, head: pos, between: true });
    }
    if (edits.length === 0) return true;
    const changes = state.changes(distinct(edits));
    const ranges = places.map((place) => {
      if (place.between) {
        const at = changes.mapPos(place.head, -1) + kind.open.length;
        return EditorSelection.cursor(at);
      }
      if (place.anchor === place.head) return EditorSelection.cursor(changes.mapPos(place.head, 1));
      const forward = place.anchor <= place.head;
      const from = changes.mapPos(Math.min(place.anchor, place.head), 1);
      const to = changes.mapPos(Math.max(place.anchor, place.head), -1);
      return forward ? EditorSelection.range(from, to) : EditorSelection.range(to, from);
    });
    view.dispatch({
      changes,
      selection: EditorSelection.create(ranges, state.selection.mainIndex),
      userEvent: userEvents.formatInline,
      scrollIntoView: true,
    });
    return true;
  };
}
