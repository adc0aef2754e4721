import { displayCombination, keymapKey, namedKeys } from "./keys";

/// Group name to action id to factory combination ("" for none).
export type ShortcutGroups = Readonly<Record<string, Readonly<Record<string, string>>>>;

/// The user's redefinitions: group to action id to combination ("" for none).
export type UserShortcuts = Readonly<Record<string, Readonly<Record<string, string>>>>;

/// One action of the shortcut table.
export interface ShortcutAction {
  readonly id: string;
  readonly group: string;
  /// The address of the user's value: group + "." + id.
  readonly path: string;
  readonly factory: string;
  /// An item of the native menu bar.
  readonly isMenu: boolean;
}

const headings = Object.fromEntries([1, 2, 3, 4, 5, 6].map((level) => ["heading" + level, "Mod+" + level]));

/// The reserved combinations: those of the shell's predefined menu items, which no action may take.
export const reservedCombinations: Readonly<Record<string, string>> = Object.freeze({
  copy: "Mod+C",
  cut: "Mod+X",
  paste: "Mod+V",
  selectAll: "Mod+A",
  fullScreen: "F11",
});

/// The factory table: every action's combination by group, and the reserved combinations.
export const shortcutTable: { readonly groups: ShortcutGroups; readonly reserved: Readonly<Record<string, string>> } = Object.freeze({
  groups: Object.freeze({
    file: {
      new: "Mod+N",
      open: "Mod+O",
      close: "Mod+W",
      save: "Mod+S",
      saveAs: "Mod+Shift+S",
      saveCopy: "Mod+Shift+E",
      print: "Mod+P",
      settings: "Mod+Comma",
      quit: "Mod+Q",
    },
    edit: { undo: "Mod+Z", redo: "Mod+Shift+Z" },
    find: {
      find: "Mod+F",
      findReplace: "Alt+Mod+F",
      findNext: "Mod+G",
      findPrevious: "Mod+Shift+G",
      findSelection: "",
      jumpToSelection: "Mod+J",
    },
    view: {
      toolbar: "Alt+Mod+ArrowUp",
      outline: "Alt+Mod+ArrowLeft",
      format: "Alt+Mod+ArrowRight",
      searchSidebar: "Mod+Shift+F",
      centered: "",
      markdown: "Mod+Minus",
      page: "Mod+Equal",
      note: "Mod+Backslash",
    },
    zoom: {
      zoomIn: "Alt+Mod+Equal",
      zoomOut: "Alt+Mod+Minus",
      zoomEditor: "Alt+Mod+0",
      zoomActual: "Alt+Mod+9",
      zoomWidth: "Alt+Mod+8",
      zoomHeight: "Alt+Mod+7",
    },
    headings,
    structures: { ordered: "Mod+7", bullet: "Mod+8", task: "Mod+9", table: "Mod+0", toggleTask: "Mod+Enter" },
    styles: { bold: "Mod+B", italic: "Mod+I", underline: "Mod+U", strikethrough: "Mod+Shift+X", highlight: "Mod+Shift+H" },
    inserts: { link: "Mod+K", code: "Mod+E" },
    blocks: { moveBlockUp: "Alt+ArrowUp", moveBlockDown: "Alt+ArrowDown" },
    tables: {
      rowBelow: "Mod+Enter",
      columnRight: "Mod+Tab",
      mergeUp: "Mod+Shift+Enter",
      mergeLeft: "Mod+Shift+Tab",
      moveColumnLeft: "Alt+ArrowLeft",
      moveColumnRight: "Alt+ArrowRight",
    },
  }),
  reserved: reservedCombinations,
});

const menuGroups = new Set(["file", "edit", "find", "view", "zoom"]);

/// The groups in order, each with its actions.
export const shortcutGroups: readonly { readonly name: string; readonly actions: readonly ShortcutAction[] }[] = Object.entries(
  shortcutTable.groups,
).map(([group, actions]) => ({
  name: group,
  actions: Object.entries(actions).map(([id, factory]) => ({ id, group, path: group + "." + id, factory, isMenu: menuGroups.has(group) })),
}));

/// Every action by id (ids are unique across groups).
export const shortcutActions: ReadonlyMap<string, ShortcutAction> = new Map(
  shortcutGroups.flatMap((group) => group.actions.map((action) => [action.id, action] as const)),
);

class Own {
  shortcuts: UserShortcuts = $state.raw({});
}
const own = new Own();

/// The user's redefinitions as they stand.
export function userShortcuts(): UserShortcuts {
  return own.shortcuts;
}

/// Replaces the user's redefinitions when they differ; whether they changed.
export function setUserShortcuts(record: UserShortcuts = {}): boolean {
  if (JSON.stringify(record) === JSON.stringify(own.shortcuts)) return false;
  own.shortcuts = record;
  return true;
}

function ownValue(action: ShortcutAction): string | undefined {
  const value: unknown = own.shortcuts[action.group]?.[action.id];
  return typeof value === "string" ? value : undefined;
}

/// Whether the user gave the action a value of their own ("" included).
export function hasOwnShortcut(action: ShortcutAction): boolean {
  return ownValue(action) !== undefined;
}

/// The action's combination: the user's, else the factory one; "" for an unknown id.
export function shortcutOf(id: string): string {
  const action = shortcutActions.get(id);
  return action ? (ownValue(action) ?? action.factory) : "";
}

/// The shown combination of an action, "" when it has none.
export function shortcutLabel(id: string): string {
  return displayCombination(shortcutOf(id));
}

/// A key binding of the editor's keymaps, none when the action has no combination.
export function keymapBinding<Run>(id: string, run: Run): { key: string; run: Run; preventDefault: true }[] {
  const combination = shortcutOf(id);
  return combination === "" ? [] : [{ key: keymapKey(combination), run, preventDefault: true }];
}

/// The actions of the native menu bar.
export function menuActions(): ShortcutAction[] {
  return [...shortcutActions.values()].filter((action) => action.isMenu);
}

/// Every menu action's combination in the shell's form (CmdOrCtrl for Mod), null for none.
export function menuAccelerators(): Record<string, string | null> {
  return Object.fromEntries(
    menuActions().map((action) => {
      const combination = shortcutOf(action.id);
      const parts = combination.split("+").map((part) => (part === "Mod" ? "CmdOrCtrl" : part));
      return [action.id, combination === "" ? null : parts.join("+")];
    }),
  );
}

const keyGroups = new Set(["find", "view", "zoom"]);

/// The action the window's key handler runs for a combination, or null. Only find, view and zoom
/// actions, print and settings: the other menu items come through the native accelerators and
/// the editing actions through the editor's keymaps.
export function keyCommandFor(combination: string): string | null {
  if (combination === "") return null;
  for (const action of shortcutActions.values()) {
    const isKeyed = keyGroups.has(action.group) || action.id === "print" || action.id === "settings";
    if (isKeyed && shortcutOf(action.id) === combination) return action.id;
  }
  return null;
}

const alongAlt = new Set(namedKeys);

/// Whether a combination may be a shortcut: with Ctrl, a function key, or Alt with an arrow,
/// Enter, Tab or Space. Other keys with only Shift or Alt would type or open a menu.
export function isValidCombination(combination: string): boolean {
  const parts = combination.split("+");
  const key = parts[parts.length - 1];
  if (parts.includes("Mod") || parts.includes("Ctrl")) return true;
  if (/^F[0-9]/.test(key)) return true;
  return parts.includes("Alt") && alongAlt.has(key);
}

/// The name of the reserved combination equal to it, or null.
export function reservedName(combination: string): string | null {
  return Object.entries(reservedCombinations).find(([, reserved]) => reserved === combination)?.[0] ?? null;
}

// Table keys act only inside a table and may repeat the keys of other editing actions; a menu
// accelerator would shadow them there, so menu actions meet every action.
function meets(one: ShortcutAction, other: ShortcutAction): boolean {
  return one.isMenu || other.isMenu || (one.group === "tables") === (other.group === "tables");
}

/// The first other action, in table order, that holds the combination and would clash with the
/// action; null when none.
export function takenBy(combination: string, action: ShortcutAction): ShortcutAction | null {
  if (combination === "") return null;
  for (const other of shortcutActions.values()) {
    if (other.id !== action.id && meets(action, other) && shortcutOf(other.id) === combination) return other;
  }
  return null;
}
