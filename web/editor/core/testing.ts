// A stand-in for the editor view in Node tests: a state that dispatch moves on.
import { EditorState, type TransactionSpec, type Transaction } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { ensureSyntaxTree, syntaxTree } from "@codemirror/language";
import { TreeCursor, type SyntaxNode } from "@lezer/common";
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

/// Every step through a syntax tree, by cursor or by node, once `countTreeSteps` ran.
export const steps = { count: 0 };
function counted(prototype: object) {
  for (const [name, property] of Object.entries(Object.getOwnPropertyDescriptors(prototype))) {
    if (name === "constructor") continue;
    if (typeof property.value === "function") {
      const own = property.value as (...args: unknown[]) => unknown;
      Object.defineProperty(prototype, name, {
        ...property,
        value(this: unknown, ...args: unknown[]) {
          steps.count++;
          return own.apply(this, args);
        },
      });
    } else if (property.get) {
      const own = property.get;
      Object.defineProperty(prototype, name, {
        ...property,
        get(this: unknown) {
          steps.count++;
          return own.call(this);
        },
      });
    }
  }
}

let isCounting = false;
/// Counts the steps of every tree cursor and node from now on.
export function countTreeSteps(): void {
  if (isCounting) return;
  isCounting = true;
  const top = syntaxTree(createState("# A\n\nText *b*", { view: "text" })).topNode;
  counted(TreeCursor.prototype);
  counted(Object.getPrototypeOf(top));
  counted(Object.getPrototypeOf(top.resolveInner(7, 1) as SyntaxNode));
}
