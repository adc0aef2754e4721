import { afterEach, describe, expect, it, vi } from "vitest";
import { createStored } from "../settings/stored";
import { WindowStore, type WindowSettings } from "./window.svelte";

function setUp(entries: Record<string, unknown> = {}, app: Record<string, unknown> = {}) {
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
  };
  return { store, settings, window: new WindowStore(stored, settings, host) };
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
});
