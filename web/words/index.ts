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
