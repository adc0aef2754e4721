// The named format commands the toolbar, menus and format panel run through the editor store.
import type { EditorView } from "@codemirror/view";

/// A format command: acts on the view with its argument and reports whether it did.
export type FormatCommand = (view: EditorView, argument?: unknown) => boolean;

/// The names the format commands are run by.
export const formatNames = Object.freeze([
  "heading",
  "bold",
  "italic",
  "strikethrough",
  "underline",
  "color",
  "background",
  "highlight",
  "code",
  "link",
  "bullet",
  "ordered",
  "task",
  "table",
] as const);

/// One of the format command names.
export type FormatName = (typeof formatNames)[number];

const commands = new Map<string, FormatCommand>();

/// Makes a format command available under its name (the inline and structure commands register here).
export function provideFormat(name: FormatName, command: FormatCommand): void {
  commands.set(name, command);
}

/// Runs a named format command when it exists, then gives the editor the focus; an unknown name only focuses.
export function runFormat(view: EditorView, name: string, argument?: unknown): boolean {
  const command = commands.get(name);
  const isDone = command ? command(view, argument) : false;
  view.focus();
  return isDone;
}

/// Runs a named format command without moving the focus, for key bindings.
export function applyFormat(view: EditorView, name: FormatName, argument?: unknown): boolean {
  const command = commands.get(name);
  return command ? command(view, argument) : false;
}
