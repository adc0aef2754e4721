/// Escapes text for RTF: backslash and braces escaped, a tab as `\tab`, other control characters
/// dropped, ASCII as it is, and every other character as `\u` with its signed 16-bit code and "?"
/// (characters beyond the basic plane as their two surrogates).
export function escapeRtf(text: string): string {
  let out = "";
  for (let at = 0; at < text.length; at++) {
    const code = text.charCodeAt(at);
    if (code === 0x5c || code === 0x7b || code === 0x7d) out += "\\" + text[at];
    else if (code === 0x09) out += "\\tab ";
    else if (code < 0x20 || code === 0x7f) continue;
    else if (code < 0x80) out += text[at];
    else out += `\\u${code > 0x7fff ? code - 0x10000 : code}?`;
  }
  return out;
}

/// Whether a kept group is one whole RTF group opening with the control word: its braces
/// balanced and closed only at its end, so that it can stand in a file as it is.
export function isWholeGroup(group: string, word: string): boolean {
  if (!group.startsWith(`{\\${word}`) || /[a-z]/i.test(group.charAt(word.length + 2))) return false;
  let depth = 0;
  for (let at = 0; at < group.length; at++) {
    const ch = group[at];
    if (ch === "\\") at++;
    else if (ch === "{") depth++;
    else if (ch === "}" && --depth === 0) return at === group.length - 1;
  }
  return false;
}

/// Twips of points.
export const twips = (points: number) => Math.round(points * 20);
