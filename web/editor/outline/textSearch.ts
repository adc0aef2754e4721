// The sidebar's search in the text: every match of the words on the find engine, with a little of
// the line around it to show.
import type { EditorState } from "@codemirror/state";
import { matchAll } from "../find/search";

/// One place a search found, with the visible line's text before and after it.
export type TextMatch = { from: number; to: number; before: string; match: string; after: string };

const around = 32;

/// The matches of a query in the text (case and accents as the find bar takes them), at most `limit`.
export function textMatches(state: EditorState, query: string, limit = 200): TextMatch[] {
  const text = query.trim();
  if (text === "") return [];
  return matchAll(state, { text, isCase: false, isWord: false })
    .slice(0, limit)
    .map(({ from, to }) => {
      const line = state.doc.lineAt(from);
      const end = Math.min(to, line.to);
      const before = line.text.slice(Math.max(0, from - line.from - around), from - line.from);
      return {
        from,
        to,
        before: (from - line.from > around ? "…" : "") + before.trimStart(),
        match: state.sliceDoc(from, end),
        after: line.text.slice(end - line.from, end - line.from + around),
      };
    });
}
