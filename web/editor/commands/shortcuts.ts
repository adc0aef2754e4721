// The shortcut keymap: the shortcut table's combinations for the editor's actions, rebuilt when
// the user's change.
import { redo, undo } from "@codemirror/commands";
import { Prec, type Extension } from "@codemirror/state";
import { keymap, type Command, type KeyBinding } from "@codemirror/view";
import { keymapKey, shortcutActions } from "../../commands";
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

/// Options with the factory combinations and callbacks that do nothing.
export const defaultShortcutOptions: ShortcutOptions = {
  combinationOf: (id) => shortcutActions.get(id)?.factory || null,
  onToggleMarkdown: () => undefined,
  onToggleCentered: () => undefined,
  isCodeEnabled: () => true,
  isUnderlineEnabled: () => false,
};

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
    const combination = options.combinationOf(id);
    if (combination) bindings.push({ key: keymapKey(combination), run, preventDefault: true });
  }
  for (let level = 1; level <= 6; level++)
    bindings.push({ key: `Mod-Alt-${level}`, run: provided(`heading${level}`), preventDefault: true });
  // Mod-y is the other common Redo key; it stays with Redo while Redo keeps its factory combination.
  if (options.combinationOf("redo") === shortcutActions.get("redo")?.factory)
    bindings.push({ key: "Mod-y", run: redo, preventDefault: true });
  return bindings;
}

/// The shortcut keymap at high precedence.
export function shortcutKeymap(options: ShortcutOptions): Extension {
  return Prec.high(keymap.of(shortcutBindings(options)));
}
