// The key bindings every view shares, and each view's own keymap.
import {
  defaultKeymap,
  deleteCharBackward,
  historyKeymap,
  indentLess,
  indentMore,
  insertNewline,
  insertNewlineAndIndent,
  redo,
  undo,
} from "@codemirror/commands";
import { Prec, type Extension } from "@codemirror/state";
import { keymap, type Command, type KeyBinding } from "@codemirror/view";
import { formattedBackspace, formattedDelete } from "../blocks/backspace";
import { formattedEnter, formattedShiftEnter, markdownEnter } from "../blocks/enter";
import { formattedShiftTab, formattedTab } from "../blocks/tab";

// Moving and copying lines, and extra carets, have no place in a word processor.
const unbound = new Set([
  "Alt-ArrowUp",
  "Alt-ArrowDown",
  "Shift-Alt-ArrowUp",
  "Shift-Alt-ArrowDown",
  "Mod-Alt-ArrowUp",
  "Mod-Alt-ArrowDown",
]);

const taken: Command = () => true;

// The component's own Enter removes the spaces after the caret and before it on a blank start
// of line, so Enter and Backspace would not give the text back; a plain line break keeps them.
const keepingText = (binding: KeyBinding): KeyBinding =>
  binding.run === insertNewlineAndIndent ? { ...binding, run: insertNewline, shift: insertNewline } : binding;

/// The component's standard bindings without line moves, line copies and extra carets, and with
/// an Enter that only breaks the line.
export const editorDefaultKeymap: readonly KeyBinding[] = defaultKeymap
  .filter((binding) => !binding.key || !unbound.has(binding.key))
  .map(keepingText);

/// The history bindings with undo and redo taken but doing nothing: the shortcut keymap undoes.
export const editorHistoryKeymap: readonly KeyBinding[] = historyKeymap.map((binding) =>
  binding.run === undo || binding.run === redo ? { ...binding, run: taken } : binding,
);

/// Tries the handlers in order; the first that acts ends the search.
export function chain(...handlers: readonly Command[]): Command {
  return (view) => handlers.some((handler) => handler(view));
}

/// The Markdown view's own keys: Backspace, Tab and Shift-Tab are always taken, so the focus never leaves.
export const markdownViewKeymap: readonly KeyBinding[] = [
  { key: "Backspace", run: chain(deleteCharBackward, taken) },
  { key: "Enter", run: chain(...markdownEnter) },
  { key: "Tab", run: chain(indentMore, taken), preventDefault: true },
  { key: "Shift-Tab", run: chain(indentLess, taken), preventDefault: true },
];

/// The formatted view's own keys: the block rules for Backspace, Delete, Enter, Shift-Enter, Tab and
/// Shift-Tab in their fixed order; a rule that does not apply steps aside.
export const formattedViewKeymap: readonly KeyBinding[] = [
  { key: "Enter", run: chain(...formattedEnter) },
  { key: "Shift-Enter", run: chain(...formattedShiftEnter) },
  { key: "Backspace", run: chain(...formattedBackspace) },
  { key: "Delete", run: chain(...formattedDelete) },
  { key: "Tab", run: formattedTab, shift: formattedShiftTab, preventDefault: true },
];

/// A view's keymap at the highest precedence.
export function viewKeymap(isMarkdown: boolean): Extension {
  return Prec.highest(keymap.of(isMarkdown ? markdownViewKeymap : formattedViewKeymap));
}

/// The default and history bindings, at the default precedence.
export function baseKeymap(): Extension {
  return keymap.of([...editorDefaultKeymap, ...editorHistoryKeymap]);
}
