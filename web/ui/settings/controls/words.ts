// Texts of the kit's words: a part between two "*" is set apart.

/// A text split at "*": its parts, the odd ones set apart.
export function marked(text: string): { text: string; isApart: boolean }[] {
  return text
    .split("*")
    .map((part, i) => ({ text: part, isApart: i % 2 === 1 }))
    .filter((part) => part.text !== "");
}
