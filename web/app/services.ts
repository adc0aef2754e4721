import type { Point } from "../platform/types";
import { editorStore } from "../editor/editor.svelte";
import { pageViewStore } from "../editor/zoom";
import { documentStore } from "../files/document.svelte";
import { settingsStore } from "../settings/settings.svelte";
import { startTheme } from "../settings/theme.svelte";
import platform from "../platform";
import { windowStore } from "../window/window.svelte";
import { storeContext } from "../lib/store.svelte";
import { setMenuSources, setMenuTargets, wireMenu, type FeatureItem } from "../commands/dispatch.svelte";
import { showAbout } from "../ui/about/about";
import { startAutoCentered } from "../ui/autoCentered.svelte";
import { watchTerms } from "../ui/terms.svelte";
import { Recorder } from "../editor/recording/recorder";
import { appDefaults, editorFactory } from "../settings/schema";
import { loadShotFonts } from "./shotFonts";

type AppRecord = {
  shortcuts?: Record<string, unknown>;
  functionality?: { views?: Record<string, unknown>; window?: { note?: unknown } };
};

// The native menu follows the app settings; its View and Edit ids run the window store's actions.
function startMenus(): () => void {
  const settings = settingsStore.use();
  const view = windowStore.use();
  const app = () => settings.app as AppRecord;
  setMenuSources({
    storedShortcuts: () => (app().shortcuts ?? {}) as never,
    isShown: (item: FeatureItem) =>
      item === "format"
        ? view.offeredSidebars.format
        : item === "note"
          ? app().functionality?.window?.note !== false
          : app().functionality?.views?.[item] !== false,
  });
  const files = () => documentStore.use();
  // The makers' Dev menu starts and stops it; an ordinary build never sends those ids.
  const recorder = new Recorder({
    now: () => performance.now(),
    date: () => new Date(),
    context: () => ({
      view: view.view,
      layout: view.layout,
      width: window.innerWidth,
      height: window.innerHeight,
      theme: settings.theme,
      path: files().saving?.path ?? null,
      own: { app: settings.appOwn, editor: settings.editorOwn, defaults: settings.userDefaults },
      defaults: { app: appDefaults, editor: editorFactory },
    }),
    view: () => editorStore.use().view(),
    target: window,
    focused: () => document.activeElement,
    info: (report) => console.info(report),
    error: (what, failure) => console.error(what, failure),
    writeClipboard: (report) => platform.writeClipboard(report, ""),
  });
  setMenuTargets({
    recorder: { start: () => recorder.start(), stop: () => recorder.stop(), note: (id) => recorder.note(id) },
    actions: {
      new: () => void files().files?.newDocument(),
      open: () => void files().files?.openFile(),
      save: () => void files().saving?.save({ isAsked: true }),
      saveAs: () => void files().saving?.saveAs(),
      saveCopy: () => void files().exporting?.saveCopy(),
      print: () => void files().exporting?.print(),
      insertImage: () => void files().images?.pick(),
      toolbar: () => view.toggleToolbar(),
      outline: () => view.toggleOutline(),
      format: () => view.toggleFormat(),
      settings: () => view.toggleSettings(),
      centered: () => view.toggleLayout("centered"),
      page: () => view.toggleLayout("page"),
      markdown: () => view.toggleLayout("markdown"),
      searchSidebar: () => view.searchSidebar(),
      find: () => view.openFind(),
      findReplace: () => view.openFind(true),
      findNext: () => view.findNext(),
      findPrevious: () => view.findNext(true),
      findSelection: () => view.findSelection(),
      toggleAll: () => view.toggleAll(),
      note: () => void view.toggleNote(),
      jumpToSelection: () => editorStore.use().jumpToSelection(),
      about: () => showAbout(),
    },
  });
  return wireMenu();
}

/// Stops what a start function started.
export type Stop = () => void;

const none = () => undefined;

/// What the window store shows of itself to the interface root.
export interface WindowView {
  /// The custom properties of the window's layout, as an inline style text.
  readonly styleVariables: string;
  /// The window draws a title bar of its own.
  readonly hasTitleBar: boolean;
}

/// The calls that the start of the interface and the interface root make into the stores and
/// services of the window. Each member is the one place where its owner plugs in; until the
/// owner exists the member does nothing.
export interface StartServices {
  /// The context that the mounted components find their stores in.
  storeContext(): Map<unknown, unknown>;
  /// Loads a screenshot platform's interface fonts; a font that fails is skipped.
  loadShotFonts(platform: string): Promise<void>;
  /// Registers the font faces that draw key symbols.
  registerSymbolFonts(): void;
  /// Starts the theme engine of the window.
  startTheme(): Stop;
  /// Starts keeping the native menus, view items and shortcuts in step.
  startMenus(): Stop;
  /// Starts the automatic switch between centred and flush layout.
  startAutoCentered(): Stop;
  /// Starts the terms-of-use check.
  watchTerms(): Stop;
  /// Takes the screenshot of a screenshot window.
  shoot(): void;

  document: {
    start(): void;
    watchRules(): Stop;
    dropFiles(paths: string[], position: Point | null): void;
    dragFiles(paths: string[] | null, position?: Point | null): void;
    files: {
      openGiven(path: string, isTaken: boolean): Promise<boolean>;
      stoppedOpening(path: string): Promise<void>;
      fileChanged(path: string): void;
    };
    images: { filesChanged(paths: string[]): void };
    saving: { release(): Promise<boolean> };
  };
  window: {
    view(): WindowView;
    watchRules(): Stop;
    setFullscreen(isFullscreen: boolean): void;
    setSystemAccent(accent: string | null): void;
  };
  settings: {
    readDocumentSettings(): void;
    setNewRelease(release: unknown, options?: { isAsked?: boolean }): void;
    startUpdate(): void;
    setUpdateProgress(progress: unknown): void;
  };
  editor: {
    applySetting(key: string, value: unknown): void;
    layOutAnew(): void;
  };
  pageView: { readScreen(): void };
}

/// The services of this page; later parts of the interface replace their own members.
export const services: StartServices = {
  storeContext: () => {
    // The root's components find the window's stores made before they mount.
    settingsStore.use();
    windowStore.use();
    documentStore.use();
    return storeContext();
  },
  loadShotFonts: (platform) => loadShotFonts(platform),
  registerSymbolFonts: none,
  startTheme: () =>
    startTheme({
      settings: settingsStore.use(),
      window: windowStore.use(),
      native: platform,
      background: () => editorStore.use().background(),
    }),
  startMenus,
  startAutoCentered: () => startAutoCentered({ view: windowStore.use(), settings: settingsStore.use() }),
  watchTerms: () => watchTerms({ settings: settingsStore.use(), native: platform, app: __BUILD__.version }),
  shoot: none,
  document: {
    start: () => documentStore.use().start(),
    watchRules: () => documentStore.use().watchRules(),
    dropFiles: (paths, position) => documentStore.use().dropFiles(paths, position),
    dragFiles: (paths, position) => documentStore.use().dragFiles(paths, position ?? null),
    files: {
      // Before the store started nothing can be opened, so no path is taken.
      openGiven: (path, isTaken) => documentStore.use().files?.openGiven(path, isTaken) ?? Promise.resolve(false),
      stoppedOpening: (path) => documentStore.use().files?.stoppedOpening(path) ?? Promise.resolve(),
      fileChanged: (path) => void documentStore.use().files?.fileChanged(path),
    },
    images: { filesChanged: (paths) => void documentStore.use().images?.filesChanged(paths) },
    // Without a saving controller there is nothing to save, so the window may close.
    saving: { release: () => documentStore.use().saving?.release() ?? Promise.resolve(true) },
  },
  window: {
    view: () => windowStore.use(),
    watchRules: () => windowStore.use().watchRules(),
    setFullscreen: (isFullscreen) => windowStore.use().setFullscreen(isFullscreen),
    setSystemAccent: (accent) => windowStore.use().setSystemAccent(accent),
  },
  settings: {
    readDocumentSettings: () => settingsStore.use().readDocumentSettings(),
    setNewRelease: (release, options) => settingsStore.use().update.setNewRelease(release, options),
    startUpdate: () => void settingsStore.use().update.startUpdate(),
    setUpdateProgress: (progress) => settingsStore.use().update.setUpdateProgress(progress),
  },
  editor: {
    applySetting: (key, value) => editorStore.use().applySetting(key, value),
    layOutAnew: () => editorStore.use().layOutAnew(),
  },
  pageView: { readScreen: () => pageViewStore.use().readScreen() },
};
