// Mark normalisation: an edit rewritten together with the inline elements it touches, so that no
// emptied, split, spaced or broken marks are left behind. The selection is tracked as tokens of
// its own in the token list, never as characters, so any text (whatever characters it holds)
// comes through unchanged.
import type { EditorState } from "@codemirror/state";
import { runsIn, type Run } from "../formatted/inlineMarks";
import { elementsAround, markKinds, type MarkFormat } from "./marks";
import { spanColors } from "../../document";
import { pending as pendingOf, type Pending, type PendingSpan } from "./pending";

/// One edit: an old range and its new text.
export type NormaliseEdit = { from: number; to: number; insert: string };

/// A selection end: an old position outside the edits, or an offset into an edit's new text.
export type Place = { pos: number } | { edit: number; offset: number };

/// What normalising gives: the old range to replace, its new text, the new anchor and head and the pending marks.
export type Normalised = { from: number; to: number; insert: string; anchor: number; head: number; pending: Pending | null };

type Element = { format: Run["format"]; open: string; close: string; from: number; to: number };
type Token = { kind: "text"; text: string } | { kind: "mark"; el: number; isOpen: boolean } | { kind: "caret"; isHead: boolean };

const spaced = new Set<Run["format"]>(["bold", "italic", "strikethrough"]);
const paragraphBreak = /\n[ \t]*\n|\n[ \t>]*(?:[-*+]|\d{1,9}[.)])[ \t]/;
const leadingSpace = /^(?:\s|(?<=\n[ \t>]*)>)+/;
const trailingSpace = /\s+$/;
const wordChar = /[\p{L}\p{N}_]/u;

/// Normalises edits against the elements they touch; null when they touch none.
export function normalise(state: EditorState, given: readonly NormaliseEdit[], anchor: Place, head: Place): Normalised | null {
  const edits = given.length === 1 ? [insideRunsSelectedWhole(state, given[0])] : given;
  const found: Run[] = [];
  const seen = new Set<string>();
  for (const edit of edits) {
    for (const element of runsIn(state, edit.from, edit.to)) {
      const key = `${element.from}:${element.to}`;
      if (element.to >= edit.from && element.from <= edit.to && !seen.has(key)) (seen.add(key), found.push(element));
    }
  }
  if (found.length === 0) return null;
  const doc = state.doc;
  const elements: Element[] = found.map((e) => ({
    format: e.format,
    open: doc.sliceString(e.from, e.openTo),
    close: doc.sliceString(e.closeFrom, e.to),
    from: e.from,
    to: e.to,
  }));
  const from = Math.min(...edits.map((e) => e.from), ...found.map((e) => e.from));
  const to = Math.max(...edits.map((e) => e.to), ...found.map((e) => e.to));

  // Events in old positions: edits (widened over the marks they cut into) and marks outside them.
  type Event = { from: number; to: number; before: Token[]; tokens: Token[]; after: Token[] };
  const events: Event[] = edits.map((edit, i) => ({
    from: edit.from,
    to: edit.to,
    before: [],
    after: [],
    tokens: textWithCarets(edit.insert, i),
  }));
  function textWithCarets(text: string, index: number): Token[] {
    const points = [anchor, head]
      .map((place, k) => ("edit" in place && place.edit === index ? { offset: place.offset, isHead: k === 1 } : null))
      .filter((p): p is { offset: number; isHead: boolean } => p !== null)
      .sort((a, b) => a.offset - b.offset);
    const tokens: Token[] = [];
    let at = 0;
    for (const point of points) {
      tokens.push({ kind: "text", text: text.slice(at, point.offset) }, { kind: "caret", isHead: point.isHead });
      at = point.offset;
    }
    tokens.push({ kind: "text", text: text.slice(at) });
    return tokens;
  }
  const cutAt = new Map<Token, number>();
  found.forEach((element, el) => {
    // A run wholly inside an edit goes with it, marks and all.
    if (edits.some((edit) => edit.from <= element.from && element.to <= edit.to)) return;
    const marks: [number, number, boolean][] = [
      [element.from, element.openTo, true],
      [element.closeFrom, element.to, false],
    ];
    for (const [markFrom, markTo, isOpen] of marks) {
      const cut = events.find((event) => event.tokens.length > 0 && markFrom < event.to && markTo > event.from);
      if (cut) {
        cut.from = Math.min(cut.from, markFrom);
        cut.to = Math.max(cut.to, markTo);
        (isOpen ? cut.after : cut.before).push({ kind: "mark", el, isOpen });
        cutAt.set((isOpen ? cut.after : cut.before).at(-1)!, markFrom);
      } else events.push({ from: markFrom, to: markTo, before: [], after: [], tokens: [{ kind: "mark", el, isOpen }] });
    }
  });
  // Marks an edit cut stand on either side of it in their own order: closing ones innermost first.
  for (const event of events) for (const side of [event.before, event.after]) side.sort((a, b) => cutAt.get(a)! - cutAt.get(b)!);
  events.sort((a, b) => a.from - b.from || a.to - b.to);

  // The token list of the stretch, old selection ends outside the edits placed as caret tokens.
  const oldPlaces = [anchor, head].map((place, k) => ("pos" in place ? { pos: place.pos, isHead: k === 1 } : null));
  let tokens: Token[] = [];
  const plain = (a: number, b: number) => {
    const inside = oldPlaces
      .filter((p): p is { pos: number; isHead: boolean } => p !== null && p.pos >= a && p.pos <= b)
      .sort((x, y) => x.pos - y.pos);
    let at = a;
    for (const point of inside) {
      tokens.push({ kind: "text", text: doc.sliceString(at, point.pos) }, { kind: "caret", isHead: point.isHead });
      at = point.pos;
    }
    tokens.push({ kind: "text", text: doc.sliceString(at, b) });
  };
  let at = from;
  for (const event of events) {
    if (event.from > at) plain(at, event.from);
    else if (event.from < at) continue;
    const isEdit = event.tokens.some((token) => token.kind !== "mark");
    if (isEdit) splitAtBreak(event);
    tokens.push(...event.before, ...event.tokens, ...event.after);
    at = Math.max(at, event.to);
  }
  if (at < to) plain(at, to);

  // A paragraph break typed inside elements closes them before it and reopens them after it.
  function splitAtBreak(event: Event): void {
    const text = event.tokens.map((token) => (token.kind === "text" ? token.text : "")).join("");
    if (!paragraphBreak.test(text)) return;
    const open: number[] = [];
    for (const token of tokens) if (token.kind === "mark") token.isOpen ? open.push(token.el) : open.splice(open.lastIndexOf(token.el), 1);
    for (const token of event.before) if (token.kind === "mark" && !token.isOpen) open.splice(open.lastIndexOf(token.el), 1);
    if (open.length === 0 || open.some((el) => !(elements[el].format in markKinds))) return;
    const reopened = open.map((el) => {
      elements.push({ ...elements[el] });
      return elements.length - 1;
    });
    const renamed = new Map(open.map((el, i) => [el, reopened[i]]));
    event.before.push(...[...open].reverse().map((el): Token => ({ kind: "mark", el, isOpen: false })));
    event.after.unshift(...reopened.map((el): Token => ({ kind: "mark", el, isOpen: true })));
    // The closing marks after the break now belong to the reopened elements.
    const later = events.filter((other) => other.from >= event.to && other !== event);
    for (const other of later) {
      for (const token of [...other.before, ...other.tokens, ...other.after]) {
        if (token.kind === "mark" && !token.isOpen && renamed.has(token.el)) token.el = renamed.get(token.el)!;
      }
    }
  }

  const emptied = new Set<number>();
  const spacedStart = new Set<number>();
  const spacedEnd = new Set<number>();
  const isCaret = (token: Token | undefined) => token?.kind === "caret";
  const isTyped = edits.some((edit) => edit.insert.trim() !== "");
  for (let changed = true; changed;) {
    changed = false;
    const next: Token[] = [];
    for (const token of tokens) {
      const last = next[next.length - 1];
      if (token.kind === "text" && token.text === "") continue;
      if (token.kind === "text" && last?.kind === "text") {
        last.text += token.text;
        continue;
      }
      next.push(token.kind === "text" ? { ...token } : token);
    }
    tokens = next;
    for (let i = 0; i < tokens.length && !changed; i++) {
      const token = tokens[i];
      if (token.kind !== "mark") continue;
      let j = i + 1;
      while (isCaret(tokens[j])) j++;
      const other = tokens[j];
      if (other?.kind !== "mark") continue;
      if (token.isOpen && !other.isOpen && other.el === token.el) {
        emptied.add(token.el);
        tokens.splice(j, 1);
        tokens.splice(i, 1);
        changed = true;
      } else if (!token.isOpen && other.isOpen && joinable(elements[token.el], elements[other.el])) {
        const kept = token.el;
        const dropped = other.el;
        tokens.splice(j, 1);
        tokens.splice(i, 1);
        for (const each of tokens) if (each.kind === "mark" && each.el === dropped) each.el = kept;
        changed = true;
      }
    }
    for (let i = 0; i < tokens.length && !changed; i++) {
      const token = tokens[i];
      if (token.kind !== "mark" || !spaced.has(elements[token.el].format)) continue;
      if (token.isOpen) {
        const inner = tokens[i + 1];
        const space = inner?.kind === "text" ? leadingSpace.exec(inner.text)?.[0] : undefined;
        if (isCaret(inner) || space) {
          if (isCaret(inner)) {
            if ((inner as { isHead: boolean }).isHead) spacedStart.add(token.el);
            tokens.splice(i, 2, inner!, token);
          } else {
            (inner as { text: string }).text = (inner as { text: string }).text.slice(space!.length);
            tokens.splice(i, 0, { kind: "text", text: space! });
          }
          changed = true;
        }
      } else {
        const inner = tokens[i - 1];
        const space = inner?.kind === "text" ? trailingSpace.exec(inner.text)?.[0] : undefined;
        // After typed text the caret stays in the run, so the next letters typed go on in it.
        if ((isCaret(inner) && !isTyped) || space) {
          if (isCaret(inner)) {
            if ((inner as { isHead: boolean }).isHead) spacedEnd.add(token.el);
            tokens.splice(i - 1, 2, token, inner!);
          } else {
            const text = (inner as { text: string }).text;
            (inner as { text: string }).text = text.slice(0, text.length - space!.length);
            tokens.splice(i + 1, 0, { kind: "text", text: space! });
          }
          changed = true;
        }
      }
    }
  }

  // Written out, with `_` marks turned into `*` where a letter touches them from outside.
  let text = "";
  let newAnchor = 0;
  let newHead = 0;
  const markAt = new Map<number, { start: number; isOpen: boolean }[]>();
  for (const token of tokens) {
    if (token.kind === "text") text += token.text;
    else if (token.kind === "caret") token.isHead ? (newHead = text.length) : (newAnchor = text.length);
    else {
      const element = elements[token.el];
      markAt.set(token.el, [...(markAt.get(token.el) ?? []), { start: text.length, isOpen: token.isOpen }]);
      text += token.isOpen ? element.open : element.close;
    }
  }
  const outside = doc.sliceString(Math.max(0, from - 2), from);
  const beyond = doc.sliceString(to, Math.min(doc.length, to + 2));
  const whole = outside + text + beyond;
  for (const [el, marks] of markAt) {
    const element = elements[el];
    if (!element.open.startsWith("_") || marks.length !== 2) continue;
    const [open, close] = marks;
    const before = whole[outside.length + open.start - 1] ?? "";
    const after = whole[outside.length + close.start + element.close.length] ?? "";
    if (wordChar.test(before) || wordChar.test(after)) {
      for (const mark of marks) {
        const length = mark.isOpen ? element.open.length : element.close.length;
        text = text.slice(0, mark.start) + "*".repeat(length) + text.slice(mark.start + length);
      }
    }
  }

  const shift = text.length - (to - from);
  const placeOf = (place: Place, inText: number) => {
    if ("edit" in place || (place.pos >= from && place.pos <= to)) return from + inText;
    return place.pos < from ? place.pos : place.pos + shift;
  };
  const result: Normalised = {
    from,
    to,
    insert: text,
    anchor: placeOf(anchor, newAnchor),
    head: placeOf(head, newHead),
    pending: null,
  };
  result.pending = pendingAfter(state, edits, head, result, elements, emptied, spacedStart, spacedEnd, tokens);
  return result;
}

// A selection of exactly a run, marks included, edits the run's text: deleting it leaves the
// run's format pending, typing over it types in the run.
function insideRunsSelectedWhole(state: EditorState, edit: NormaliseEdit): NormaliseEdit {
  let { from, to } = edit;
  for (let shrunk = true; shrunk && from < to;) {
    shrunk = false;
    for (const element of elementsAround(state, from, to)) {
      if (element.from === from && element.to === to && element.openTo < element.closeFrom) {
        ((from = element.openTo), (to = element.closeFrom), (shrunk = true));
        break;
      }
    }
  }
  return from === edit.from ? edit : { ...edit, from, to };
}

// Joinable runs: the same format, and for inline code the same backtick string.
function joinable(a: Element, b: Element): boolean {
  if (!(a.format in markKinds)) return false;
  return a.format === b.format && (a.format !== "code" || a.open === b.open);
}

// The pending marks an emptied run leaves at the caret, so typing goes on in its format.
function pendingAfter(
  state: EditorState,
  edits: readonly NormaliseEdit[],
  head: Place,
  result: Normalised,
  elements: readonly Element[],
  emptied: ReadonlySet<number>,
  spacedStart: ReadonlySet<number>,
  spacedEnd: ReadonlySet<number>,
  tokens: readonly Token[],
): Pending | null {
  void state;
  if (edits.length !== 1 || edits[0].insert.trim() !== "" || result.anchor !== result.head) return null;
  const edit = edits[0];
  const isInEdit = "edit" in head || (head.pos >= edit.from && head.pos <= edit.to);
  if (!isInEdit) return null;
  const markers: string[] = [];
  let span: PendingSpan | null = null;
  elements.forEach((element, el) => {
    const holds = emptied.has(el) && element.from <= edit.from && element.to >= edit.to;
    // An emptied colour span leaves its colours for what is typed next.
    if (element.format === "span" && holds) {
      const { color, background } = spanColors(element.close.replace(/^\]\{|\}$/g, ""));
      if (color || background) span = { ...(color ? { color } : {}), ...(background ? { "background.color": background } : {}) };
    }
    if (!(element.format in markKinds)) return;
    if ((holds || (spacedStart.has(el) && !emptied.has(el))) && !markers.includes(element.open)) markers.push(element.open);
  });
  const on: MarkFormat[] = [];
  let reopen: { from: number; to: number } | null = null;
  const headAt = tokens.findIndex((token) => token.kind === "caret" && token.isHead);
  // Closing marks right before the head, with only blank text before it on its piece.
  let textBefore = "";
  let i = headAt - 1;
  for (; i >= 0 && tokens[i].kind !== "mark"; i--) textBefore = ((tokens[i] as { text?: string }).text ?? "") + textBefore;
  if (headAt >= 0 && textBefore.trim() === "") {
    let closeLength = 0;
    for (; i >= 0; i--) {
      const token = tokens[i];
      if (token.kind !== "mark" || token.isOpen || !spacedEnd.has(token.el)) break;
      on.push(elements[token.el].format as MarkFormat);
      closeLength += elements[token.el].close.length;
    }
    if (on.length > 0) {
      const end = result.head - textBefore.length;
      reopen = { from: end - closeLength, to: end };
    }
  }
  if (markers.length === 0 && on.length === 0 && !span) return null;
  return pendingOf(result.head, { markers, on, reopen, span });
}
