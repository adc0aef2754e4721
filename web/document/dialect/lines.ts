// Line access to a document, the same for an editor text and a plain string.

/// One line: its offsets (without the line end) and its 1-based number.
export type LineOf = { from: number; to: number; text: string; number: number };

/// The document lines a block's comment is looked up in; a CodeMirror `Text` serves, or `lineSource` of a string.
export interface LineSource {
  readonly length: number;
  readonly lines: number;
  lineAt(pos: number): LineOf;
  line(n: number): LineOf;
  sliceString(from: number, to: number): string;
}

/// A line source over a plain text, with offsets into that text.
export function lineSource(text: string): LineSource {
  const starts = [0];
  for (let i = text.indexOf("\n"); i >= 0; i = text.indexOf("\n", i + 1)) starts.push(i + 1);
  const line = (n: number) => {
    const from = starts[n - 1];
    let to = n < starts.length ? starts[n] - 1 : text.length;
    if (to > from && text[to - 1] === "\r") to--;
    return { from, to, text: text.slice(from, to), number: n };
  };
  const lineAt = (pos: number) => {
    let low = 0;
    let high = starts.length - 1;
    while (low < high) {
      const mid = (low + high + 1) >> 1;
      if (starts[mid] <= pos) low = mid;
      else high = mid - 1;
    }
    return line(low + 1);
  };
  return { length: text.length, lines: starts.length, line, lineAt, sliceString: (from, to) => text.slice(from, to) };
}

/// A line source for a text, or the source itself.
export function linesOf(doc: string | LineSource): LineSource {
  return typeof doc === "string" ? lineSource(doc) : doc;
}
