// Matching a query in one line of visible text: case folding that keeps indexes aligned, and
// whole words by the query's own word characters.

/// The find query the find bar gives.
export type FindQuery = { text: string; isCase: boolean; isWord: boolean };

const wordChar = /[\p{L}\p{N}_]/u;

/// Whether a character is a word character in any script (a letter, a digit or "_").
export function isWordChar(ch: string | undefined): boolean {
  return ch !== undefined && ch !== "" && wordChar.test(ch);
}

/// Lower-cases a text without changing its length: a character whose lower-case form has
/// another length stays as it is.
export function foldCase(text: string): string {
  const lower = text.toLowerCase();
  if (lower.length === text.length) return lower;
  let out = "";
  for (const ch of text) {
    const folded = ch.toLowerCase();
    out += folded.length === ch.length ? folded : ch;
  }
  return out;
}

/// The occurrences of a query in a text as [start, end) index pairs, left to right, without overlap.
export function matchText(text: string, query: FindQuery): [number, number][] {
  if (query.text === "") return [];
  const hay = query.isCase ? text : foldCase(text);
  const needle = query.isCase ? query.text : foldCase(query.text);
  const startsWord = query.isWord && isWordChar(needle[0]);
  const endsWord = query.isWord && isWordChar(needle[needle.length - 1]);
  const out: [number, number][] = [];
  let at = hay.indexOf(needle);
  while (at >= 0) {
    const end = at + needle.length;
    const refused = (startsWord && isWordChar(hay[at - 1])) || (endsWord && isWordChar(hay[end]));
    if (refused) {
      at = hay.indexOf(needle, at + 1);
      continue;
    }
    out.push([at, end]);
    at = hay.indexOf(needle, end);
  }
  return out;
}
