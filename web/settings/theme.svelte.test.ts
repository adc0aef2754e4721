import { describe, expect, it, vi } from "vitest";
import { flushSync } from "svelte";
import { SettingsStore } from "./settings.svelte";
import { createStored } from "./stored";
import { startTheme, type ThemeWindow } from "./theme.svelte";

class FakeWindow implements ThemeWindow {
  isSystemDark = $state(false);
  systemAccent = $state<string | null>(null);
  isToolbarSidebarColored = $state(false);
  isTitleBarSidebarColored = $state(false);
  isSidebarTopsRound = $state(true);
  buttons = $state<string | undefined>("soft");
  textTheme = $state("auto");
  layout = $state("centered");
  view = $state("text");
  theme = $state("auto");
  get shownTheme(): "light" | "dark" {
    return this.theme === "dark" || (this.theme === "auto" && this.isSystemDark) ? "dark" : "light";
  }
}

function started(app: object = {}) {
  const storage = new Map<string, string>([["app.settings", JSON.stringify(app)]]);
  const settings = new SettingsStore(
    createStored({
      storage: () => ({ getItem: (key) => storage.get(key) ?? null, setItem: (key, text) => void storage.set(key, text) }),
      isShot: () => false,
      share: async () => undefined,
    }),
  );
  const win = new FakeWindow();
  const root = document.createElement("div");
  const renders: (() => void)[] = [];
  const native = {
    setTheme: vi.fn(async (_theme: string) => undefined),
    setBackground: vi.fn(async (_colour: string) => undefined),
    setTitleBar: vi.fn(async (_colour: string, _fading: boolean) => undefined),
  };
  const timers: (() => void)[] = [];
  let media: ((event: { matches: boolean }) => void) | null = null;
  const stop = startTheme({
    settings,
    window: win,
    native,
    root,
    background: () => "#202122",
    afterRender: (callback) => void renders.push(callback),
    media: {
      matches: false,
      addEventListener: (_: string, listener: unknown) => void (media = listener as typeof media),
      removeEventListener: () => void (media = null),
    },
    setTimer: (callback) => timers.push(callback),
    clearTimer: () => undefined,
  });
  const render = () => renders.splice(0).forEach((callback) => callback());
  const property = (name: string) => root.style.getPropertyValue(name);
  const change = (path: string, value: unknown) => {
    settings.setApp(path, value);
    flushSync();
  };
  return { settings, win, root, native, stop, render, property, change, timers, system: (dark: boolean) => media?.({ matches: dark }) };
}

describe("the settings store's theme values", () => {
  it("derive the toolbar gradient, handles and accent from the presets and overrides", () => {
    const { settings } = started({
      appearance: { topBars: { light: "smooth", dark: "smooth" }, topBar: { dark: { handleContrast: 40 } }, accent: "none" },
    });
    // Light: 70 % × 1.5 would pass full brightness, so it stops at 1; dark: 26 % × 1.5.
    expect(settings.toolbarGradient.light).toBe(1);
    expect(settings.toolbarGradient.dark).toBeCloseTo(0.33 * Math.cbrt(0.39), 10);
    expect(settings.handles).toEqual({ light: { contrast: 20, isFlat: false }, dark: { contrast: 40, isFlat: false } });
    expect(settings.accent).toBeNull();
  });
});

describe("the theme engine", () => {
  it("writes the tone inputs and follows a change of preset", () => {
    const { property, change, root } = started({ appearance: { tones: { light: "slate", dark: "slate" } } });
    expect(property("--tint")).toBe("#7c8894");
    expect(property("--tint--dark")).toBe("#5c88c5");
    expect(property("--lightness--page")).toBe("1");
    expect(Number(property("--lightness--input--dark"))).toBeCloseTo(0.4 * Math.cbrt(0.3), 10);
    expect(property("--labels--contrast")).toBe("30.7%");
    expect(property("--scrollbar--contrast--dark")).toBe("5%");
    change("appearance.tones.light", "pure");
    expect(property("--tint")).toBe("");
    change("appearance.tone.dark.flatInputs", true);
    expect(root.getAttribute("data-flat-inputs")).toBe("dark");
  });

  it.each<[number, string, string, string]>([
    [0, "insteadOfBorders", "1", "0"],
    [50, "insteadOfBorders", "0", "1"],
    [50, "always", "1", "1"],
    [0, "never", "0", "0"],
  ])("with border contrast %d and scroll shadows %s shows shadows %s and borders %s", (contrast, shadows, shown, borders) => {
    const { property } = started({ appearance: { topBar: { light: { borderContrast: contrast, scrollShadows: shadows } } } });
    expect([property("--shadows--shown"), property("--borders--shown")]).toEqual([shown, borders]);
  });

  it("gives named and hex group colours their light and dark forms, and the accent", () => {
    const { property, change, win } = started({ appearance: { palette: { light: "duo", dark: "ocean" }, accent: "#ff0000" } });
    expect(property("--group--headings")).toBe("oklch(from #2f7bff min(l, 0.72) c h)");
    expect(property("--group--sidebars-left--dark")).toBe("oklch(from #507486 calc(l + 0.16) calc(c * 0.8) h)");
    expect(property("--accent--dark")).toBe("oklch(from #ff0000 calc(l + 0.12) calc(c * 0.9) h)");
    change("appearance.accent", "system");
    expect(property("--accent")).toBe("");
    win.systemAccent = "#00aa00";
    flushSync();
    expect(property("--accent")).toBe("#00aa00");
  });

  it("sets the theme attribute and the native theme, and no transition runs while the shown theme switches", () => {
    const { root, native, change, render, win } = started();
    expect(root.hasAttribute("data-theme")).toBe(false);
    expect(native.setTheme).toHaveBeenLastCalledWith("auto");
    render();
    change("appearance.theme", "dark");
    win.theme = "dark";
    flushSync();
    expect(root.getAttribute("data-theme")).toBe("dark");
    expect(native.setTheme).toHaveBeenLastCalledWith("dark");
    expect(root.hasAttribute("data-switching")).toBe(true);
    render();
    expect(root.hasAttribute("data-switching")).toBe(false);
  });

  // The title bar's colour is read from a probe the browser resolves: proven in the real program.
  it("sends the background once per render and fades the toolbar's colouring within one theme", () => {
    const { native, render, win, root, timers, system } = started();
    render();
    expect(native.setBackground.mock.calls).toEqual([["rgb(32, 33, 34)"]]);
    win.isToolbarSidebarColored = true;
    win.isTitleBarSidebarColored = true;
    flushSync();
    expect(root.getAttribute("data-toolbar")).toBe("sidebar");
    expect(root.hasAttribute("data-toolbar-fading")).toBe(true);
    timers.splice(0).forEach((callback) => callback());
    expect(root.hasAttribute("data-toolbar-fading")).toBe(false);
    // The system turning dark is taken into the window store and repaints the native parts.
    system(true);
    flushSync();
    expect(win.isSystemDark).toBe(true);
    expect(root.hasAttribute("data-toolbar-fading")).toBe(false);
    render();
    expect(native.setBackground).toHaveBeenCalledTimes(2);
  });

  it("stops watching when stopped", () => {
    const { stop, change, property } = started();
    stop();
    change("appearance.tones.light", "slate");
    expect(property("--tint")).toBe("");
  });
});
