import { afterEach, describe, expect, it } from "vitest";
import {
  hasOwnShortcut,
  keyCommandFor,
  keymapBinding,
  menuAccelerators,
  setUserShortcuts,
  shortcutActions,
  shortcutGroups,
  shortcutLabel,
  shortcutOf,
} from "./shortcuts.svelte";

afterEach(() => setUserShortcuts({}));

describe("the shortcut table", () => {
  it("holds 57 actions in 11 groups, 31 of them menu items, with unique ids", () => {
    expect(shortcutGroups.map((group) => group.name)).toEqual([
      "file",
      "edit",
      "find",
      "view",
      "zoom",
      "headings",
      "structures",
      "styles",
      "inserts",
      "blocks",
      "tables",
    ]);
    expect(shortcutActions.size).toBe(57);
    expect(shortcutGroups.flatMap((group) => group.actions).length).toBe(57);
    expect([...shortcutActions.values()].filter((action) => action.isMenu).length).toBe(31);
    expect(shortcutActions.get("heading3")).toEqual({
      id: "heading3",
      group: "headings",
      path: "headings.heading3",
      factory: "Mod+3",
      isMenu: false,
    });
  });

  it("gives the native menu its factory accelerators in the shell's form", () => {
    const accelerators = menuAccelerators();
    expect(Object.keys(accelerators)).toHaveLength(31);
    expect(accelerators).toMatchObject({ save: "CmdOrCtrl+S", toolbar: "Alt+CmdOrCtrl+ArrowUp", centered: null, findSelection: null });
  });
});

describe("the user's shortcuts", () => {
  it("replace the factory ones; an empty value removes the combination", () => {
    expect(setUserShortcuts({ find: { find: "" }, file: { save: "Alt+Mod+S" } })).toBe(true);
    expect(setUserShortcuts({ find: { find: "" }, file: { save: "Alt+Mod+S" } })).toBe(false);
    expect(shortcutOf("find")).toBe("");
    expect(shortcutOf("save")).toBe("Alt+Mod+S");
    expect(shortcutOf("nothing")).toBe("");
    expect(hasOwnShortcut(shortcutActions.get("find")!)).toBe(true);
    expect(hasOwnShortcut(shortcutActions.get("open")!)).toBe(false);
    expect(menuAccelerators()).toMatchObject({ find: null, save: "Alt+CmdOrCtrl+S" });
    expect(keyCommandFor("Mod+F")).toBeNull();
    expect(keymapBinding("find", () => true)).toEqual([]);
    expect(shortcutLabel("save")).toBe("Alt+Ctrl+S");
  });

  it("build editor keymap bindings", () => {
    const run = () => true;
    expect(keymapBinding("redo", run)).toEqual([{ key: "Mod-Shift-z", run, preventDefault: true }]);
  });
});

describe("keyCommandFor", () => {
  it.each([
    ["Mod+F", "find"],
    ["Mod+Equal", "page"],
    ["Alt+Mod+Equal", "zoomIn"],
    ["Mod+P", "print"],
    ["Mod+Comma", "settings"],
    // Menu items the native accelerators run, and editing actions of the editor's keymaps.
    ["Mod+S", null],
    ["Mod+Q", null],
    ["Mod+Z", null],
    ["Mod+B", null],
    ["Mod+Enter", null],
    ["", null],
  ])("runs %s as %s", (combination, id) => expect(keyCommandFor(combination)).toBe(id));

  it("follows the user's combinations", () => {
    setUserShortcuts({ view: { note: "Mod+Shift+Equal" } });
    expect(keyCommandFor("Mod+Shift+Equal")).toBe("note");
    expect(keyCommandFor("Mod+Backslash")).toBeNull();
  });
});
