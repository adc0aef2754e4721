// States for table tests: a text parsed to its end, with "‸" marking the caret.
import { ensureSyntaxTree } from "@codemirror/language";
import { EditorSelection, EditorState, type Extension, type TransactionSpec } from "@codemirror/state";
import { dialectLanguage } from "../../document";

/// The caret mark of test texts.
export const caretMark = "‸";

/// A parsed state of a text; "‸" places the caret.
export function tableState(marked: string, extensions: Extension = []): EditorState {
  const at = marked.indexOf(caretMark);
  const doc = marked.replace(caretMark, "");
  const state = EditorState.create({
    doc,
    selection: EditorSelection.cursor(Math.max(0, at)),
    extensions: [dialectLanguage(), extensions],
  });
  // A state keeps the tree its creation parsed within a time budget, which a busy machine cuts
  // short: only the next state holds the finished parse.
  ensureSyntaxTree(state, doc.length, Infinity);
  return state.update({}).state;
}

/// The text after a transaction, the caret marked when it is one.
export function applied(state: EditorState, spec: TransactionSpec | null): string {
  if (!spec) return "(refused)";
  const next = state.update(spec).state;
  const main = next.selection.main;
  const text = next.doc.toString();
  return spec.selection && main.empty ? text.slice(0, main.head) + caretMark + text.slice(main.head) : text;
}
