import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { flushSync } from "svelte";
import type { Platform } from "../platform/types";
import { SettingsStore, settingsStore } from "../settings/settings.svelte";
import { createStored } from "../settings/stored";
import { resetMenuSubscription, setMenuSources, wireMenu } from "./dispatch.svelte";
import { enterKeys, resetKeys, setKeys, shortcutSection } from "./shortcutSettings.svelte";
import {
  hasOwnShortcut,
  isValidCombination,
  reservedName,
  setUserShortcuts,
  shortcutActions,
  shortcutGroups,
  shortcutOf,
  takenBy,
  type UserShortcuts,
} from "./shortcuts.svelte";

const action = (id: string) => shortcutActions.get(id)!;

afterEach(() => setUserShortcuts({}));

describe("isValidCombination", () => {
  it.each([
    ["Mod+B", true],
    ["Ctrl+B", true],
    ["Alt+Mod+Shift+Equal", true],
    ["F5", true],
    ["Shift+F12", true],
    ["Alt+ArrowDown", true],
    ["Alt+Shift+Enter", true],
    ["Alt+Space", true],
    ["Alt+Tab", true],
    ["Shift+A", false],
    ["Alt+F", false],
    ["Alt+Shift+7", false],
    ["Shift+Enter", false],
    ["Shift+Equal", false],
    ["A", false],
    ["ArrowUp", false],
  ])("%s is %s", (combination, isValid) => expect(isValidCombination(combination)).toBe(isValid));

  it("names the system's combinations", () => {
    expect([reservedName("Mod+C"), reservedName("Mod+A"), reservedName("F11"), reservedName("Mod+B"), reservedName("")]).toEqual([
      "copy",
      "selectAll",
      "fullScreen",
      null,
      null,
    ]);
  });
});

describe("takenBy", () => {
  it.each([
    ["Mod+B", "italic", "bold"],
    ["Mod+B", "bold", null],
    ["Mod+Shift+Y", "bold", null],
    ["", "findSelection", null],
    // Table keys act only in a table: among themselves, and apart from the other editing keys.
    ["Mod+Enter", "columnRight", "rowBelow"],
    ["Mod+Enter", "bold", "toggleTask"],
    ["Mod+Enter", "toggleTask", null],
    ["Alt+ArrowUp", "moveColumnLeft", null],
    ["Alt+ArrowLeft", "moveBlockUp", null],
    // A menu accelerator would shadow a table key, so the menu meets every group.
    ["Mod+Tab", "save", "columnRight"],
    ["Alt+ArrowLeft", "find", "moveColumnLeft"],
    ["Mod+S", "mergeUp", "save"],
    ["Alt+Mod+ArrowUp", "rowBelow", "toolbar"],
    ["Mod+1", "zoomIn", "heading1"],
  ])("%s for %s is held by %s", (combination, id, holder) => expect(takenBy(combination, action(id))?.id ?? null).toBe(holder));

  it("follows the user's combinations", () => {
    setUserShortcuts({ styles: { bold: "" }, inserts: { code: "Mod+Shift+Enter" } });
    expect(takenBy("Mod+B", action("italic"))).toBeNull();
    expect(takenBy("Mod+Shift+Enter", action("mergeLeft"))?.id).toBe("mergeUp");
    expect(takenBy("Mod+Shift+Enter", action("save"))?.id).toBe("code");
  });
});

describe("the shortcuts section", () => {
  let settings: SettingsStore;
  let sent: Record<string, string | null>[];
  let unwire: () => void;

  beforeEach(() => {
    const storage = new Map<string, string>();
    settings = new SettingsStore(
      createStored({
        storage: () => ({ getItem: (key) => storage.get(key) ?? null, setItem: (key, text) => void storage.set(key, text) }),
        isShot: () => false,
        share: async () => undefined,
      }),
    );
    settingsStore.provide(settings);
    sent = [];
    const native = {
      onMenu: vi.fn(async () => () => undefined),
      setViewItem: vi.fn(async () => undefined),
      setShortcuts: vi.fn(async (map: Record<string, string | null>) => void sent.push(map)),
    } as unknown as Platform;
    // The menu's watcher carries the stored shortcuts into the table, as in the program.
    setMenuSources({ storedShortcuts: () => (settings.app as { shortcuts?: UserShortcuts }).shortcuts ?? {}, isShown: () => true });
    unwire = wireMenu(native, undefined);
    enterKeys(action("bold"), "Mod+B");
    flushSync();
  });

  afterEach(() => {
    unwire();
    resetMenuSubscription();
    settingsStore.provide(undefined);
  });

  const stored = () => (settings.appOwn as { shortcuts?: unknown }).shortcuts;
  const enter = (id: string, combination: string) => {
    enterKeys(action(id), combination);
    flushSync();
  };

  it("refuses keys that type and the system's, with their notes, storing nothing", () => {
    enter("bold", "Shift+A");
    expect(shortcutSection.note).toEqual({ group: "styles", text: "These keys would type. Add Cmd or Ctrl." });
    enter("bold", "Mod+C");
    expect(shortcutSection.note).toEqual({ group: "styles", text: "Ctrl+C is the system’s, for Copy." });
    enter("zoomIn", "F11");
    expect(shortcutSection.note).toEqual({ group: "zoom", text: "F11 is the system’s, for Full Screen." });
    expect(stored()).toBeUndefined();
    expect(sent).toEqual([]);
  });

  it("takes a combination from the action that had it, and a group reset gives both theirs back", () => {
    enter("italic", "Mod+B");
    expect(stored()).toEqual({ styles: { bold: "", italic: "Mod+B" } });
    expect(shortcutSection.note).toEqual({ group: "styles", text: "Ctrl+B is now Italic’s. Bold has none." });
    expect([shortcutOf("bold"), shortcutOf("italic")]).toEqual(["", "Mod+B"]);

    resetKeys(shortcutGroups.find((group) => group.name === "styles")!.actions);
    flushSync();
    expect(stored()).toBeUndefined();
    expect(shortcutSection.note).toBeNull();
    expect([shortcutOf("bold"), shortcutOf("italic")]).toEqual(["Mod+B", "Mod+I"]);
  });

  it("takes a table key only from another table action", () => {
    enter("columnRight", "Mod+Enter");
    expect(stored()).toEqual({ tables: { rowBelow: "", columnRight: "Mod+Enter" } });
    expect(shortcutOf("toggleTask")).toBe("Mod+Enter");
    expect(shortcutSection.note?.text).toBe("Ctrl+Enter is now Add Column Right’s. Add Row Below has none.");
  });

  it("takes a table key for a menu item and tells the native menu", () => {
    enter("save", "Mod+Tab");
    expect(stored()).toEqual({ file: { save: "Mod+Tab" }, tables: { columnRight: "" } });
    expect(sent.at(-1)).toMatchObject({ save: "CmdOrCtrl+Tab", saveAs: "CmdOrCtrl+Shift+S" });
  });

  it("stores the factory combination as no value and a removal as none", () => {
    enter("bold", "Mod+Shift+B");
    expect(hasOwnShortcut(action("bold"))).toBe(true);
    enter("bold", "Mod+B");
    expect(stored()).toBeUndefined();
    expect(hasOwnShortcut(action("bold"))).toBe(false);

    enter("bold", "");
    expect(stored()).toEqual({ styles: { bold: "" } });
    expect([hasOwnShortcut(action("bold")), shortcutOf("bold")]).toEqual([true, ""]);
    // Without a factory combination, none is the factory value.
    enter("findSelection", "");
    expect(stored()).toEqual({ styles: { bold: "" } });
    expect(shortcutSection.note).toBeNull();
  });

  it("resets together without taking from each other, but from an action outside", () => {
    enter("code", "Mod+I");
    expect(shortcutOf("italic")).toBe("");
    setKeys(action("link"), "Mod+Shift+I");
    flushSync();
    resetKeys([action("italic"), action("bold")]);
    flushSync();
    expect(stored()).toEqual({ inserts: { code: "", link: "Mod+Shift+I" } });
    expect(shortcutSection.note).toEqual({ group: "styles", text: "Ctrl+I is now Italic’s. Inline Code has none." });
  });
});
