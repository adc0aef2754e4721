// The window store: this window's own layout (text layout, view, toolbar, sidebars and their
// widths), the system's theme and accent, the find bar and the sidebar searches, the metrics and
// theme answers derived from them, and the actions the menus and components call.
import { defineStore, effectScope, watch } from "../lib/store.svelte";
import { getPath } from "../document";
import { applyLanguage } from "../words";
import { tick } from "svelte";
import platform from "../platform";
import type { Frame, NoteWindowState, Platform } from "../platform/types";
import { changeWindow, type ChangeScene } from "./noteChange";
import { settingsStore } from "../settings/settings.svelte";
import { pageStored, type StoredSettings } from "../settings/stored";

/// What the window store reads of the settings store.
export interface WindowSettings {
  readonly app: Record<string, unknown>;
  readonly editor: Record<string, unknown>;
  readonly theme: string;
  readonly isGuidelines: boolean;
  /// The top-bar looks per theme, once the theme engine provides them.
  readonly topBar?: Partial<Record<"light" | "dark", TopBarLook>>;
  tellUpdateCheck?(value: unknown, former: unknown): void;
}

/// The top-bar values the window store reads.
export interface TopBarLook {
  buttons?: string;
  asSidebars?: string;
  sidebarTopsRound?: boolean;
  borderContrast?: number;
}

/// What the components registered with `connect` may offer the store.
export interface WindowPart {
  slideTop?(change: () => void): void;
  placeInsets?(): void;
  followCaret?(): void;
  focus?(field?: string): void;
  [member: string]: unknown;
}

/// The find bar's state.
export interface FindState {
  isShown: boolean;
  isReplace: boolean;
  query: { text: string; isCase: boolean; isWord: boolean };
  replace: string;
}

/// The key of a sidebar.
export type SidebarKey = "outline" | "format" | "settings";
type ShownField = "isOutlineShown" | "isFormatShown" | "isSettingsShown";
const fieldKeys: Record<ShownField, string> = {
  isOutlineShown: "outline.isShown",
  isFormatShown: "format.isShown",
  isSettingsShown: "settings.isShown",
};

/// The platform's interface metrics on this platform.
export const linuxMetrics = {
  titleBar: 0,
  toolbar: { rowCapsules: 48, rowBoxes: 48, below: 0 },
  textEdge: 0,
  textHeadingEdge: 0,
  caretAfterMark: 0,
};

const after = (callback: () => void) => void queueMicrotask(callback);

/// What a window that is a note goes back to.
export interface NoteState {
  isOutlineShown: boolean;
  isFormatShown: boolean;
  isSettingsShown: boolean;
  layout: "centered" | "flush";
  view: "text" | "markdown" | "page";
  /// The toolbar's state before, when note mode hid it; null when it was left alone.
  isToolbarShown: boolean | null;
  /// What the platform did to the window; null until the shrink has answered.
  window: NoteWindowState | null;
  isShrinking: boolean;
}

/// The size of a note in logical pixels.
export const noteSize = { width: 480, height: 320 };

/// Runs a native window change with the page hidden; `hidden` switches the layout meanwhile.
export type WindowChange = <T>(command: () => Promise<T>, hidden: () => Promise<void>) => Promise<T>;

type NoteHost = Pick<Platform, "shrinkWindow" | "restoreWindow" | "resetNoteWindow">;
type Host = Pick<Platform, "hasOverlayTitleBar" | "setNativeTitleHidden" | "setLanguage" | "shot"> & Partial<NoteHost>;

// Two frames the same within a pixel: the user did not move or resize the note.
function isSameFrame(one: Frame | null, other: Frame | null): boolean {
  if (!one || !other) return false;
  return (["x", "y", "width", "height"] as const).every((key) => {
    const a = one[key],
      b = other[key];
    return typeof a === "number" && typeof b === "number" && Math.abs(a - b) <= 1;
  });
}

/// The window store of one window.
export class WindowStore {
  #stored: StoredSettings;
  #settings: WindowSettings;
  #platform: Host;
  #parts = new Map<string, WindowPart>();
  #change: WindowChange;
  #isNoteChanging = false;
  #replaceReset: ReturnType<typeof setTimeout> | null = null;

  layout = $state<"centered" | "flush">("centered");
  view = $state<"text" | "markdown" | "page">("text");
  isToolbarShown = $state(true);
  areSidebarsHidden = $state(false);
  isOutlineShown = $state(true);
  outlineWidth = $state(240);
  isFormatShown = $state(true);
  formatWidth = $state(240);
  isSettingsShown = $state(false);
  settingsWidth = $state(240);
  isFullscreen = $state(false);
  isSystemDark = $state(false);
  systemAccent = $state<string | null>(null);
  isLayoutInstant = $state(false);
  isTextUnderToolbar = $state(false);
  noteState = $state.raw<NoteState | null>(null);
  noteView = $state<"text" | "markdown">("text");
  noteFrame = $state.raw<Frame | null>(null);
  find = $state<FindState>({ isShown: false, isReplace: false, query: { text: "", isCase: false, isWord: false }, replace: "" });
  searches = $state<Record<SidebarKey, string | null>>({ outline: null, format: null, settings: null });
  stats = $state<{ isShown: boolean; results: unknown[]; progress: unknown }>({ isShown: false, results: [], progress: null });
  platformOwn = $state.raw<Record<string, unknown>>({});
  shotBarActive = $state.raw<Record<string, boolean> | null>(null);
  isShotEvenGaps = $state(false);
  /// The sidebars the body has content for; every one until the body says.
  offeredSidebars = $state<Record<SidebarKey, boolean>>({ outline: true, format: true, settings: true });

  constructor(stored: StoredSettings, settings: WindowSettings, host: Host, isSystemDark = false, change?: WindowChange) {
    this.#stored = stored;
    this.#settings = settings;
    this.#platform = host;
    this.#change = change ?? ((command, hidden) => changeWindow(this.#scene(), command, hidden));
    const read = <T>(key: string, fallback: T) => {
      const value = stored.readStored<unknown>(key, fallback);
      return typeof value === typeof fallback ? (value as T) : fallback;
    };
    this.layout = stored.readStoredChoice("editor.layout", ["centered", "flush"] as const);
    // A screenshot scene may name the view; an ordinary window starts with the app setting's.
    const setting = getPath(settings.app, "functionality.window.view");
    const view = host.shot ? stored.readStored<unknown>("editor.view", setting) : setting;
    this.view = view === "markdown" || view === "page" ? view : "text";
    this.isToolbarShown = read("toolbar.isShown", true);
    this.areSidebarsHidden = read("sidebars.isHidden", false);
    this.isOutlineShown = read("outline.isShown", true);
    this.outlineWidth = read("outline.width", 240);
    this.isFormatShown = read("format.isShown", true);
    this.formatWidth = read("format.width", read("settings.width", 240));
    this.isSettingsShown = read("settings.isShown", false);
    this.settingsWidth = read("settings.width", 240);
    this.isSystemDark = isSystemDark;
    this.noteView = stored.readStoredChoice("note.view", ["text", "markdown"] as const);
  }

  #app = (path: string) => getPath(this.#settings.app, path);
  #on = (path: string) => this.#app(path) === true;

  get isPage() {
    return this.view === "page";
  }
  get isMarkdownShown() {
    return this.view === "markdown";
  }
  get isNoteMode() {
    return this.noteState !== null;
  }
  get isUnderlineButtonShown() {
    return this.#on("functionality.editor.underline");
  }
  get isCodeButtonShown() {
    return this.#on("functionality.editor.code");
  }
  get isEnterParagraph() {
    return this.#on("functionality.editor.newParagraph");
  }
  get isMarkdownButtonShown() {
    return this.#on("functionality.views.markdown");
  }
  get isPageButtonShown() {
    return this.#on("functionality.views.page");
  }
  get isNoteButtonShown() {
    return this.#on("functionality.window.note");
  }
  get isLeftShown() {
    return !this.areSidebarsHidden && this.isOutlineShown && this.offeredSidebars.outline;
  }
  get isRightShown() {
    return !this.areSidebarsHidden && this.isSettingsShown && this.offeredSidebars.settings;
  }
  get isFormatPanelShown() {
    return !this.areSidebarsHidden && this.isFormatShown && this.offeredSidebars.format;
  }
  get isPreviewShown() {
    return this.isRightShown || this.isFormatPanelShown;
  }
  get isSideBySide() {
    return this.#on("functionality.sidebars.stacked");
  }
  get #isSeparate() {
    return this.#on("functionality.sidebars.separate");
  }
  get sidebars() {
    return [
      { key: "outline", side: "left", isShown: this.isLeftShown, width: this.outlineWidth },
      { key: "format", side: "right", isShown: this.isFormatPanelShown, width: this.#isSeparate ? this.formatWidth : this.settingsWidth },
      { key: "settings", side: "right", isShown: this.isRightShown, width: this.settingsWidth },
    ];
  }
  get shownTheme(): "light" | "dark" {
    const theme = this.#settings.theme;
    return theme === "dark" || (theme === "auto" && this.isSystemDark) ? "dark" : "light";
  }
  get #topBar(): TopBarLook {
    return this.#settings.topBar?.[this.shownTheme] ?? {};
  }
  get buttons() {
    return this.#topBar.buttons;
  }
  get isToolbarSidebarColored() {
    const as = this.#topBar.asSidebars;
    return as === "always" || as === "exceptTitleBar" || (as === "withSidebars" && this.#isAnySidebarShown);
  }
  get #isAnySidebarShown() {
    return this.isLeftShown || this.isRightShown || this.isFormatPanelShown;
  }
  get isTitleBarSidebarColored() {
    const as = this.#topBar.asSidebars;
    if (as === "always") return true;
    if (as === "exceptTitleBar") return this.isToolbarShown;
    return as === "withSidebars" && this.#isAnySidebarShown;
  }
  get isSidebarTopsRound() {
    return this.#topBar.sidebarTopsRound === true && (this.#topBar.borderContrast ?? 0) === 0;
  }
  get textThemeKey() {
    return this.layout === "centered" && this.#on("functionality.centeredLayout.theme")
      ? "editor.text.centered.theme"
      : "editor.text.theme";
  }
  get textTheme() {
    return getPath(this.#settings.editor, this.textThemeKey.slice(7)) as string;
  }
  get drawnTheme() {
    if (this.isPage) return getPath(this.#settings.editor, "page.theme") as string;
    return this.textTheme === "auto" ? this.shownTheme : this.textTheme;
  }
  get handleGap() {
    const where = this.isPage ? "page" : this.layout === "centered" ? "text.centered" : "text.flush";
    return getPath(this.#settings.editor, `${where}.handle.gap`) as number;
  }
  get isGuidelinesShown() {
    const theme = this.textTheme;
    const agrees = theme === "auto" || (theme === "dark") === (this.shownTheme === "dark");
    return this.#settings.isGuidelines && !this.isPage && this.layout === "centered" && agrees;
  }
  get platform() {
    const out = JSON.parse(JSON.stringify(linuxMetrics)) as Record<string, unknown>;
    for (const [path, value] of Object.entries(this.platformOwn)) {
      const steps = path.split(".");
      let at = out;
      for (const step of steps.slice(0, -1)) at = (at[step] ??= {}) as Record<string, unknown>;
      at[steps[steps.length - 1]] = value;
    }
    return out as typeof linuxMetrics & { toolbarFullscreen?: typeof linuxMetrics.toolbar };
  }
  get hasTitleBar() {
    return this.#platform.hasOverlayTitleBar && !this.isFullscreen;
  }
  get isAnyShown() {
    return this.isToolbarShown || this.isLeftShown || this.isRightShown || this.isFormatPanelShown;
  }
  /// The toolbar buttons a screenshot forces on or off: staging's strip, else the scene's.
  get shotActive(): Record<string, unknown> | null {
    const toolbar = this.#platform.shot?.toolbar as { active?: unknown } | undefined;
    const active = toolbar?.active;
    return (
      this.shotBarActive ??
      (active !== null && typeof active === "object" && !Array.isArray(active) ? (active as Record<string, unknown>) : null)
    );
  }
  /// Whether a screenshot shows a toolbar button as on; null leaves it to the window. The view
  /// buttons show one view: markdown before page, and the text view when the current one is set off.
  shotButtonOn(name: string): boolean | null {
    const active = this.shotActive;
    if (!active) return null;
    if (name === "markdown" || name === "page") {
      const shown =
        active.markdown === true ? "markdown" : active.page === true ? "page" : active[this.view] === false ? "text" : this.view;
      return shown === name;
    }
    return typeof active[name] === "boolean" ? active[name] : null;
  }
  get isToggleInToolbar() {
    const toolbar = this.#platform.shot?.toolbar as { toggle?: unknown } | undefined;
    return !this.hasTitleBar || (this.isToolbarShown && toolbar?.toggle === true);
  }
  get isToggleOverText() {
    return this.isToggleInToolbar && !this.isToolbarShown && !this.isPreviewShown;
  }
  get titleBarHeight() {
    return this.hasTitleBar ? (this.platform.titleBar ?? 0) : 0;
  }
  get toolbarSizes() {
    const metrics = this.platform;
    return this.hasTitleBar ? metrics.toolbar : (metrics.toolbarFullscreen ?? metrics.toolbar);
  }
  get toolbarRow() {
    const sizes = this.toolbarSizes;
    return this.buttons === "soft" || this.isShotEvenGaps ? sizes.rowCapsules : sizes.rowBoxes;
  }
  get findRowHeight() {
    return this.toolbarRow + this.toolbarSizes.below;
  }
  get topInset() {
    if (this.find.isShown) return this.titleBarHeight + this.findRowHeight;
    if (this.isToolbarShown) return this.titleBarHeight + this.toolbarRow + this.toolbarSizes.below;
    return this.titleBarHeight;
  }
  get styleVariables(): string {
    const metrics = this.platform;
    return [
      `--title-bar-height: ${this.titleBarHeight}px`,
      `--toolbar-row: ${this.toolbarRow}px`,
      `--toolbar-below: ${this.toolbarSizes.below}px`,
      "--section-gap: 18px",
      "--group-gap: 18px",
      `--text-edge: ${metrics.textEdge}px`,
      `--text-heading-edge: ${metrics.textHeadingEdge}px`,
      `--caret-after-mark: ${metrics.caretAfterMark}px`,
      "--toolbar-slide-duration: 275ms",
      "--toolbar-slide-easing: ease",
      "--toolbar-hide-easing: ease",
    ].join("; ");
  }

  /// Registers a component of the interface under a key.
  connect(key: string, part: WindowPart | null): void {
    if (part) this.#parts.set(key, part);
    else this.#parts.delete(key);
  }

  /// A registered component, for staging a screenshot.
  connected(key: string): WindowPart | undefined {
    return this.#parts.get(key);
  }

  #part(key: string): WindowPart | undefined {
    return this.#parts.get(key);
  }
  #slide(change: () => void): void {
    const body = this.#part("body");
    if (body?.slideTop) body.slideTop(change);
    else change();
  }
  #placeInsets(): void {
    this.#part("body")?.placeInsets?.();
  }
  #set<K extends keyof this>(field: K, key: string, value: this[K]): void {
    this[field] = value;
    this.#stored.writeStored(key, value);
  }

  /// Shows or hides the toolbar, keeping the sidebars.
  toggleToolbar(): void {
    this.slideToolbar(!this.isToolbarShown, false);
  }

  /// Cycles nothing shown → toolbar → everything hidden.
  toggleAll(): void {
    if (!this.isAnyShown) this.slideToolbar(true, false);
    else if (this.isToolbarShown) this.slideToolbar(false, true);
    else this.hideSidebars(true);
  }

  /// Slides the toolbar in or out and hides or shows the sidebars with it.
  slideToolbar(isShown: boolean, areHidden: boolean): void {
    this.#slide(() => {
      this.#set("isToolbarShown", "toolbar.isShown", isShown);
      this.hideSidebars(areHidden);
    });
  }

  /// Hides or shows the sidebars.
  hideSidebars(areHidden: boolean): void {
    this.#set("areSidebarsHidden", "sidebars.isHidden", areHidden);
  }

  /// Shows or hides the outline.
  toggleOutline(): void {
    this.showSidebar("isOutlineShown", "outline");
  }
  /// Shows or hides the format panel.
  toggleFormat(): void {
    this.showSidebar("isFormatShown", "format");
  }
  /// Shows or hides the settings panel.
  toggleSettings(): void {
    this.showSidebar("isSettingsShown", "settings");
  }

  /// Says which sidebars have content; the others are never shown and their toggles do nothing.
  offerSidebars(keys: readonly SidebarKey[]): void {
    this.offeredSidebars = { outline: keys.includes("outline"), format: keys.includes("format"), settings: keys.includes("settings") };
  }

  /// Shows a panel while the sidebars are hidden, else toggles it; the two right panels share
  /// their place unless they stand side by side.
  showSidebar(field: ShownField, key: SidebarKey): void {
    if (!this.offeredSidebars[key]) return;
    const wereHidden = this.areSidebarsHidden;
    const isShown = wereHidden ? true : !this[field];
    this.#set(field, fieldKeys[field], isShown);
    const other: ShownField | null = field === "isFormatShown" ? "isSettingsShown" : field === "isSettingsShown" ? "isFormatShown" : null;
    if (isShown && other && !this.isSideBySide && this[other]) this.#set(other, fieldKeys[other], false);
    if (wereHidden) this.toggleToolbar();
  }

  /// Sets the three panels at once.
  setShown(shown: Partial<Record<ShownField, boolean>>): void {
    for (const field of Object.keys(fieldKeys) as ShownField[]) {
      const value = shown[field];
      if (typeof value === "boolean") this.#set(field, fieldKeys[field], value);
    }
    this.#placeInsets();
  }

  /// Sets and stores a sidebar's width.
  resizeSidebar({ key, width }: { key: SidebarKey; width: number }): void {
    if (key === "outline") this.#set("outlineWidth", "outline.width", width);
    else if (key === "format" && this.#isSeparate) this.#set("formatWidth", "format.width", width);
    else this.#set("settingsWidth", "settings.width", width);
  }

  /// The View menu's layout toggles.
  toggleLayout(kind: "markdown" | "centered" | "page"): void {
    if (kind === "markdown") this.toggleMarkdown();
    else if (kind === "centered") this.switchCentered(this.layout !== "centered");
    else if (this.isPageButtonShown || this.isPage) this.switchView(this.isPage ? "text" : "page");
  }

  /// Switches between the centred and the flush layout.
  switchCentered(isOn: boolean): void {
    this.switchLayout(isOn ? "centered" : "flush");
    if (!this.isPage) after(() => this.#part("body")?.followCaret?.());
  }

  /// Sets and stores the text layout.
  switchLayout(layout: "centered" | "flush"): void {
    this.#set("layout", "editor.layout", layout);
    this.#placeInsets();
  }

  /// Shows a view; a view whose button is off shows the text view instead.
  switchView(view: "text" | "markdown" | "page"): void {
    if ((view === "page" && !this.isPageButtonShown) || (view === "markdown" && !this.isMarkdownButtonShown)) view = "text";
    this.view = view;
    this.#placeInsets();
  }

  /// Switches between the Markdown view and the text view.
  toggleMarkdown(): void {
    if (this.isMarkdownButtonShown || this.isMarkdownShown) this.switchView(this.isMarkdownShown ? "text" : "markdown");
  }

  /// Takes the full-screen state the native side reports.
  setFullscreen(isFullscreen: boolean): void {
    this.isFullscreen = isFullscreen;
  }
  /// Takes the desktop's accent colour.
  setSystemAccent(accent: string | null): void {
    this.systemAccent = accent;
  }

  // The page's own elements, found when a change starts.
  #scene(): ChangeScene {
    const find = (selector: string) => (typeof document === "undefined" ? null : document.querySelector<HTMLElement>(selector));
    return {
      page: find(".app"),
      backdrop: find("#backdrop"),
      background: () => {
        const editor = find(".cm-editor") ?? find(".app");
        return editor ? getComputedStyle(editor).backgroundColor : "";
      },
      scrollToCaret: () => void this.#editorCall("scrollToCaret"),
      settled: () => tick(),
    };
  }

  /// Runs a window change of note mode with the page hidden, switching the layout meanwhile.
  changeNoteWindow<T>(command: () => Promise<T>, hidden: () => void): Promise<T> {
    return this.#change(command, async () => {
      this.isLayoutInstant = true;
      try {
        hidden();
        await tick();
      } finally {
        this.isLayoutInstant = false;
      }
    });
  }

  /// Shrinks the window into a note, or grows a note back to what it was.
  async toggleNote(): Promise<void> {
    const state = this.noteState;
    if (state === null) return this.#enterNote();
    if (state.isShrinking || this.#isNoteChanging) return;
    return this.#leaveNote(state);
  }

  #restorePanels(state: NoteState): void {
    this.setShown({ isOutlineShown: state.isOutlineShown, isFormatShown: state.isFormatShown, isSettingsShown: state.isSettingsShown });
    if (state.isToolbarShown !== null && state.isToolbarShown !== this.isToolbarShown) this.toggleToolbar();
  }

  async #enterNote(): Promise<void> {
    const host = this.#platform;
    if (!this.isNoteButtonShown || this.#isNoteChanging || !host.shrinkWindow) return;
    const hidesToolbar = this.#app("functionality.window.noteToolbar") === "hidden";
    const before: NoteState = {
      isOutlineShown: this.isOutlineShown,
      isFormatShown: this.isFormatShown,
      isSettingsShown: this.isSettingsShown,
      layout: this.layout,
      view: this.view,
      isToolbarShown: hidesToolbar ? this.isToolbarShown : null,
      window: null,
      isShrinking: true,
    };
    this.#isNoteChanging = true;
    this.noteState = before;
    this.setShown({ isOutlineShown: false, isFormatShown: false, isSettingsShown: false });
    if (hidesToolbar && this.isToolbarShown) this.toggleToolbar();
    try {
      const window = await this.changeNoteWindow(
        () => host.shrinkWindow!(noteSize.width, noteSize.height, this.noteFrame),
        () => {
          this.switchLayout("flush");
          this.switchView(this.noteView);
        },
      );
      this.noteState = { ...before, window, isShrinking: false };
    } catch (error) {
      // Never a note with a hidden page: the window and the page go back to what they were (the
      // platform has given the window its maximised or full-screen state back).
      console.error("the window could not become a note", error);
      this.noteState = null;
      this.#restorePanels(before);
      this.isLayoutInstant = true;
      this.switchLayout(before.layout);
      this.switchView(before.view);
      await tick();
      this.isLayoutInstant = false;
    } finally {
      this.#isNoteChanging = false;
    }
  }

  async #leaveNote(state: NoteState): Promise<void> {
    const host = this.#platform;
    this.#isNoteChanging = true;
    this.noteState = null;
    this.#restorePanels(state);
    try {
      await tick();
      this.#set("noteView", "note.view", this.isMarkdownShown ? "markdown" : "text");
      const window = state.window;
      const left = await this.changeNoteWindow(
        () => (window && host.restoreWindow ? host.restoreWindow(window) : Promise.resolve(null)),
        () => {
          this.switchLayout(state.layout);
          this.switchView(state.view);
        },
      );
      // A note the user moved or resized is where the next one goes.
      this.noteFrame = left === null || isSameFrame(left, window?.first ?? null) ? null : left;
    } catch (error) {
      console.error("the note could not grow back", error);
    } finally {
      this.#isNoteChanging = false;
    }
  }

  /// Places the note anew at the right edge of the window's normal frame.
  async resetNoteWindow(): Promise<void> {
    this.noteFrame = null;
    const state = this.noteState;
    const host = this.#platform;
    if (!state?.window || state.isShrinking || this.#isNoteChanging || !host.resetNoteWindow) return;
    const window = state.window;
    this.#isNoteChanging = true;
    try {
      const first = await this.changeNoteWindow(
        () => host.resetNoteWindow!(noteSize.width, noteSize.height, window),
        () => undefined,
      );
      if (this.noteState === state) this.noteState = { ...state, window: { ...window, first } };
    } catch (error) {
      console.error("the note could not be placed anew", error);
    } finally {
      this.#isNoteChanging = false;
    }
  }

  /// Opens the find bar, taking the editor's selection as the query when focused.
  openFind(isReplace = false, isFocused = true): void {
    if (this.#replaceReset !== null) clearTimeout(this.#replaceReset);
    this.#replaceReset = null;
    const wasReplace = this.find.isShown && this.find.isReplace;
    if (isFocused && !(isReplace && wasReplace)) {
      const selection = this.#editorCall("selectionText");
      if (typeof selection === "string" && selection) this.find.query = { ...this.find.query, text: selection };
    }
    this.find.isReplace = isReplace;
    if (!this.find.isShown) this.#slide(() => (this.find.isShown = true));
    this.#editorCall("setQuery", this.find.query, isFocused);
    if (isFocused) after(() => this.#part("find")?.focus?.(wasReplace ? "replace" : "find"));
  }

  /// Closes the find bar; the replace mode goes 275 ms later unless the bar opened again.
  closeFind(): void {
    if (this.find.isShown) this.#slide(() => (this.find.isShown = false));
    if (this.#replaceReset !== null) clearTimeout(this.#replaceReset);
    this.#replaceReset = setTimeout(() => {
      this.#replaceReset = null;
      if (!this.find.isShown) this.find.isReplace = false;
    }, 275);
    this.#editorCall("clearQuery");
    this.#part("editor")?.focus?.();
  }

  /// Flips the replace mode and focuses the field it brings.
  toggleReplace(): void {
    this.find.isReplace = !this.find.isReplace;
    after(() => this.#part("find")?.focus?.(this.find.isReplace ? "replace" : "find"));
  }

  /// Sets the query and gives it to the editor, searching from the cursor.
  setFindQuery(query: FindState["query"]): void {
    this.find.query = query;
    this.#editorCall("setQuery", query, true);
  }

  /// Sets the replacement text.
  setReplaceText(text: string): void {
    this.find.replace = text;
  }

  /// Finds the next match in a direction, opening the bar when needed.
  findNext(isBackward = false): void {
    if (this.find.query.text === "") this.openFind();
    else if (!this.find.isShown) this.openFind(false, false);
    else this.#editorCall("findNext", isBackward);
  }

  /// Makes the editor's selection the query.
  findSelection(): void {
    const text = this.#editorCall("selectionText");
    if (typeof text === "string") this.find.query = { ...this.find.query, text };
    if (this.find.isShown) this.#editorCall("setQuery", this.find.query, true);
  }

  /// Closes the bar and empties the query.
  forgetFind(): void {
    if (this.find.isShown) this.closeFind();
    this.find.query = { ...this.find.query, text: "" };
  }

  #editorCall(name: string, ...args: unknown[]): unknown {
    const member = this.#part("editor")?.[name];
    return typeof member === "function" ? (member as (...a: unknown[]) => unknown)(...args) : undefined;
  }

  /// Opens the search field of a sidebar.
  openSearch(key: SidebarKey): void {
    if (this.searches[key] === null) this.searches[key] = "";
    after(() => this.#part(`search.${key}`)?.focus?.());
  }
  /// Sets a sidebar's search text.
  setSearch(key: SidebarKey, text: string): void {
    this.searches[key] = text;
  }
  /// Closes a sidebar's search field.
  closeSearch(key: SidebarKey): void {
    this.searches[key] = null;
  }
  /// Opens or closes a sidebar's search field.
  toggleSearch(key: SidebarKey): void {
    if (this.searches[key] === null) this.openSearch(key);
    else this.closeSearch(key);
  }
  /// Opens the search of the panel in view, else shows the format panel with its search.
  searchSidebar(): void {
    if (this.isFormatPanelShown) this.openSearch("format");
    else if (this.isRightShown) this.openSearch("settings");
    else if (this.isLeftShown && this.#on("functionality.sidebars.outline.search")) this.openSearch("outline");
    else if (this.offeredSidebars.format) {
      this.showSidebar("isFormatShown", "format");
      this.openSearch("format");
    } else if (this.offeredSidebars.outline) {
      if (!this.isLeftShown) this.showSidebar("isOutlineShown", "outline");
      this.openSearch("outline");
    }
  }

  /// A view whose button is off gives way to the text view.
  #checkView(): void {
    if ((this.isPage && !this.isPageButtonShown) || (this.isMarkdownShown && !this.isMarkdownButtonShown)) this.view = "text";
  }

  /// Starts the window's rules; returns the function that stops them.
  watchRules(): () => void {
    this.#checkView();
    return effectScope(() => {
      watch(
        () => (this.#app("appearance.language") as string) ?? "auto",
        (setting) => applyLanguage(setting, { sendLanguage: (code) => this.#platform.setLanguage(code) }),
        // At once too: the page's language and the native menus start in the chosen language.
        { immediate: true },
      );
      watch(
        () => this.#app("about.updates"),
        (value, former) => this.#settings.tellUpdateCheck?.(value, former),
        { immediate: true },
      );
      watch(
        () => this.hasTitleBar,
        (hasTitleBar) => void this.#platform.setNativeTitleHidden(hasTitleBar).catch(() => undefined),
      );
      watch(
        () => [this.isPageButtonShown, this.isMarkdownButtonShown].join(),
        () => this.#checkView(),
      );
      watch(
        () => this.isNoteButtonShown,
        (isShown) => {
          if (!isShown && this.noteState !== null) void this.toggleNote();
        },
      );
      watch(
        () => this.isSideBySide,
        (isSideBySide) => {
          if (!isSideBySide && this.isFormatShown && this.isSettingsShown) this.#set("isFormatShown", "format.isShown", false);
        },
      );
    });
  }
}

function systemDark(): boolean {
  try {
    return typeof matchMedia === "function" && matchMedia("(prefers-color-scheme: dark)").matches;
  } catch {
    return false;
  }
}

/// The window store of this window.
export const windowStore = defineStore("window", () => new WindowStore(pageStored, settingsStore.use(), platform, systemDark()));
