// Hidden HTML comments survive deletions around them: they are put back after the block where
// the deletion ended.
import { syntaxTree } from "@codemirror/language";
import type { EditorState, Extension, Transaction } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";
import { blockSettingsOf } from "../../document";
import { commentsShown, markdownView } from "../core/facets";
import { settingsLineIn } from "./head";
import { isEvent, rebuilt } from "../core/tags";
import { namedFilter } from "../core/filters";

/// Whether a top-level comment block is hidden: neither the settings line nor the settings comment of the next block.
export function isHiddenComment(state: EditorState, node: SyntaxNode): boolean {
  if (node.name !== "CommentBlock") return false;
  const doc = state.doc;
  const settings = settingsLineIn(state);
  if (settings && doc.lineAt(node.from).number === settings.first) return false;
  const next = node.nextSibling;
  if (next && doc.lineAt(next.from).number === doc.lineAt(node.to).number + 1) {
    if (blockSettingsOf(next, doc) !== null) return false;
  }
  return true;
}

/// Whether the keeper leaves a transaction alone. Cut text takes its comments to the clipboard with it,
/// so putting them back as well would double them when the text is pasted.
function isPassed(tr: Transaction): boolean {
  return !tr.docChanged || isEvent(tr, "undo", "redo", "format.document", "move", "delete.backward.own", "delete.cut");
}

/// Puts hidden comments that a deletion swallowed back after the block where it ended.
export function hiddenCommentKeeper(): Extension {
  return namedFilter("hiddenCommentKeeper", (tr) => {
    const start = tr.startState;
    if ((start.facet(markdownView) && start.facet(commentsShown)) || isPassed(tr)) return tr;
    const kept: { text: string; at: number; endA: number }[] = [];
    const top = syntaxTree(start).topNode;
    tr.changes.iterChanges((fromA, toA, _fromB, toB) => {
      if (toA === fromA) return;
      for (let node = top.childAfter(fromA); node; node = node.nextSibling) {
        if (node.from >= toA) break;
        const from = start.doc.lineAt(node.from).from;
        const to = start.doc.lineAt(node.to).to;
        if (from >= fromA && to <= toA && isHiddenComment(start, node)) {
          kept.push({ text: start.doc.sliceString(from, to), at: toB, endA: toA });
        }
      }
    });
    if (kept.length === 0) return tr;
    const last = kept.reduce((a, b) => (b.at >= a.at ? b : a));
    // The block that held the end of the deletion, found in the start tree and mapped.
    let at = tr.newDoc.lineAt(last.at).to;
    const block = top.childAfter(Math.max(0, last.endA - 1));
    if (block && block.from <= last.endA && last.endA <= block.to && block.name !== "CommentBlock") {
      at = tr.newDoc.lineAt(Math.max(last.at, tr.changes.mapPos(start.doc.lineAt(block.to).to, 1))).to;
    }
    return [rebuilt(tr, {}), { changes: { from: at, insert: kept.map((c) => "\n\n" + c.text).join("") }, sequential: true }];
  });
}
