// The user's own shortcuts: checking an entered combination, storing it in the app settings
// (where the native menu, the key handler and the editor's keymaps follow it), and the one note
// the shortcuts section shows.
import { settingsStore } from "../settings/settings.svelte";
import { say, type WordValues } from "../words";
import { displayCombination } from "./keys";
import { isValidCombination, reservedName, takenBy, type ShortcutAction } from "./shortcuts.svelte";

/// The note of the shortcuts section: the group it shows under and its text.
export interface ShortcutNote {
  readonly group: string;
  readonly text: string;
}

type NoteRecord = { readonly group: string; readonly key: "types" | "reserved" | "taken"; readonly values: WordValues };

class Section {
  note = $state.raw<NoteRecord | null>(null);
}
const section = new Section();

/// The section's state; the note's text follows the interface language.
export const shortcutSection: { readonly note: ShortcutNote | null } = {
  get note() {
    const note = section.note;
    return note && { group: note.group, text: say("settings.shortcuts.notes." + note.key, note.values) };
  },
};

const nameOf = (action: ShortcutAction) => say("settings.shortcuts." + action.path);

// The factory combination is stored as no value, so only the user's changes stay in the record.
function store(action: ShortcutAction, combination: string): void {
  settingsStore.use().setApp("shortcuts." + action.path, combination === action.factory ? null : combination);
}

/// Takes a combination entered for an action ("" removes its combination): one that would type
/// or that the system reserves is refused with the note; any other is given to the action.
export function enterKeys(action: ShortcutAction, combination: string): void {
  section.note = null;
  if (combination !== "" && !isValidCombination(combination)) {
    section.note = { group: action.group, key: "types", values: {} };
    return;
  }
  const reserved = combination === "" ? null : reservedName(combination);
  if (reserved !== null) {
    const name = say("settings.shortcuts.reserved." + reserved);
    section.note = { group: action.group, key: "reserved", values: { keys: displayCombination(combination), name } };
    return;
  }
  setKeys(action, combination);
}

/// Gives an action a combination, taking it from the action that held it (unless that one is
/// in `except`), which then has none and is named in the note.
export function setKeys(action: ShortcutAction, combination: string, except: readonly ShortcutAction[] = []): void {
  const other = takenBy(combination, action);
  if (other && !except.some((each) => each.id === other.id)) {
    store(other, "");
    const values = { keys: displayCombination(combination), action: nameOf(action), name: nameOf(other) };
    section.note = { group: action.group, key: "taken", values };
  }
  store(action, combination);
}

/// Gives actions back their factory combinations; they take none from each other, but an action
/// outside them that now holds one of those combinations loses it, with the note.
export function resetKeys(actions: readonly ShortcutAction[]): void {
  section.note = null;
  for (const action of actions) setKeys(action, action.factory, actions);
}
