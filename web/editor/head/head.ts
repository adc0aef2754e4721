// The document head (frontmatter and settings line) and the guard that keeps ordinary edits out of it.
import { EditorSelection, EditorState, StateField, type ChangeSet, type Extension, type Text, type ChangeSpec } from "@codemirror/state";
import { findSettingsLine, isFrontmatterClosing, isFrontmatterOpening } from "../../document";
import { commentsShown, markdownView } from "../core/facets";
import { isEvent, rebuilt } from "../core/tags";
import { namedFilter } from "../core/filters";

/// Where the head stands: `from` (H1), `end` (its last line's end), `after` (H2) and its last line number.
export type Head = { from: number; end: number; after: number; lastLine: number };

/// Where the frontmatter stands: whether lines 1 and 2 open one, and its closing line (0 when it never closes).
export type HeadScan = { isOpened: boolean; close: number };

function closingLine(doc: Text, from: number, to: number): number {
  for (let n = Math.max(from, 3); n <= to; n++) if (isFrontmatterClosing(doc.line(n).text)) return n;
  return 0;
}

/// The frontmatter of a whole text, scanned to its closing line (to the end when it never closes).
export function scanHead(doc: Text): HeadScan {
  const isOpened = doc.lines >= 2 && isFrontmatterOpening(doc.line(1).text, doc.line(2).text);
  return { isOpened, close: isOpened ? closingLine(doc, 3, doc.lines) : 0 };
}

/// The scan after changes: an unclosed frontmatter can only be closed by a line the changes touch,
/// and a closed one only moves when they reach it, so the rest of the text is not read again.
export function nextHeadScan(scan: HeadScan, before: Text, changes: ChangeSet, doc: Text): HeadScan {
  let first = -1;
  changes.iterChangedRanges((fromA) => {
    if (first < 0) first = fromA;
  });
  if (first < 0) return scan;
  if (before.lines < 2 || first <= before.line(2).to) return scanHead(doc);
  if (!scan.isOpened) return scan;
  if (scan.close > 0) return first > before.line(scan.close).to ? scan : { isOpened: true, close: closingLine(doc, 3, doc.lines) };
  let close = 0;
  changes.iterChangedRanges((_fromA, _toA, fromB, toB) => {
    if (close === 0) close = closingLine(doc, doc.lineAt(fromB).number, doc.lineAt(toB).number);
  });
  return close === 0 ? scan : { isOpened: true, close };
}

const headScanField = StateField.define<HeadScan>({
  create: (state) => scanHead(state.doc),
  update: (scan, tr) => (tr.docChanged ? nextHeadScan(scan, tr.startState.doc, tr.changes, tr.newDoc) : scan),
});

/// The head scan of a state: kept by the head guard where it is installed, else made afresh.
export function headScanOf(state: EditorState): HeadScan {
  return state.field(headScanField, false) ?? scanHead(state.doc);
}

/// The settings line of a document text, given where its frontmatter stands (scanned when not given).
export function settingsLineOf(doc: Text, scan: HeadScan = scanHead(doc)): { first: number; last: number; text: string } | null {
  const start = scan.close > 0 ? scan.close + 1 : 1;
  // The one finder reads from the line after the frontmatter, which holds none of its own.
  if (start > doc.lines || !doc.line(start).text.startsWith("<!--")) return null;
  const found = findSettingsLine((n) => doc.line(n + start - 1).text, doc.lines - start + 1);
  return found && { first: found.first + start - 1, last: found.last + start - 1, text: found.text };
}

/// The settings line of a state.
export function settingsLineIn(state: EditorState): { first: number; last: number; text: string } | null {
  return settingsLineOf(state.doc, headScanOf(state));
}

/// The head of a document in a view; null when it has neither frontmatter (formatted view) nor settings line.
export function headOf(doc: Text, isMarkdown: boolean, scan: HeadScan = scanHead(doc)): Head | null {
  const settings = settingsLineOf(doc, scan);
  const frontmatterEnd = !isMarkdown ? scan.close : 0;
  if (!settings && frontmatterEnd === 0) return null;
  const lastLine = settings ? settings.last : frontmatterEnd;
  const from = frontmatterEnd > 0 ? 0 : doc.line(settings ? settings.first : 1).from;
  const end = doc.line(lastLine).to;
  return { from, end, after: lastLine < doc.lines ? end + 1 : end, lastLine };
}

/// The first position the selection may reach: past the head and the blank lines that follow it.
export function firstEditable(doc: Text, head: Head, isMarkdown: boolean): number {
  const last = head.lastLine;
  let blankEnd = last;
  while (blankEnd < doc.lines && doc.line(blankEnd + 1).text.trim() === "") blankEnd++;
  let line: number;
  if (isMarkdown) line = Math.min(last + 2, blankEnd + 1);
  // Three blank lines or more keep their first as an empty paragraph.
  else line = blankEnd >= last + 3 ? last + 2 : blankEnd + 1;
  return line <= doc.lines ? doc.line(line).from : doc.length;
}

const isGuardOff = (state: EditorState) => state.facet(markdownView) && state.facet(commentsShown);

const headGuard = namedFilter("documentHead", (tr) => {
  const start = tr.startState;
  if (isGuardOff(start)) return tr;
  const isMarkdown = start.facet(markdownView);
  const scan = headScanOf(start);
  const head = headOf(start.doc, isMarkdown, scan);
  let changes = tr.changes;
  let selection = tr.selection;
  let isRewritten = false;
  if (head && tr.docChanged && !isEvent(tr, "format.document", "undo", "redo")) {
    const kept: ChangeSpec[] = [];
    const isLastLine = head.after === head.end;
    let touched = false;
    tr.changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
      const isOutside =
        toA < head.from ||
        (toA === head.from && fromA < head.from && inserted.length === 0) ||
        fromA > head.after ||
        (fromA === head.after && !isLastLine);
      if (isOutside) {
        kept.push({ from: fromA, to: toA, insert: inserted });
        return;
      }
      touched = true;
      if (fromA < head.from) kept.push({ from: fromA, to: head.from });
      const from = Math.max(fromA, head.after);
      const to = Math.max(toA, from);
      const insert = isLastLine && inserted.length > 0 ? "\n" + inserted.toString() : inserted;
      if (to > from || insert.length > 0) kept.push({ from, to, insert });
    });
    if (touched) {
      isRewritten = true;
      changes = start.changes(kept);
      if (tr.selection && tr.selection.ranges.length === 1 && tr.selection.main.empty) {
        let caret = -1;
        changes.iterChangedRanges((_fromA, _toA, _fromB, toB) => (caret = toB));
        selection = EditorSelection.single(caret < 0 ? start.selection.main.head : caret);
      } else {
        selection = start.selection.map(changes);
      }
    }
  }
  if (!tr.docChanged && !tr.selection && !isRewritten) return tr;
  const doc = isRewritten ? changes.apply(start.doc) : tr.newDoc;
  const newHead = headOf(doc, isMarkdown, nextHeadScan(scan, start.doc, isRewritten ? changes : tr.changes, doc));
  const chosen = selection ?? (isRewritten ? start.selection.map(changes) : tr.newSelection);
  const floor = newHead ? firstEditable(doc, newHead, isMarkdown) : 0;
  const isBelow = chosen.ranges.some((range) => range.from < floor);
  if (isBelow) {
    selection = EditorSelection.create(
      chosen.ranges.map((r) => EditorSelection.range(Math.max(r.anchor, floor), Math.max(r.head, floor))),
      chosen.mainIndex,
    );
  }
  if (!isRewritten && !isBelow) return tr;
  return rebuilt(tr, { changes: isRewritten ? changes : undefined, selection: selection ?? undefined });
});

/// Keeps changes out of the head, and the selection after it.
export function documentHead(): Extension {
  return [headScanField, headGuard];
}
