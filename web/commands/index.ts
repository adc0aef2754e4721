// The page's commands: the shortcut table, key names, the shortcut settings, and the menu
// dispatcher with the accelerator hold (imported from "./dispatch.svelte" directly, since it
// reaches the platform).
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
  keyCommandFor,
  isValidCombination,
  reservedName,
  takenBy,
  type ShortcutAction,
  type UserShortcuts,
} from "./shortcuts.svelte";
export { shortcutSection, enterKeys, setKeys, resetKeys, type ShortcutNote } from "./shortcutSettings.svelte";
