// Groups cut whole out of RTF text, for the readers that need one group and not the document.

/// Where the data of a `\binN` control word at a backslash ends, or -1 for any other control.
function binaryEnd(text: string, at: number): number {
  const binary = /^bin(-?\d+) ?/.exec(text.slice(at + 1, at + 20));
  return binary ? Math.min(text.length, at + 1 + binary[0].length + Math.max(0, Number(binary[1]))) : -1;
}

/// The group that opens with a control word ("{\info"), braces balanced; null when there is none.
/// Escaped braces and backslashes and the bytes of binary data are not counted.
export function groupOf(text: string, word: string): string | null {
  const opening = new RegExp(`\\{\\s*\\\\${word}(?![a-zA-Z])`);
  const found = opening.exec(text);
  if (!found) return null;
  let depth = 0;
  for (let at = found.index; at < text.length; at++) {
    const character = text[at];
    if (character === "\\") {
      const end = binaryEnd(text, at);
      at = end < 0 ? at + 1 : end - 1;
    } else if (character === "{") depth++;
    else if (character === "}" && --depth === 0) return text.slice(found.index, at + 1);
  }
  return null;
}

/// The text without its `\binN` controls and their data.
export function withoutBinaryData(text: string): string {
  let out = "";
  let from = 0;
  for (let at = text.indexOf("\\"); at >= 0; at = text.indexOf("\\", at)) {
    const end = binaryEnd(text, at);
    if (end < 0) {
      at += 2;
      continue;
    }
    out += text.slice(from, at);
    at = from = end;
  }
  return out + text.slice(from);
}
