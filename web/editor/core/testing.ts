// A stand-in for the editor view in Node tests: a state that dispatch moves on.
import { EditorState, type TransactionSpec, type Transaction } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { ensureSyntaxTree } from "@codemirror/language";
import { createState, type StateOptions } from "./setup";

/// The state with its whole syntax tree. A state keeps the tree its own creation parsed within
/// a time budget, which a busy machine can cut short; only the next state sees a finished parse.
export function parsedToEnd(state: EditorState): EditorState {
  ensureSyntaxTree(state, state.doc.length, Infinity);
  return state.update({}).state;
}

/// A bare view over a state made from a text, parsed to the end.
export function bareView(text: string, options: StateOptions = { view: "text" }): EditorView {
  let state: EditorState = parsedToEnd(createState(text, options));
  const view = {
    get state() {
      return state;
    },
    dispatch(...specs: (TransactionSpec | Transaction)[]) {
      const [first] = specs;
      state = (first instanceof Object && "startState" in first ? (first as Transaction) : state.update(...(specs as TransactionSpec[])))
        .state;
      state = parsedToEnd(state);
    },
    focus() {},
    setState(next: EditorState) {
      state = next;
    },
  };
  return view as unknown as EditorView;
}

/// The change that replaces the first occurrence of a text in a state's document.
export function replacing(state: EditorState, find: string, replace: string): TransactionSpec {
  const at = state.doc.toString().indexOf(find);
  if (at < 0) throw new Error(`no ${JSON.stringify(find)} in the document`);
  return { changes: { from: at, to: at + find.length, insert: replace } };
}
