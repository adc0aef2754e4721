// The page's commands: the shortcut table, key names, and the menu dispatcher (imported from
// "./dispatch.svelte" directly, since it reaches the platform).
export { keySymbols, combinationOf, keymapKey, displayCombination, type KeyPress } from "./keys";
export {
  shortcutTable,
  reservedCombinations,
  shortcutGroups,
  shortcutActions,
  userShortcuts,
  setUserShortcuts,
  hasOwnShortcut,
  shortcutOf,
  shortcutLabel,
  keymapBinding,
  menuActions,
  menuAccelerators,
  noAccelerators,
  keyCommandFor,
  type ShortcutAction,
  type UserShortcuts,
} from "./shortcuts.svelte";
