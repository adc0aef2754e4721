// Escaping of imported text, so that it reads back as the same text and never as markup.

// U+E001 stands for a "|" of a table cell, written as "\|" after this escaping.
const punctuation = /\\(?=[!-/:-@[-`{-~\uE001])/g;

/// Text of an imported document with every character that the dialect would read as markup
/// preceded by a backslash.
export function escapeText(text: string): string {
  return (
    text
      .replace(punctuation, "\\\\")
      .replace(/[*`]/g, "\\$&")
      // A single "~" is subscript and "~~" strikethrough: each tilde is escaped.
      .replace(/~/g, "\\~")
      .replace(/\^/g, "\\^")
      .replace(/(?<![\p{L}\p{N}])_|_(?![\p{L}\p{N}])/gu, "\\_")
      .replace(/\[([^\]]*)\](?=[([:{])/g, "\\[$1\\]")
      .replace(/<(?=[A-Za-z/!?])/g, "\\<")
      // Entities, emoji names and placeholders would read back as other text.
      .replace(/&(?=#?[A-Za-z0-9]+;)/g, "\\&")
      .replace(/:(?=[A-Za-z0-9_+-]+:)/g, "\\:")
      .replace(/\{\{/g, "\\{\\{")
      .replace(/^([ \t]*)([-+])(?= )/gm, "$1\\$2")
      .replace(/^([ \t]*)(#{1,6})(?= |$)/gm, "$1\\$2")
      .replace(/^([ \t]*)>/gm, "$1\\>")
      .replace(/^([ \t]*\d+)([.)])(?= )/gm, "$1\\$2")
      .replace(/^([ \t]*)(=+|-+)[ \t]*$/gm, "$1\\$2")
  );
}
