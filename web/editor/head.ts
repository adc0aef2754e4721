// The document head (frontmatter and settings line) and the guard that keeps ordinary edits out of it.
import { EditorSelection, EditorState, type Extension, type Text, type ChangeSpec } from "@codemirror/state";
import { findSettingsLine, settingsLineStart } from "../document";
import { commentsShown, markdownView } from "./facets";
import { isEvent, rebuilt } from "./tags";
import { namedFilter } from "./filters";

/// Where the head stands: `from` (H1), `end` (its last line's end), `after` (H2) and its last line number.
export type Head = { from: number; end: number; after: number; lastLine: number };

/// The settings line of a document text, searched by the document's one finder.
export function settingsLineOf(doc: Text): { first: number; last: number; text: string } | null {
  return findSettingsLine((n) => doc.line(n).text, doc.lines);
}

/// The head of a document in a view; null when it has neither frontmatter (formatted view) nor settings line.
export function headOf(doc: Text, isMarkdown: boolean): Head | null {
  const settings = settingsLineOf(doc);
  const start = settingsLineStart((n) => doc.line(n).text, doc.lines);
  const frontmatterEnd = !isMarkdown && start > 1 ? start - 1 : 0;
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

/// Keeps changes out of the head, and the selection after it.
export function documentHead(): Extension {
  return namedFilter("documentHead", (tr) => {
    const start = tr.startState;
    if (isGuardOff(start)) return tr;
    const isMarkdown = start.facet(markdownView);
    const head = headOf(start.doc, isMarkdown);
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
    const newHead = headOf(doc, isMarkdown);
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
}
