// The toolbar's buttons and group menus: which buttons each group holds, their labels and
// shortcuts, and the menu that stands for a group's folded buttons.
import { hasWord, joinList, lookupWord, say } from "../../words";
import { textOf } from "../../words/lookup";
import { shortcutLabel } from "../../commands/shortcuts.svelte";
import type { FormatState } from "../../editor/format/state";
import type { MenuEntry, MenuItem } from "../kit/menuModel";
import { groupStates, type Counts, type GroupName, type GroupState } from "./fit";

/// One toolbar button.
export type ToolbarButton = { name: string; icon: string; group: string; label: string; title: string; shortcut: string };

function record(name: string, icon: string, group: string, label?: string, action = name): ToolbarButton {
  const own = label ?? say("toolbar." + name);
  const title = hasWord(`toolbar.${name}.title`) ? say(`toolbar.${name}.title`) : own;
  return { name, icon, group, label: own, title, shortcut: shortcutLabel(action) };
}

/// Which optional buttons the window store shows.
export type ShownButtons = {
  underline: boolean;
  code: boolean;
  markdown: boolean;
  page: boolean;
  note: boolean;
  /// The sidebars whose toggles show; all when not given.
  sidebars?: Partial<Record<"outline" | "format" | "settings", boolean>>;
};

/// The buttons of every group for the buttons the window shows.
export function toolbarButtons(shown: ShownButtons) {
  const heading = (level: number) =>
    record(`heading${level}`, `heading-${level}`, "headings", textOf(lookupWord(`groups.heading.${level}`)) ?? `H${level}`);
  return {
    sidebarsLeft: shown.sidebars?.outline === false ? [] : [record("outline", "outline", "sidebars")],
    files: {
      new: record("new", "file-new", "files"),
      open: record("open", "folder", "files"),
      save: record("save", "file-save", "files"),
      saveCopy: record("saveCopy", "file-export", "files"),
    },
    headings: [1, 2, 3, 4, 5, 6].map(heading),
    structures: [
      record("ordered", "list-ordered", "structures"),
      record("bullet", "list-bullet", "structures"),
      record("task", "task", "structures"),
      record("table", "table", "structures"),
    ],
    inlines: [
      record("bold", "bold", "inlines"),
      record("italic", "italic", "inlines"),
      ...(shown.underline ? [record("underline", "underline", "inlines")] : []),
      record("strikethrough", "strikethrough", "inlines"),
      record("highlight", "highlight", "inlines"),
    ],
    inserts: [
      record("image", "image", "inserts"),
      record("link", "link", "inserts"),
      ...(shown.code ? [record("code", "code", "inserts")] : []),
    ],
    views: [
      ...(shown.markdown ? [record("markdown", "markdown", "views")] : []),
      ...(shown.page ? [record("page", "view-page", "views")] : []),
    ],
    note: shown.note ? [record("note", "mode-note", "note")] : [],
    sidebarsRight: [
      ...(shown.sidebars?.format === false ? [] : [record("format", "sliders", "sidebars")]),
      ...(shown.sidebars?.settings === false ? [] : [record("settings", "gear", "sidebars")]),
    ],
  };
}

/// The toolbar's buttons.
export type ToolbarButtons = ReturnType<typeof toolbarButtons>;

/// The folding counts of the buttons.
export function countsOf(buttons: ToolbarButtons): Counts {
  return {
    headings: buttons.headings.length,
    structures: buttons.structures.length,
    inlines: buttons.inlines.length,
    inserts: buttons.inserts.length,
    files: 1,
    views: buttons.views.length > 0 ? 1 : 0,
  };
}

/// Whether a format button is on for the format at the caret.
export function isFormatOn(name: string, format: FormatState): boolean {
  const heading = /^heading(\d)$/.exec(name);
  if (heading) return format.heading === Number(heading[1]);
  if (name === "highlight") return format.highlight || Boolean(format.span.color || format.span.background);
  const value = (format as unknown as Record<string, unknown>)[name];
  return value === true;
}

/// A group at a fold level with its buttons split into shown and hidden.
export type FoldedGroup = GroupState & { buttons: ToolbarButton[]; visible: ToolbarButton[]; hidden: ToolbarButton[] };

/// The centre and view groups at a fold level.
export function foldedGroups(buttons: ToolbarButtons, fold: number): Record<GroupName, FoldedGroup> {
  const states = groupStates(countsOf(buttons), fold);
  const lists: Record<GroupName, ToolbarButton[]> = {
    headings: buttons.headings,
    structures: buttons.structures,
    inlines: buttons.inlines,
    inserts: buttons.inserts,
    files: [buttons.files.new, buttons.files.saveCopy],
    views: buttons.views,
  };
  const out = {} as Record<GroupName, FoldedGroup>;
  for (const [name, list] of Object.entries(lists) as [GroupName, ToolbarButton[]][]) {
    const state = states[name];
    // The views fold as one: all shown or all in the menu.
    const shown = name === "views" ? (state.shown > 0 ? list.length : 0) : name === "files" ? (state.shown > 0 ? 2 : 0) : state.shown;
    out[name] = { ...state, buttons: list, visible: list.slice(0, shown), hidden: list.slice(shown) };
  }
  return out;
}

/// A group menu button: its title, icon and whether it is on.
export type GroupMenu = { title: string; icon: string; isOn: boolean };

/// The record of a group's menu button over its hidden buttons.
export function groupMenu(group: FoldedGroup, isOn: (button: ToolbarButton) => boolean, hidden = group.hidden): GroupMenu {
  const first = hidden.find(isOn) ?? hidden[0] ?? group.buttons[0];
  return { title: joinList(hidden.map((button) => button.label)), icon: first?.icon ?? "", isOn: hidden.some(isOn) };
}

/// The heading menu's button: the current level's icon when folded, else an active merged
/// structure's, else the next level's when joined, else the plain heading icon.
export function headingsMenu(headings: FoldedGroup, structures: FoldedGroup, format: FormatState): GroupMenu {
  const isOn = (button: ToolbarButton) => isFormatOn(button.name, format);
  const level = format.heading;
  const activeStructure = structures.isMerged ? structures.buttons.find(isOn) : undefined;
  let icon = "heading";
  if (level > 0 && level > headings.shown) icon = `heading-${level}`;
  else if (activeStructure) icon = activeStructure.icon;
  else if (headings.isJoined) icon = `heading-${headings.shown + 1}`;
  const isMenuOn = headings.hidden.some(isOn) || Boolean(activeStructure);
  return { title: say(structures.isMerged ? "toolbar.heading.structures" : "toolbar.heading"), icon, isOn: isMenuOn };
}

/// Checkable menu items for buttons.
export function itemsOf(
  buttons: readonly ToolbarButton[],
  isOn: (button: ToolbarButton) => boolean,
  run: (button: ToolbarButton) => void,
): MenuItem[] {
  return buttons.map((button) => ({
    title: button.label,
    icon: button.icon,
    hasCheck: true,
    isChecked: isOn(button),
    shortcut: button.shortcut,
    name: button.name,
    onClick: () => run(button),
  }));
}

/// The heading menu: a paragraph item when no level shows, the hidden levels, and the structures once merged.
export function headingsMenuItems(
  headings: FoldedGroup,
  structures: FoldedGroup,
  isOn: (button: ToolbarButton) => boolean,
  run: (button: ToolbarButton) => void,
  level: number,
  setParagraph: () => void,
): MenuEntry[] {
  const entries: MenuEntry[] = [];
  if (headings.shown === 0)
    entries.push({
      title: say("toolbar.heading.paragraph"),
      icon: "paragraph",
      hasCheck: true,
      isChecked: level === 0,
      onClick: setParagraph,
    });
  entries.push(...itemsOf(headings.hidden, isOn, run));
  if (structures.isMerged) entries.push({ items: itemsOf(structures.buttons, isOn, run) });
  return entries;
}
