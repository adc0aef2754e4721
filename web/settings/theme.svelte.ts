// The theme engine: turns the appearance settings into the root element's custom properties and
// data attributes that the token sheet reads, and tells the native window its theme, background
// and title-bar colour once the page shows them.
import { effectScope, watch } from "../lib/store.svelte";
import { hexOf, readColour } from "../lib/colour";
import { colorPair, contrastShare, lightness, toolbarGroups, type Palette, type Theme, type Tone, type TopBar } from "./presets";

/// What the engine reads of the settings store.
export interface ThemeSettings {
  readonly theme: string;
  readonly topBar: Record<Theme, TopBar>;
  readonly tone: Record<Theme, Tone>;
  readonly groupColors: Record<Theme, Palette>;
  readonly borderContrast: Record<Theme, number>;
  readonly scrollShadows: Record<Theme, string>;
  readonly iconsContrast: Record<Theme, number>;
  readonly handles: Record<Theme, { contrast: number; isFlat: boolean }>;
  readonly toolbarGradient: Record<Theme, number>;
  readonly accent: string | null;
}

/// What the engine reads of the window store, and the system preference it keeps there.
export interface ThemeWindow {
  readonly shownTheme: Theme;
  readonly buttons: string | undefined;
  readonly isToolbarSidebarColored: boolean;
  readonly isTitleBarSidebarColored: boolean;
  readonly isSidebarTopsRound: boolean;
  readonly systemAccent: string | null;
  readonly textTheme: string;
  readonly layout: string;
  readonly view: string;
  isSystemDark: boolean;
}

/// The native look commands (failures are dropped).
export interface ThemeNative {
  setTheme(theme: string): Promise<void>;
  setBackground(colour: string): Promise<void>;
  setTitleBar(colour: string, fading: boolean): Promise<void>;
}

/// Everything the engine works with.
export interface ThemeDeps {
  settings: ThemeSettings;
  window: ThemeWindow;
  native: ThemeNative;
  /// The editor's drawn background colour as CSS, or "" when it draws none.
  background(): string;
  root?: HTMLElement;
  /// Runs after the next render.
  afterRender?(callback: () => void): void;
  /// The system's dark preference.
  media?: Pick<MediaQueryList, "matches" | "addEventListener" | "removeEventListener"> | null;
  /// The fade timer (tests pass their own).
  setTimer?(callback: () => void, ms: number): unknown;
  clearTimer?(timer: unknown): void;
}

const themes: readonly Theme[] = ["light", "dark"];
const fadeTime = 275;
const ignore = () => undefined;
const kebab = (name: string) => name.replace(/[A-Z]/g, (letter) => "-" + letter.toLowerCase());

const nextRender = (callback: () => void) => {
  if (typeof requestAnimationFrame === "function") requestAnimationFrame(() => callback());
  else setTimeout(callback, 0);
};

function systemMedia(): ThemeDeps["media"] {
  try {
    return typeof matchMedia === "function" ? matchMedia("(prefers-color-scheme: dark)") : null;
  } catch {
    return null;
  }
}

/// An "rgb(...)" text of a colour read back from the page, or null.
function rgbText(colour: string): string | null {
  const rgba = readColour(colour);
  return rgba && rgba.alpha > 0 ? `rgb(${rgba.red}, ${rgba.green}, ${rgba.blue})` : null;
}

/// The title bar's colour as "rgb(r, g, b)", as the theme draws it; null when it is transparent.
export function titleBarColour(root: HTMLElement): string | null {
  const probe = document.createElement("div");
  const token = root.getAttribute("data-title-bar") === "sidebar" ? "--color--toolbar-gradient" : "--color--background--primary";
  probe.style.cssText = `position: absolute; width: 0; height: 0; visibility: hidden; background: var(${token});`;
  root.appendChild(probe);
  const colour = rgbText(getComputedStyle(probe).backgroundColor);
  probe.remove();
  return colour;
}

/// Starts the engine: applies everything once and keeps it applied; gives the stop function.
export function startTheme(deps: ThemeDeps): () => void {
  const root = deps.root ?? document.documentElement;
  const { settings, window: win, native } = deps;
  const afterRender = deps.afterRender ?? nextRender;
  const setTimer = deps.setTimer ?? ((callback, ms) => setTimeout(callback, ms));
  const clearTimer = deps.clearTimer ?? ((timer) => clearTimeout(timer as ReturnType<typeof setTimeout>));
  const media = deps.media === undefined ? systemMedia() : deps.media;

  const set = (name: string, value: string | number | null) =>
    value === null ? root.style.removeProperty(name) : root.style.setProperty(name, String(value));
  const attribute = (name: string, value: string | null) => (value === null ? root.removeAttribute(name) : root.setAttribute(name, value));
  const both = (name: string, light: string | number | null, dark: string | number | null) => {
    set(name, light);
    set(name + "--dark", dark);
  };

  const applyTheme = () => {
    const theme = settings.theme === "light" || settings.theme === "dark" ? settings.theme : null;
    attribute("data-theme", theme);
    native.setTheme(theme ?? "auto").catch(ignore);
  };
  const applyButtons = () => attribute("data-buttons", win.buttons ?? null);
  const applyGroups = () => {
    for (const group of toolbarGroups) {
      const [light] = colorPair(settings.groupColors.light[group], "calc(l + 0.16) calc(c * 0.8) h");
      const [, dark] = colorPair(settings.groupColors.dark[group], "calc(l + 0.16) calc(c * 0.8) h");
      both(`--group--${kebab(group)}`, light, dark);
    }
  };
  const applyAccent = () => {
    const colour = settings.accent === "system" ? win.systemAccent : settings.accent;
    const [light, dark] = colour ? colorPair(colour, "calc(l + 0.12) calc(c * 0.9) h") : [null, null];
    both("--accent", light, dark);
  };
  const applyGradient = () => both("--lightness--toolbar-gradient", settings.toolbarGradient.light, settings.toolbarGradient.dark);
  const applyIcons = () => both("--contrast--icons", settings.iconsContrast.light / 100, settings.iconsContrast.dark / 100);
  const applyHandles = () => {
    const { light, dark } = settings.handles;
    both("--handles--contrast", contrastShare(light.contrast, 10), contrastShare(dark.contrast, 5));
    both(
      "--handles--contrast--hover",
      contrastShare(Math.min(light.contrast + 20, 100), 10),
      contrastShare(Math.min(dark.contrast + 10, 100), 5),
    );
    both("--handles--flat", light.isFlat ? 1 : 0, dark.isFlat ? 1 : 0);
  };
  const applyTops = () => attribute("data-sidebar-tops", win.isSidebarTopsRound ? "round" : null);
  const applyBorders = () => {
    const r = lightness("light", settings.tone.light.secondaryBrightness);
    const i = lightness("dark", settings.tone.dark.secondaryBrightness);
    const { light, dark } = settings.borderContrast;
    set("--borders--offset", (-light / 50) * 0.45 * (0.472 * r - 0.321));
    set("--borders--offset--dark", Math.sqrt(dark / 50) * Math.max(0.25 - 0.9 * i, 0.06));
    both("--borders--shown", light > 0 ? 1 : 0, dark > 0 ? 1 : 0);
  };
  const applyTones = () => {
    const { light, dark } = settings.tone;
    both("--lightness--page", lightness("light", light.primaryBrightness), lightness("dark", dark.primaryBrightness));
    both("--lightness--sidebar", lightness("light", light.secondaryBrightness), lightness("dark", dark.secondaryBrightness));
    both("--lightness--input", lightness("light", light.tertiaryBrightness), lightness("dark", dark.tertiaryBrightness, 0.4));
    both("--labels--contrast", contrastShare(light.labelContrast, 10), contrastShare(dark.labelContrast, 10));
    both("--scrollbar--contrast", `${light.scrollbarContrast}%`, `${dark.scrollbarContrast}%`);
    const flat = themes.filter((theme) => settings.tone[theme].flatInputs);
    attribute("data-flat-inputs", flat.length ? flat.join(" ") : null);
    both("--tint", light.tint ? colorPair(light.tint, "")[0] : null, dark.tint ? colorPair(dark.tint, "")[0] : null);
    applyBorders();
  };
  const applyShadows = () => {
    const shown = (theme: Theme) => {
      const way = settings.scrollShadows[theme];
      if (way === "always") return 1;
      if (way === "insteadOfBorders") return settings.borderContrast[theme] === 0 ? 1 : 0;
      return 0;
    };
    both("--shadows--shown", shown("light"), shown("dark"));
  };

  let fadeTimer: unknown = null;
  const applyColouring = (isFading: boolean) => {
    attribute("data-toolbar", win.isToolbarSidebarColored ? "sidebar" : null);
    attribute("data-title-bar", win.isTitleBarSidebarColored ? "sidebar" : null);
    if (!isFading) return;
    if (fadeTimer !== null) clearTimer(fadeTimer);
    root.setAttribute("data-toolbar-fading", "");
    fadeTimer = setTimer(() => {
      fadeTimer = null;
      root.removeAttribute("data-toolbar-fading");
    }, fadeTime);
  };

  // The native colours are read once per render, from what the page then shows.
  let isBackgroundDue = false;
  let titleBarDue: { isFading: boolean } | null = null;
  let isStopped = false;
  const sendBackground = () => {
    if (isBackgroundDue) return;
    isBackgroundDue = true;
    afterRender(() => {
      isBackgroundDue = false;
      if (isStopped) return;
      const drawn = rgbText(deps.background());
      const colour = drawn ?? rgbText(getComputedStyle(root).getPropertyValue("--color--background--primary"));
      if (colour) native.setBackground(colour).catch(ignore);
    });
  };
  const sendTitleBar = (isFading = false) => {
    if (titleBarDue) {
      titleBarDue.isFading ||= isFading;
      return;
    }
    titleBarDue = { isFading };
    afterRender(() => {
      const fading = titleBarDue?.isFading ?? false;
      titleBarDue = null;
      if (isStopped) return;
      const colour = titleBarColour(root);
      if (colour) native.setTitleBar(colour, fading).catch(ignore);
    });
  };

  applyTheme();
  applyButtons();
  applyGroups();
  applyAccent();
  applyGradient();
  applyIcons();
  applyHandles();
  applyTops();
  applyTones();
  applyShadows();
  applyColouring(false);
  sendBackground();
  sendTitleBar();

  const json = (value: unknown) => JSON.stringify(value);
  const stopWatching = effectScope(() => {
    watch(
      () => settings.theme,
      () => {
        applyTheme();
        sendBackground();
        sendTitleBar();
      },
    );
    watch(
      () => win.shownTheme,
      () => {
        // No transition runs while the theme switches.
        root.setAttribute("data-switching", "");
        afterRender(() => root.removeAttribute("data-switching"));
      },
    );
    watch(() => win.buttons, applyButtons);
    watch(() => json(settings.groupColors), applyGroups);
    watch(() => json([settings.accent, win.systemAccent]), applyAccent);
    watch(
      () => json(settings.toolbarGradient),
      () => {
        applyGradient();
        sendTitleBar();
      },
    );
    watch(() => json(settings.iconsContrast), applyIcons);
    watch(() => json(settings.handles), applyHandles);
    watch(
      () => json(settings.tone),
      () => {
        applyTones();
        sendBackground();
        sendTitleBar();
      },
    );
    watch(() => json(settings.borderContrast), applyBorders);
    watch(() => json([settings.scrollShadows, settings.borderContrast]), applyShadows);
    watch(
      () => json([win.isToolbarSidebarColored, win.isTitleBarSidebarColored, win.shownTheme]),
      (_, former) => {
        const isSameTheme = former !== undefined && JSON.parse(former)[2] === win.shownTheme;
        applyColouring(isSameTheme);
        if (isSameTheme) sendTitleBar(true);
      },
    );
    watch(() => win.isSidebarTopsRound, applyTops);
    watch(() => json([win.textTheme, win.layout, win.view]), sendBackground);
  });

  const followSystem = (event: { matches: boolean }) => {
    win.isSystemDark = event.matches;
    sendBackground();
    sendTitleBar();
  };
  media?.addEventListener("change", followSystem);

  return () => {
    isStopped = true;
    stopWatching();
    media?.removeEventListener("change", followSystem);
    if (fadeTimer !== null) clearTimer(fadeTimer);
  };
}

/// The colours of task checkboxes on paper: the secondary text and the accent as the paper shows them.
export function paperChecks(): { ring: string; fill: string } | null {
  if (typeof document === "undefined" || !document.body) return null;
  const probe = document.createElement("div");
  probe.className = "paper-colors";
  probe.style.cssText =
    "position: absolute; visibility: hidden; color: var(--color--text--secondary); background-color: var(--color--accent);";
  document.body.appendChild(probe);
  const style = getComputedStyle(probe);
  const ring = hexOf(style.color);
  const fill = hexOf(style.backgroundColor);
  probe.remove();
  return ring && fill ? { ring, fill } : null;
}
