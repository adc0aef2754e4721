import { appName, catalogues, languages, type WordNode } from "./catalogueSet";
import { fillPlaceholders, matchLanguage as matchAmong, nodeAt, textOf, withoutAccessKey, type WordValues } from "./lookup";

// The current language is reactive so that every text shown follows a change at once.
class LanguageState {
  current = $state("en");
  system = $state.raw<readonly string[]>([]);
}

const state = new LanguageState();

/// The node at a dotted path of the current catalogue, else of English.
export function lookupWord(path: string): WordNode | undefined {
  return nodeAt(catalogues[state.current], path) ?? nodeAt(catalogues.en, path);
}

/// The node at a dotted path of the English catalogue only.
export function englishWord(path: string): WordNode | undefined {
  return nodeAt(catalogues.en, path);
}

/// The interface text of `ui.` + key with its placeholders filled; the key itself when unknown.
export function say(key: string, values: WordValues = {}): string {
  const text = textOf(lookupWord("ui." + key));
  return text === undefined ? key : fillPlaceholders(text, values, appName);
}

/// Whether `ui.` + key has a text in the current language or English.
export function hasWord(key: string): boolean {
  return textOf(lookupWord("ui." + key)) !== undefined;
}

/// A language's own name, or the code itself.
export function languageName(code: string): string {
  const name = catalogues[code]?.language;
  return typeof name === "string" ? name : code;
}

/// The current interface language.
export function languageCode(): string {
  return state.current;
}

/// The system's preferred locale tags, as stored at start.
export function systemLanguages(): readonly string[] {
  return state.system;
}

/// Stores the system's preferred locale tags (null stores none).
export function setSystemLanguages(list: readonly string[] | null): void {
  state.system = list ? [...list] : [];
}

/// The catalogue language that locale tags ask for; English when none matches.
export function matchLanguage(tags: readonly string[] = []): string {
  return matchAmong(tags, languages);
}

/// The language that the setting `appearance.language` ("auto" or a code) gives.
export function resolveLanguage(setting: string): string {
  return matchLanguage(setting === "auto" ? state.system : [setting]);
}

/// Makes a code the current language when a catalogue has it, else English.
export function setCurrentLanguage(code: string): void {
  state.current = Object.prototype.hasOwnProperty.call(catalogues, code) ? code : "en";
}

/// A menu label without its access-key mark, for the interface's own menus and buttons.
export function menuLabel(id: string): string {
  return withoutAccessKey(say("menu." + id));
}

/// A title with its shortcut attached, or the title alone when there is none.
export function withShortcut(title: string, shortcut?: string | null): string {
  return shortcut ? say("shortcut", { title, shortcut }) : title;
}

/// The items joined with the catalogue's list separator.
export function joinList(list: readonly string[]): string {
  return list.join(say("separator"));
}

/// The items joined as a sentence: "a, b and c".
export function andList(list: readonly string[]): string {
  if (list.length < 2) return list.join("");
  return say("and", { names: joinList(list.slice(0, -1)), last: list[list.length - 1] });
}

/// The names of lost features for an import's report, in the order given.
export function lostList(keys: readonly string[]): string {
  return andList(keys.map((key) => say("messages.lost." + key)));
}

/// Gives an object a `name` that is computed at each read, so it follows the language.
export function liveName<T extends object>(object: T, getter: () => string): T & { readonly name: string } {
  Object.defineProperty(object, "name", { get: getter, enumerable: true, configurable: true });
  return object as T & { readonly name: string };
}
