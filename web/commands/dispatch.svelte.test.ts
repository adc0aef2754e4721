import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Platform } from "../platform/types";
import {
  handleMenuKey,
  resetMenuSubscription,
  runMenuCommand,
  setMenuSources,
  setMenuTargets,
  vendorSite,
  wireMenu,
  type FeatureItem,
} from "./dispatch.svelte";
import { setUserShortcuts, type UserShortcuts } from "./shortcuts.svelte";

function fakePlatform() {
  const menus: ((id: string) => void)[] = [];
  const calls: unknown[][] = [];
  const fake = {
    onMenu: vi.fn(async (handler: (id: string) => void) => {
      menus.push(handler);
      return () => undefined;
    }),
    setViewItem: vi.fn(async (id: string, shown: boolean) => void calls.push(["setViewItem", id, shown])),
    setShortcuts: vi.fn(async (shortcuts: Record<string, string | null>) => void calls.push(["setShortcuts", shortcuts])),
    close: vi.fn(async () => undefined),
    quit: vi.fn(async () => undefined),
    openWebsite: vi.fn(async () => undefined),
    tellInWindow: vi.fn(async () => undefined),
  };
  return { platform: fake as unknown as Platform, fake, menus, calls };
}

let ran: string[] = [];
let dialog = false;
const recorded: string[] = [];

beforeEach(() => {
  ran = [];
  dialog = false;
  recorded.length = 0;
  const actions = Object.fromEntries(
    ["save", "find", "page", "zoomIn", "note", "undo", "print"].map((id) => [id, () => void ran.push(id)]),
  );
  setMenuTargets({
    isDialogOpen: () => dialog,
    recorder: { start: () => void recorded.push("start"), stop: () => void recorded.push("stop"), note: (id) => void recorded.push(id) },
    actions,
  });
});

afterEach(() => {
  setUserShortcuts({});
  resetMenuSubscription();
});

function key(code: string, mods = "", prevented = false) {
  return {
    code,
    altKey: mods.includes("a"),
    ctrlKey: mods.includes("c"),
    shiftKey: mods.includes("s"),
    defaultPrevented: prevented,
    preventDefault: vi.fn(),
  };
}

describe("runMenuCommand", () => {
  it("routes ids to their actions and tells the recorder", () => {
    const { platform, fake } = fakePlatform();
    for (const id of ["save", "find", "close", "terms", "unknown", "recent:x"]) runMenuCommand(id, platform);
    expect(ran).toEqual(["save", "find"]);
    expect(fake.close).toHaveBeenCalledOnce();
    expect(fake.openWebsite).toHaveBeenCalledWith(vendorSite + "/terms");
    expect(recorded).toEqual(["save", "find", "close", "terms", "unknown", "recent:x"]);
  });

  it.each([
    ["privacy", "openWebsite", "The page could not be opened in the browser."],
    ["close", "close", "The window could not be closed."],
    ["quit", "quit", "The app could not quit."],
  ] as const)("tells a failed %s in the window instead of dropping the failure", async (id, call, message) => {
    const { platform, fake } = fakePlatform();
    fake[call].mockRejectedValueOnce(new Error("refused"));
    runMenuCommand(id, platform);
    await vi.waitFor(() => expect(fake.tellInWindow).toHaveBeenCalledOnce());
    expect(fake.tellInWindow.mock.calls[0]).toEqual([message, expect.stringContaining("refused")]);
  });

  it("does nothing under a dialog but start and stop recording", () => {
    const { platform, fake } = fakePlatform();
    dialog = true;
    for (const id of ["save", "quit", "stopRecording", "startRecording"]) runMenuCommand(id, platform);
    expect(ran).toEqual([]);
    expect(fake.quit).not.toHaveBeenCalled();
    expect(recorded).toEqual(["stop", "start"]);
  });
});

describe("handleMenuKey", () => {
  it.each([
    ["Ctrl+F runs find", key("KeyF", "c"), ["find"]],
    ["Ctrl+= runs the page view", key("Equal", "c"), ["page"]],
    ["Ctrl+Shift+= falls back to the page view", key("Equal", "cs"), ["page"]],
    ["Alt+Ctrl+Shift+= falls back to zoom in", key("Equal", "acs"), ["zoomIn"]],
    ["Ctrl+P runs print", key("KeyP", "c"), ["print"]],
    // Save belongs to the native accelerator, undo to the editor's keymap.
    ["Ctrl+S runs nothing", key("KeyS", "c"), []],
    ["Ctrl+Z runs nothing", key("KeyZ", "c"), []],
    ["a key an editor keymap took runs nothing", key("Minus", "c", true), []],
    ["Escape runs nothing", key("Escape", "c"), []],
  ])("%s", (_name, event, wanted) => {
    handleMenuKey(event, fakePlatform().platform);
    expect(ran).toEqual(wanted);
    expect(event.preventDefault).toHaveBeenCalledTimes(wanted.length);
  });

  it("lets the user's own Shift+Equal win over the fallback", () => {
    setUserShortcuts({ view: { note: "Mod+Shift+Equal" } });
    handleMenuKey(key("Equal", "cs"), fakePlatform().platform);
    expect(ran).toEqual(["note"]);
  });

  it("runs each key once across the editor's keymap and the window's listener", () => {
    const target = new EventTarget();
    const { platform } = fakePlatform();
    const stop = wireMenu(platform, target);
    // The editor's keymap runs its binding and prevents the default; the window listener skips it.
    const taken = Object.assign(new Event("keydown", { cancelable: true }), {
      code: "Minus",
      ctrlKey: true,
      altKey: false,
      shiftKey: false,
    });
    taken.preventDefault();
    target.dispatchEvent(taken);
    const free = Object.assign(new Event("keydown", { cancelable: true }), {
      code: "Backslash",
      ctrlKey: true,
      altKey: false,
      shiftKey: false,
    });
    target.dispatchEvent(free);
    expect(ran).toEqual(["note"]);
    expect(free.defaultPrevented).toBe(true);
    stop();
    target.dispatchEvent(Object.assign(new Event("keydown"), { code: "Backslash", ctrlKey: true, altKey: false, shiftKey: false }));
    expect(ran).toEqual(["note"]);
  });
});

describe("wireMenu", () => {
  // Plain values with a hand-driven watcher: the test runner's runes never run effects.
  class Settings {
    shortcuts: UserShortcuts = {};
    shown: Record<FeatureItem, boolean> = { markdown: true, page: false, note: true, format: true };
    watchers = new Set<() => void>();
    watch<T>(source: () => T, callback: (value: T) => void): () => void {
      let last = source();
      const check = () => {
        const value = source();
        if (value !== last) callback((last = value));
      };
      this.watchers.add(check);
      return () => this.watchers.delete(check);
    }
    flush() {
      for (const check of this.watchers) check();
    }
  }

  const sourcesOf = (settings: Settings) => ({
    storedShortcuts: () => settings.shortcuts,
    isShown: (item: FeatureItem) => settings.shown[item],
    watch: settings.watch.bind(settings),
  });

  it("sends the view items and accelerators at start and on change", () => {
    const settings = new Settings();
    settings.shortcuts = { find: { find: "" } };
    setMenuSources(sourcesOf(settings));
    const { platform, fake, menus, calls } = fakePlatform();
    const stop = wireMenu(platform, new EventTarget());
    expect(calls).toEqual([
      ["setViewItem", "page", false],
      ["setShortcuts", expect.objectContaining({ find: null, save: "CmdOrCtrl+S" })],
    ]);
    calls.length = 0;

    settings.shown.note = false;
    settings.shortcuts = { file: { save: "Alt+Mod+S" } };
    settings.flush();
    expect(calls).toEqual([
      ["setViewItem", "note", false],
      ["setShortcuts", expect.objectContaining({ find: "CmdOrCtrl+F", save: "Alt+CmdOrCtrl+S" })],
    ]);

    // The "menu" event is subscribed once per page and reaches the dispatcher.
    const again = wireMenu(platform, new EventTarget());
    expect(fake.onMenu).toHaveBeenCalledOnce();
    menus[0]("save");
    expect(ran).toEqual(["save"]);
    stop();
    again();
    calls.length = 0;
    settings.shown.note = true;
    settings.flush();
    expect(calls).toEqual([]);
  });

  it("leaves the native accelerators alone while nothing is stored", () => {
    const { platform, calls } = fakePlatform();
    setMenuSources({ ...sourcesOf(new Settings()), isShown: () => true });
    const stop = wireMenu(platform, new EventTarget());
    expect(calls).toEqual([]);
    stop();
  });
});
