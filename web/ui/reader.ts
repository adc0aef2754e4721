// A plain text as the document reader shows it: paragraphs with their web addresses as links.

/// A piece of a paragraph: plain text, or a web address.
export type ReaderPiece = { text: string } | { url: string };

// An address ends before blanks and brackets; punctuation that closes a sentence stays outside.
const address = /https:\/\/[^\s<>()[\]{}"]+/g;
const trailing = /[.,;:!?'’”]+$/;

/// The paragraphs of a plain text (split at blank lines), each in pieces.
export function readerParagraphs(plain: string): ReaderPiece[][] {
  return plain
    .split(/\n\s*\n/)
    .map((paragraph) => paragraph.trim())
    .filter((paragraph) => paragraph !== "")
    .map((paragraph) => {
      const pieces: ReaderPiece[] = [];
      let at = 0;
      for (const match of paragraph.matchAll(address)) {
        const url = match[0].replace(trailing, "");
        if (match.index > at) pieces.push({ text: paragraph.slice(at, match.index) });
        pieces.push({ url });
        at = match.index + url.length;
      }
      if (at < paragraph.length) pieces.push({ text: paragraph.slice(at) });
      return pieces;
    });
}
