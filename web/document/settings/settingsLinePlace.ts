// Where a written settings line goes in a document text. Every caller finds
// the line the same way, over the whole text, so none of them can miss an
// existing line and add a second one.
import type { TextChange } from "./frontmatter";
import { linesOf, type LineOf, type LineSource } from "../dialect/lines";
import { findSettingsLine, settingsLineStart, type SettingsLineAt } from "./settingsLine";

/// The settings line of a whole document with its offsets (`from` starts its first line, `to` ends its last), or null.
export function findSettingsLineIn(text: string | LineSource): (SettingsLineAt & { from: number; to: number }) | null {
  const doc = linesOf(text);
  const found = findSettingsLine((n) => doc.line(n).text, doc.lines);
  return found && { ...found, from: doc.line(found.first).from, to: doc.line(found.last).to };
}

const isBlank = (line: LineOf | undefined) => line !== undefined && line.text.trim() === "";

/// The one change that writes a settings line text into a document (null removes the line), or null for none.
export function settingsLineChange(text: string | LineSource, lineText: string | null): TextChange | null {
  const doc = linesOf(text);
  const line = (n: number): LineOf | undefined => (n >= 1 && n <= doc.lines ? doc.line(n) : undefined);
  const eol = doc.lines > 1 && doc.sliceString(doc.line(1).to, doc.line(1).to + 2) === "\r\n" ? "\r\n" : "\n";
  const found = findSettingsLine((n) => doc.line(n).text, doc.lines);
  if (found) {
    const first = doc.line(found.first);
    const last = doc.line(found.last);
    const after = line(found.last + 1);
    if (lineText !== null) {
      if (lineText === found.text) return null;
      // A blank line keeps the comment apart from the text that follows.
      const gap = after !== undefined && !isBlank(after) ? eol : "";
      return { from: first.from, to: last.to, insert: lineText + gap };
    }
    if (!after) return { from: found.first === 1 ? 0 : doc.line(found.first - 1).to, to: doc.length, insert: "" };
    // One blank line after the comment goes with it.
    const to = isBlank(after) ? (line(found.last + 2)?.from ?? doc.length) : after.from;
    return { from: first.from, to, insert: "" };
  }
  if (lineText === null) return null;
  const start = settingsLineStart((n) => doc.line(n).text, doc.lines);
  if (start > doc.lines) {
    return { from: doc.length, insert: (doc.line(doc.lines).text === "" ? "" : eol) + lineText };
  }
  const at = doc.line(start);
  return { from: at.from, insert: lineText + eol + (isBlank(at) ? "" : eol) };
}
