// The sidebar's search in the text: every match of the words on the find engine, with a little of
// the visible line around it to show.
import type { EditorState } from "@codemirror/state";
import { matchAll } from "../find/search";
import { positionAt, visibleLines } from "../find/visible";

/// One place a search found, with the visible line's text before and after it.
export type TextMatch = { from: number; to: number; before: string; match: string; after: string };

// Little text before a match, so that the match itself shows in a narrow sidebar.
const lead = 12;
const trail = 40;

/// The matches of a query in the text (case as the find bar takes it), at most `limit`.
export function textMatches(state: EditorState, query: string, limit = 200): TextMatch[] {
  const text = query.trim();
  if (text === "") return [];
  return matchAll(state, { text, isCase: false, isWord: false })
    .slice(0, limit)
    .map(({ from, to }) => {
      const number = state.doc.lineAt(from).number;
      const [line] = visibleLines(state, number, number);
      // The match's place in the visible text: the first character at or after each end.
      const indexOf = (pos: number) => {
        let i = 0;
        while (i < line.text.length && positionAt(line, i) < pos) i++;
        return i;
      };
      const start = indexOf(from);
      const end = indexOf(to);
      return {
        from,
        to,
        before: (start > lead ? "…" : "") + line.text.slice(Math.max(0, start - lead), start).trimStart(),
        match: line.text.slice(start, end),
        after: line.text.slice(end, end + trail),
      };
    });
}
