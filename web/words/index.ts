export { appName, catalogues, languages, type Catalogue, type WordNode } from "./catalogueSet";
export { type WordValues } from "./lookup";
export {
  say,
  hasWord,
  lookupWord,
  englishWord,
  languageName,
  languageCode,
  systemLanguages,
  setSystemLanguages,
  matchLanguage,
  resolveLanguage,
  setCurrentLanguage,
  menuLabel,
  withShortcut,
  joinList,
  andList,
  lostList,
  liveName,
} from "./words.svelte";
export { applyLanguage, type LanguageSinks } from "./language";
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
// The menu dispatcher reaches the platform, which reads the catalogues through this module; it is
// imported from "./dispatch.svelte" directly so the two never load in a cycle.
