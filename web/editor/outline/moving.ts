// Moving a run of whole blocks to another block boundary, keeping one blank line between blocks.
import { ChangeSet, type EditorState, type Text } from "@codemirror/state";

// The end of the last non-blank line at or before a position's line, or 0.
function contentEndBefore(doc: Text, pos: number): number {
  for (let n = doc.lineAt(pos).number - 1; n >= 1; n--) {
    const line = doc.line(n);
    if (line.text.trim() !== "") return line.to;
  }
  return 0;
}

/// The changes that move the blocks `from`..`end` (whole lines, the blank lines after them
/// included) to `to`, a block start outside them or the document's end, and where the blocks start
/// after it; null when `to` lies within them.
export function moveBlocks(
  state: EditorState,
  { from, end }: { from: number; end: number },
  to: number,
): { changes: ChangeSet; placed: number } | null {
  const doc = state.doc;
  if (to >= from && to <= end) return null;
  const piece = doc.sliceString(from, end).replace(/\s+$/, "");
  const changes: { from: number; to: number; insert?: string }[] = [];
  // The last blocks of the document take the separator before them along.
  if (end === doc.length && from > 0) changes.push({ from: contentEndBefore(doc, from), to: end });
  else changes.push({ from, to: end });
  const isAtEnd = to === doc.length;
  changes.push({ from: to, to, insert: isAtEnd ? `\n\n${piece}` : `${piece}\n\n` });
  const set = ChangeSet.of(changes, doc.length);
  return { changes: set, placed: set.mapPos(to, -1) + (isAtEnd ? 2 : 0) };
}
