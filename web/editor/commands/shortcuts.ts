// The shortcut keymap: the user's combinations for the editor's actions, rebuilt when they change.
import { redo, undo } from "@codemirror/commands";
import { Prec, type Extension } from "@codemirror/state";
import { keymap, type Command, type KeyBinding } from "@codemirror/view";
import { applyFormat, type FormatName } from "./formats";

/// What the shortcut keymap calls outside the editor.
export interface ShortcutCallbacks {
  onToggleMarkdown(): void;
  onToggleCentered(): void;
  isCodeEnabled(): boolean;
  isUnderlineEnabled(): boolean;
}

/// The shortcut options: the combination of an action id ("Mod+Shift+X", or null for none) and the callbacks.
export interface ShortcutOptions extends ShortcutCallbacks {
  combinationOf(id: string): string | null;
}

/// The factory combinations of the actions the editor binds.
export const factoryShortcuts: Readonly<Record<string, string | null>> = Object.freeze({
  undo: "Mod+Z",
  redo: "Mod+Shift+Z",
  moveBlockUp: "Alt+ArrowUp",
  moveBlockDown: "Alt+ArrowDown",
  markdown: "Mod+Minus",
  centered: null,
  code: "Mod+E",
  heading1: "Mod+1",
  heading2: "Mod+2",
  heading3: "Mod+3",
  heading4: "Mod+4",
  heading5: "Mod+5",
  heading6: "Mod+6",
  ordered: "Mod+7",
  bullet: "Mod+8",
  task: "Mod+9",
  table: "Mod+0",
  toggleTask: "Mod+Enter",
  bold: "Mod+B",
  italic: "Mod+I",
  underline: "Mod+U",
  strikethrough: "Mod+Shift+X",
  highlight: "Mod+Shift+H",
  link: "Mod+K",
  rowBelow: "Mod+Enter",
  columnRight: "Mod+Tab",
  mergeUp: "Mod+Shift+Enter",
  mergeLeft: "Mod+Shift+Tab",
  moveColumnLeft: "Alt+ArrowLeft",
  moveColumnRight: "Alt+ArrowRight",
});

/// Options with the factory combinations and callbacks that do nothing.
export const defaultShortcutOptions: ShortcutOptions = {
  combinationOf: (id) => factoryShortcuts[id] ?? null,
  onToggleMarkdown: () => undefined,
  onToggleCentered: () => undefined,
  isCodeEnabled: () => true,
  isUnderlineEnabled: () => false,
};

const namedKeys: Record<string, string> = {
  Minus: "-",
  Equal: "=",
  Comma: ",",
  Period: ".",
  Slash: "/",
  Backslash: "\\",
  Semicolon: ";",
  Quote: "'",
  Backquote: "`",
  BracketLeft: "[",
  BracketRight: "]",
  Plus: "+",
};

/// A combination such as "Mod+Shift+X" in the key notation of the editor ("Mod-Shift-x"), or null.
export function keyOf(combination: string | null): string | null {
  if (!combination) return null;
  const parts = combination.split("+").filter((part) => part !== "");
  if (parts.length === 0) return null;
  let last = parts.pop() as string;
  last = namedKeys[last] ?? (last.length === 1 ? last.toLowerCase() : last);
  return [...parts.map((p) => (p === "Ctrl" ? "Mod" : p)), last].join("-");
}

const commands = new Map<string, Command>();

/// Makes the command of a shortcut id available (block moves and table actions register here).
export function provideShortcut(id: string, command: Command): void {
  commands.set(id, command);
}

const provided =
  (id: string): Command =>
  (view) =>
    commands.get(id)?.(view) ?? false;
const format =
  (name: FormatName, argument?: unknown): Command =>
  (view) =>
    applyFormat(view, name, argument);

// The table actions come before the format actions, so Mod+Enter adds a row in a table and ticks a task elsewhere.
const tableIds = ["moveColumnLeft", "moveColumnRight", "columnRight", "mergeLeft", "rowBelow", "mergeUp"];

/// The bindings of the shortcut keymap, in the order they are tried.
export function shortcutBindings(options: ShortcutOptions): KeyBinding[] {
  const always =
    (run: () => void): Command =>
    () => (run(), true);
  const entries: [string, Command][] = [
    ["undo", undo],
    ["redo", redo],
    ["moveBlockUp", provided("moveBlockUp")],
    ["moveBlockDown", provided("moveBlockDown")],
    ["markdown", always(() => options.onToggleMarkdown())],
    ["centered", always(() => options.onToggleCentered())],
    ["code", (view) => !options.isCodeEnabled() || format("code")(view)],
    ...tableIds.map((id): [string, Command] => [id, provided(id)]),
    ...[1, 2, 3, 4, 5, 6].map((level): [string, Command] => [`heading${level}`, provided(`heading${level}`)]),
    ["ordered", format("ordered")],
    ["bullet", format("bullet")],
    ["task", format("task")],
    ["table", format("table")],
    ["bold", format("bold")],
    ["italic", format("italic")],
    ["strikethrough", format("strikethrough")],
    ["underline", (view) => !options.isUnderlineEnabled() || format("underline")(view)],
    ["highlight", format("highlight")],
    ["link", format("link")],
    ["toggleTask", provided("toggleTask")],
  ];
  const bindings: KeyBinding[] = [];
  for (const [id, run] of entries) {
    const key = keyOf(options.combinationOf(id));
    if (key) bindings.push({ key, run, preventDefault: true });
  }
  for (let level = 1; level <= 6; level++)
    bindings.push({ key: `Mod-Alt-${level}`, run: provided(`heading${level}`), preventDefault: true });
  // Mod-y is the other common Redo key; it stays with Redo while Redo keeps its factory combination.
  if (options.combinationOf("redo") === factoryShortcuts.redo) bindings.push({ key: "Mod-y", run: redo, preventDefault: true });
  return bindings;
}

/// The shortcut keymap at high precedence.
export function shortcutKeymap(options: ShortcutOptions): Extension {
  return Prec.high(keymap.of(shortcutBindings(options)));
}
