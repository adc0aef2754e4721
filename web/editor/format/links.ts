// Link and unlink: a caret inside a link gives its text back; otherwise the selection becomes a link's text.
import { syntaxTree } from "@codemirror/language";
import { EditorSelection, type EditorState, type SelectionRange } from "@codemirror/state";
import type { Command } from "@codemirror/view";
import type { SyntaxNode } from "@lezer/common";
import { userEvents } from "../core/tags";

/// The innermost link holding a position strictly inside, or null.
export function linkAt(state: EditorState, pos: number): SyntaxNode | null {
  for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(pos, 1); node; node = node.parent) {
    if (node.name === "Link") return node.from < pos && pos < node.to ? node : null;
  }
  return null;
}

// The text of a link: between its opening bracket and the closing one.
function linkText(state: EditorState, link: SyntaxNode): { from: number; to: number } | null {
  const marks = link.getChildren("LinkMark");
  const open = marks[0];
  const close = marks.find((mark) => mark.from > link.from && state.sliceDoc(mark.from, mark.to) === "]");
  return open && close && state.sliceDoc(open.from, open.to) === "[" ? { from: open.to, to: close.from } : null;
}

// The links that overlap a range, with their texts.
function linksIn(state: EditorState, from: number, to: number): { from: number; to: number; text: { from: number; to: number } }[] {
  const found: { from: number; to: number; text: { from: number; to: number } }[] = [];
  syntaxTree(state).iterate({
    from,
    to,
    enter: (ref) => {
      if (ref.name !== "Link" || ref.from >= to || ref.to <= from) return;
      const text = linkText(state, ref.node);
      if (text) found.push({ from: ref.from, to: ref.to, text });
      return false;
    },
  });
  return found;
}

/// Links the selected text, or unlinks the link around a caret.
export const toggleLink: Command = (view) => {
  const { state } = view;
  const changes: { from: number; to: number; insert: string }[] = [];
  const places: ((map: (pos: number, assoc: number) => number) => SelectionRange)[] = [];
  for (const range of state.selection.ranges) {
    const link = range.empty ? linkAt(state, range.head) : null;
    const text = link ? linkText(state, link) : null;
    if (link && text) {
      changes.push({ from: link.from, to: link.to, insert: state.sliceDoc(text.from, text.to) });
      const offset = Math.min(Math.max(range.head, text.from), text.to) - text.from;
      places.push((map) => EditorSelection.cursor(map(link.from, -1) + offset));
      continue;
    }
    // A selection reaching into links gives their texts back: a link is never nested in a link.
    const inside = range.empty ? [] : linksIn(state, range.from, range.to);
    if (inside.length > 0) {
      for (const each of inside) changes.push({ from: each.from, to: each.to, insert: state.sliceDoc(each.text.from, each.text.to) });
      // Each end keeps its character of the link's text.
      const keep = (pos: number) => {
        const link = inside.find((each) => each.from < pos && pos < each.to);
        if (!link) return pos;
        const offset = Math.min(Math.max(pos, link.text.from), link.text.to) - link.text.from;
        return { link: link.from, offset };
      };
      const ends = [keep(range.anchor), keep(range.head)];
      places.push((map) => {
        const [anchor, head] = ends.map((end, i) =>
          typeof end === "number"
            ? map(end, i === 0 ? (range.anchor < range.head ? 1 : -1) : range.anchor < range.head ? -1 : 1)
            : map(end.link, 1) + end.offset,
        );
        return EditorSelection.range(anchor, head);
      });
      continue;
    }
    changes.push({ from: range.from, to: range.from, insert: "[" }, { from: range.to, to: range.to, insert: "]()" });
    places.push((map) => EditorSelection.cursor(range.empty ? map(range.from, -1) + 1 : map(range.to, 1) - 1));
  }
  const set = state.changes(changes);
  view.dispatch({
    changes: set,
    selection: EditorSelection.create(
      places.map((place) => place((pos, assoc) => set.mapPos(pos, assoc))),
      state.selection.mainIndex,
    ),
    userEvent: userEvents.formatLink,
    scrollIntoView: true,
  });
  return true;
};
