import { afterEach, describe, expect, it, vi } from "vitest";
import { createStored } from "../settings/stored";
import { WindowStore, type WindowChange, type WindowSettings } from "./window.svelte";
import type { NoteWindowState, Platform } from "../platform/types";

type NoteHost = Partial<Pick<Platform, "shrinkWindow" | "restoreWindow" | "resetNoteWindow">>;

function setUp(
  entries: Record<string, unknown> = {},
  app: Record<string, unknown> = {},
  note: { host?: NoteHost; change?: WindowChange } = {},
) {
  const store = new Map(Object.entries(entries).map(([key, value]) => [key, JSON.stringify(value)]));
  const storage = { getItem: (key: string) => store.get(key) ?? null, setItem: (key: string, text: string) => void store.set(key, text) };
  const stored = createStored({ storage: () => storage, isShot: () => false, share: vi.fn() });
  const settings: WindowSettings = {
    app: { functionality: { views: { markdown: true, page: true }, sidebars: { stacked: false }, window: { view: "text" } }, ...app },
    editor: { text: { theme: "auto", centered: { theme: "dark" } }, page: { theme: "light" } },
    theme: "auto",
    isGuidelines: true,
  };
  const host = {
    hasOverlayTitleBar: false,
    shot: null,
    setNativeTitleHidden: vi.fn(async () => undefined),
    setLanguage: vi.fn(async () => undefined),
    ...note.host,
  };
  return { store, settings, window: new WindowStore(stored, settings, host, false, note.change) };
}

const storedOf = (store: Map<string, string>, key: string) => JSON.parse(store.get(key) ?? "null");

afterEach(() => vi.useRealTimers());

describe("the window's stored layout", () => {
  it.each([
    [{ "editor.layout": "page" }, "centered"],
    [{ "editor.layout": "flush" }, "flush"],
    [{}, "centered"],
  ])("reads the layout from %j as %s", (entries, layout) => {
    expect(setUp(entries).window.layout).toBe(layout);
  });

  it("gives the format panel the settings width when it has none of its own", () => {
    expect(setUp({ "settings.width": 300 }).window.formatWidth).toBe(300);
    expect(setUp().window.formatWidth).toBe(240);
    expect(setUp({ "format.width": 200, "settings.width": 300 }).window.formatWidth).toBe(200);
  });

  it("stores what its actions change under the window keys", () => {
    const { store, window } = setUp();
    window.switchLayout("flush");
    window.resizeSidebar({ key: "outline", width: 300 });
    window.resizeSidebar({ key: "format", width: 280 });
    expect([storedOf(store, "editor.layout"), storedOf(store, "outline.width"), storedOf(store, "settings.width")]).toEqual([
      "flush",
      300,
      280,
    ]);
  });
});

describe("a screenshot window's scene", () => {
  function shotWindow(scene: Record<string, unknown>, view = "text") {
    const stored = createStored({ storage: () => null, isShot: () => true, scene: () => scene, share: vi.fn() });
    const settings: WindowSettings = {
      app: { functionality: { views: { markdown: true, page: true }, window: { view } } },
      editor: {},
      theme: "auto",
      isGuidelines: true,
    };
    const host = { hasOverlayTitleBar: false, shot: scene, setNativeTitleHidden: vi.fn(), setLanguage: vi.fn() };
    return new WindowStore(stored, settings, host);
  }

  it.each([
    [{ view: "markdown", layout: "flush" }, "text", ["markdown", "flush"]],
    [{ view: "page" }, "text", ["page", "centered"]],
    [{ layout: "flush" }, "markdown", ["markdown", "flush"]],
    [{ view: "outline" }, "page", ["text", "centered"]],
  ])("starts %j over the setting %s as %j", (scene, setting, expected) => {
    const window = shotWindow(scene, setting);
    expect([window.view, window.layout]).toEqual(expected);
  });
});

describe("a screenshot's toolbar buttons", () => {
  function shotButtons(active: unknown, view = "text") {
    const scene = { toolbar: { active }, view };
    const stored = createStored({ storage: () => null, isShot: () => true, scene: () => scene, share: vi.fn() });
    const settings: WindowSettings = {
      app: { functionality: { views: { markdown: true, page: true } } },
      editor: {},
      theme: "auto",
      isGuidelines: true,
    };
    return new WindowStore(stored, settings, {
      hasOverlayTitleBar: false,
      shot: scene,
      setNativeTitleHidden: vi.fn(),
      setLanguage: vi.fn(),
    });
  }
  const names = ["outline", "bold", "save", "markdown", "page"];

  it.each([
    [{ outline: false, bold: true, save: true }, "text", [false, true, true, false, false]],
    [{ page: true, markdown: true }, "text", [null, null, null, true, false]],
    [{ page: true }, "markdown", [null, null, null, false, true]],
    [{ page: false }, "page", [null, null, null, false, false]],
    [{ bold: "yes" }, "page", [null, null, null, false, true]],
    [null, "page", [null, null, null, null, null]],
  ])("with %j in the %s view", (active, view, expected) => {
    const window = shotButtons(active, view);
    expect(names.map((name) => window.shotButtonOn(name))).toEqual(expected);
  });

  it("lets a toolbar strip's buttons stand before the scene's", () => {
    const window = shotButtons({ bold: true });
    window.shotBarActive = { bold: false };
    expect(window.shotButtonOn("bold")).toBe(false);
  });
});

describe("panels", () => {
  it("hides format when settings show and the panels do not stand side by side", () => {
    const apart = setUp();
    apart.window.toggleSettings();
    expect([apart.window.isSettingsShown, apart.window.isFormatShown, storedOf(apart.store, "format.isShown")]).toEqual([
      true,
      false,
      false,
    ]);
    const together = setUp({}, { functionality: { sidebars: { stacked: true } } });
    together.window.toggleSettings();
    expect([together.window.isSettingsShown, together.window.isFormatShown]).toEqual([true, true]);
  });

  it("cycles everything hidden and shown again with toggleAll", () => {
    const { window } = setUp({ "settings.isShown": false });
    const state = () => [window.isToolbarShown, window.isLeftShown, window.isFormatPanelShown];
    window.toggleAll();
    expect(state()).toEqual([false, false, false]);
    window.toggleAll();
    expect(state()).toEqual([true, true, true]);
    window.toggleAll();
    expect(state()).toEqual([false, false, false]);
  });
});

describe("views and themes", () => {
  it("shows the text view for a view whose button is off", () => {
    const { window } = setUp({}, { functionality: { views: { markdown: false, page: true } } });
    window.switchView("markdown");
    expect(window.view).toBe("text");
    window.toggleLayout("page");
    expect(window.isPage).toBe(true);
    window.toggleLayout("page");
    expect(window.view).toBe("text");
  });

  it("derives the drawn theme and the guidelines from the layout and the settings", () => {
    const { window } = setUp({}, { functionality: { centeredLayout: { theme: true }, views: { page: true } } });
    expect([window.textThemeKey, window.drawnTheme, window.isGuidelinesShown]).toEqual(["editor.text.centered.theme", "dark", false]);
    window.switchLayout("flush");
    expect([window.textThemeKey, window.drawnTheme, window.isGuidelinesShown]).toEqual(["editor.text.theme", "light", false]);
    window.switchView("page");
    expect(window.drawnTheme).toBe("light");
  });

  it("sets the toolbar metrics of this platform", () => {
    const { window } = setUp();
    expect(window.topInset).toBe(48);
    window.slideToolbar(false, false);
    expect(window.topInset).toBe(0);
    expect(window.styleVariables).toContain("--toolbar-row: 48px");
  });
});

describe("find bar", () => {
  it("keeps the replace mode a new openFind chooses within 275 ms of closeFind", () => {
    vi.useFakeTimers();
    const { window } = setUp();
    window.openFind(true);
    window.closeFind();
    window.openFind(true, false);
    vi.advanceTimersByTime(300);
    expect([window.find.isShown, window.find.isReplace]).toEqual([true, true]);
    window.closeFind();
    vi.advanceTimersByTime(300);
    expect(window.find.isReplace).toBe(false);
  });

  it("opens the search of the panel in view, else the format panel's", () => {
    const { window } = setUp({ "format.isShown": false, "outline.isShown": true });
    window.searchSidebar();
    expect([window.isFormatShown, window.searches.format]).toEqual([true, ""]);
  });

  it("never shows a sidebar without content: its toggle does nothing and the search goes to the outline", () => {
    const { window } = setUp({ "format.isShown": true, "outline.isShown": false });
    window.offerSidebars(["outline"]);
    expect([window.isFormatPanelShown, window.isRightShown, window.isPreviewShown]).toEqual([false, false, false]);
    window.toggleFormat();
    window.toggleSettings();
    expect([window.isFormatPanelShown, window.isRightShown]).toEqual([false, false]);
    window.searchSidebar();
    expect([window.isLeftShown, window.searches.outline, window.searches.format]).toEqual([true, "", null]);
  });
});

describe("note mode", () => {
  const normal = { x: 100, y: 50, width: 1200, height: 800 };
  const first = { x: 820, y: 50, width: 480, height: 320 };
  const shrunk: NoteWindowState = { frame: normal, first, isMaximized: true, isFullscreen: false };

  // The window change as the page sees it: the layout switches while hidden, then the command runs.
  function noteSetUp(host: NoteHost, app: Record<string, unknown> = {}) {
    const seen: string[] = [];
    const change: WindowChange = async (command, hidden) => {
      seen.push("hide");
      await hidden();
      try {
        return await command();
      } finally {
        seen.push("show");
      }
    };
    const made = setUp(
      { "outline.isShown": true, "format.isShown": true },
      {
        functionality: {
          views: { markdown: true, page: true },
          sidebars: { stacked: false },
          window: { view: "text", note: true },
          ...app,
        },
      },
      { host, change },
    );
    return { ...made, seen };
  }

  it("shrinks into a flush note without panels and grows back to what it was", async () => {
    const host = {
      shrinkWindow: vi.fn(async () => shrunk),
      restoreWindow: vi.fn(async () => first),
    };
    const { window, seen, store } = noteSetUp(host);
    window.switchView("markdown");
    await window.toggleNote();
    expect(host.shrinkWindow).toHaveBeenCalledWith(480, 320, null);
    expect(window.isNoteMode).toBe(true);
    expect(window.noteState).toMatchObject({ window: shrunk, isShrinking: false, layout: "centered", view: "markdown" });
    expect([window.isOutlineShown, window.isFormatShown, window.layout, window.view]).toEqual([false, false, "flush", "text"]);

    await window.toggleNote();
    expect(host.restoreWindow).toHaveBeenCalledWith(shrunk);
    expect(window.isNoteMode).toBe(false);
    expect([window.isOutlineShown, window.isFormatShown, window.layout, window.view]).toEqual([true, true, "centered", "markdown"]);
    expect(seen).toEqual(["hide", "show", "hide", "show"]);
    expect(storedOf(store, "note.view")).toBe("text");
    // Not moved: the next note is placed afresh.
    expect(window.noteFrame).toBeNull();
  });

  it("goes back to a note the user moved by more than a pixel", async () => {
    const cases = [
      [{ ...first, x: 821, y: 49 }, null],
      [
        { ...first, x: 822 },
        { ...first, x: 822 },
      ],
      [
        { ...first, height: 400 },
        { ...first, height: 400 },
      ],
    ] as const;
    for (const [left, expected] of cases) {
      const host = { shrinkWindow: vi.fn(async () => shrunk), restoreWindow: vi.fn(async () => left) };
      const { window } = noteSetUp(host);
      await window.toggleNote();
      await window.toggleNote();
      expect(window.noteFrame).toEqual(expected);
      await window.toggleNote();
      expect(host.shrinkWindow).toHaveBeenLastCalledWith(480, 320, expected);
    }
  });

  it("rolls everything back when the window cannot become a note", async () => {
    const host = {
      shrinkWindow: vi.fn(async (): Promise<NoteWindowState> => {
        throw "the window is gone";
      }),
      restoreWindow: vi.fn(async () => null),
    };
    const { window, seen } = noteSetUp(host, { window: { view: "text", note: true, noteToolbar: "hidden" } });
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    await window.toggleNote();
    expect(window.isNoteMode).toBe(false);
    expect(seen).toEqual(["hide", "show"]);
    expect([window.isOutlineShown, window.isFormatShown, window.isToolbarShown, window.layout, window.view]).toEqual([
      true,
      true,
      true,
      "centered",
      "text",
    ]);
    // Nothing half-done blocks the next try.
    host.shrinkWindow.mockImplementation(async () => shrunk);
    await window.toggleNote();
    expect(window.isNoteMode).toBe(true);
    expect(window.isToolbarShown).toBe(false);
  });

  it("starts no change while one runs and none when the note button is off", async () => {
    let answer: (state: NoteWindowState) => void = () => undefined;
    const host = { shrinkWindow: vi.fn(() => new Promise<NoteWindowState>((done) => (answer = done))), restoreWindow: vi.fn() };
    const { window } = noteSetUp(host);
    const shrinking = window.toggleNote();
    await vi.waitFor(() => expect(host.shrinkWindow).toHaveBeenCalled());
    await window.toggleNote();
    expect(window.noteState?.isShrinking).toBe(true);
    expect(host.restoreWindow).not.toHaveBeenCalled();
    answer(shrunk);
    await shrinking;
    expect(window.noteState?.isShrinking).toBe(false);

    const off = noteSetUp(host, { window: { view: "text", note: false } });
    await off.window.toggleNote();
    expect(off.window.isNoteMode).toBe(false);
  });

  it("places the note anew at the right edge of its normal frame", async () => {
    const moved = { x: 10, y: 10, width: 480, height: 320 };
    const host = {
      shrinkWindow: vi.fn(async () => shrunk),
      resetNoteWindow: vi.fn(async () => first),
    };
    const { window } = noteSetUp(host);
    await window.toggleNote();
    window.noteFrame = moved;
    await window.resetNoteWindow();
    expect(host.resetNoteWindow).toHaveBeenCalledWith(480, 320, shrunk);
    expect(window.noteFrame).toBeNull();
    expect(window.noteState?.window?.first).toEqual(first);
  });
});
