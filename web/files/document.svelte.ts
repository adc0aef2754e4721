// The `document` store: the one document of a window, its controllers (saving, files), showing
// and reloading what was opened, and passing edits and setting changes to the saving controller.
import { afterPaint, whenIdle } from "../lib/idle";
import { defineStore, effectScope, watch } from "../lib/store.svelte";
import { provideEditorHost } from "../editor/host.svelte";
import { editorStore } from "../editor/editor.svelte";
import { noFormat } from "../editor/format/state";
import type { PublishedFormats } from "../editor/outline/formats";
import { applyChange, familiesOf, getPath, settingsLineChange, writeSettingsLine, type Settings } from "../document";
import { defaultPaper, matchPaper, settingsOfPaper } from "../document/style/paper";
import platform from "../platform";
import type { Platform, Point } from "../platform/types";
import { settingsStore } from "../settings/settings.svelte";
import { paperChecks } from "../settings/theme.svelte";
import { FilesController, type Importer, type OpenedDocument, type TextpackReader } from "./files";
import { formatGroups, initialDocument, isWritten, type FormatRecord, type ImageThemes } from "./formats";
import { importFile } from "./imports";
import { pictureTypeOf } from "./pictures";
import { ImagesController } from "./images/images";
import { say } from "../words/words.svelte";
import { textWidth } from "../document/style/paper";
import type { Recent, RecentStorage } from "./recent";
import { Saving } from "./saveAs";
import { pageFonts, preloadFamilies } from "../fonts";
import type { Convert } from "./saving";
import { Exporting, systemFaces, type ExportingDeps } from "./exporting";
import type { PageSource } from "../write/options";

/// What the store uses of the settings store.
export type DocumentSettings = Pick<
  ReturnType<typeof settingsStore.use>,
  "app" | "isAutosave" | "looks" | "page" | "paper" | "defaultPaper" | "readDocumentSettings" | "writeStyle" | "styleLine"
>;

/// What the store uses of the editor store.
export type DocumentEditor = Pick<
  ReturnType<typeof editorStore.use>,
  | "fileText"
  | "getLength"
  | "load"
  | "reload"
  | "focus"
  | "layOutAnew"
  | "relinkImages"
  | "insertImages"
  | "placeAtPoint"
  | "showDropCaret"
  | "setImagePath"
  | "picturesChanged"
>;

/// What the store is made with.
export interface DocumentDeps {
  platform: Platform;
  settings: () => DocumentSettings;
  editor: () => DocumentEditor;
  storage: RecentStorage | null;
  /// The page address's query, for a page outside the program.
  search?: string;
  convert?: Convert;
  importer?: Importer;
  readTextpack?: TextpackReader;
  /// The font files of the PDF export.
  fontFiles?: ExportingDeps["fontFiles"];
  /// Loads the embedded faces of the style roles and of the Markdown view.
  loadFonts?: () => Promise<void>;
}

/// Find results as the find bar shows them.
export interface Found {
  count: number;
  current: number;
  isDone: boolean;
}

const ignore = () => undefined;
const sameSize = (a: { width: number; height: number }, b: { width: number; height: number }) =>
  a.width === b.width && a.height === b.height;

/// The text with an imported document's settings or paper written in as its settings line.
export function withImportedSettings(document: OpenedDocument, userPaper: { width: number; height: number }): string {
  const { text, settings, paper } = document;
  let line: string | null = null;
  if (settings) line = writeSettingsLine({ settings: settings as Settings, rest: [] });
  else if (paper) {
    const matched = matchPaper(paper.width, paper.height);
    const isFactory = sameSize(matched, defaultPaper());
    if (isFactory && sameSize(matched, userPaper)) return text;
    line = writeSettingsLine(isFactory ? null : { settings: { page: settingsOfPaper(matched) } as Settings, rest: [] });
  }
  if (line === null) return text;
  return applyChange(text, settingsLineChange(text, line));
}

/// The document store of one window.
export class DocumentStore {
  name = $state("");
  isEdited = $state(false);
  recentFiles = $state.raw<Recent[]>([]);
  sections = $state.raw<readonly { id: string; title: string; level: number }[]>([]);
  activeSection = $state(-1);
  focusedSections = $state.raw<{ first: number; last: number } | null>(null);
  formats = $state.raw<PublishedFormats>({ ...noFormat, own: null });
  found = $state.raw<Found>({ count: 0, current: -1, isDone: false });
  variables = $state.raw<{ name: string; value: string }[]>([]);
  text = $state("");

  saving: Saving | null = null;
  files: FilesController | null = null;
  images: ImagesController | null = null;
  exporting: Exporting | null = null;
  pageSource: PageSource | null = null;

  readonly #deps: DocumentDeps;
  // How far a long import has come, shown in the title while it reads.
  #reading: string | null = null;

  constructor(deps: DocumentDeps) {
    this.#deps = deps;
  }

  get #platform(): Platform {
    return this.#deps.platform;
  }

  get #isShot(): boolean {
    return this.#platform.shot !== null;
  }

  /// The window title: a screenshot scene's title, else the document's name.
  get title(): string {
    const title = this.#platform.shot?.title;
    return typeof title === "string" ? title : this.name;
  }

  /// The user turned the TextBundle format on.
  get isTextBundle(): boolean {
    return getPath(this.#deps.settings().app, "functionality.formats.textbundle") === true;
  }

  /// The save dialog's format groups: Markdown always, the others as the settings allow.
  get saveFormatGroups(): FormatRecord[][] {
    const switches = getPath(this.#deps.settings().app, "functionality.formats") as Record<string, unknown> | undefined;
    return formatGroups(this.isTextBundle)
      .map((group) =>
        group.filter((format) => isWritten(format) && (format.extensions[0] === "md" || switches?.[format.extensions[0]] !== false)),
      )
      .filter((group) => group.length > 0);
  }

  /// The save dialog's formats as one list.
  get saveFormats(): FormatRecord[] {
    return this.saveFormatGroups.flat();
  }

  /// The look that foreign formats keep outside the text: styles, page and paper.
  get look(): string {
    const settings = this.#deps.settings();
    return JSON.stringify({ styles: settings.looks, page: settings.page, paper: settings.paper });
  }

  #copies(): { interval: number; format: string } | null {
    const app = this.#deps.settings().app;
    const files = getPath(app, "functionality.files") as
      { autosave?: unknown; copies?: unknown; interval?: unknown; copy?: { format?: unknown } } | undefined;
    if (this.#isShot || files?.autosave !== true || files.copies !== true) return null;
    const interval = typeof files.interval === "number" ? files.interval : 5;
    return { interval, format: typeof files.copy?.format === "string" ? files.copy.format : "* - YYMMDD - HHmmss" };
  }

  /// Makes the controllers and takes over the page's first document.
  start(): void {
    if (this.saving) return;
    provideEditorHost({ document: () => this });
    const settings = this.#deps.settings;
    const editor = this.#deps.editor;
    const saving = new Saving({
      host: this.#platform,
      getText: () => editor().fileText(),
      getLength: () => editor().getLength(),
      isAuto: settings().isAutosave && !this.#isShot,
      convert: this.#deps.convert ?? ((...args) => this.exporting!.convert(...args)),
      getLook: () => this.look,
      idle: (run) => void whenIdle(run, 150),
      getFormats: () => this.saveFormats,
      getCopies: () => this.#copies(),
      relink: (links) => editor().relinkImages(links),
      getImageThemes: () => (getPath(settings().app, "functionality.content.images") ?? {}) as ImageThemes,
      writeStyle: () => settings().writeStyle(),
      onChange: ({ name, isEdited }) => {
        this.isEdited = isEdited;
        this.name = name;
        this.#setTitle();
        this.files?.addRecent(saving.path);
        this.files?.report();
      },
    });
    this.saving = saving;
    const fontFiles = this.#deps.fontFiles ?? (() => Promise.reject(new Error("No fonts can be read here.")));
    const exporting = new Exporting({
      host: this.#platform,
      settings,
      text: () => editor().fileText(),
      saving: () => this.saving,
      formats: () => this.saveFormats,
      fontFiles,
      storage: pageStorage(),
      paperChecks,
      pictures: (path) => this.images!.bytes(path),
    });
    this.exporting = exporting;
    this.pageSource = {
      options: (text) => exporting.options("pdf", { text }),
      sizes: (text) => this.images!.sizes(text),
      values: (text) => exporting.values(text),
      faces: systemFaces(fontFiles),
    };
    this.images = new ImagesController({
      host: this.#platform,
      saving,
      getEditor: () => editor(),
      getText: () => editor().fileText(),
      getColumn: () => {
        const { paper, page } = settings();
        return (textWidth(paper, (page as { margin?: { left: number; right: number } }).margin) * 4) / 3;
      },
      storage: pageStorage(),
      say,
      getImageThemes: () => (getPath(settings().app, "functionality.content.images") ?? {}) as ImageThemes,
    });
    this.files = new FilesController({
      host: this.#platform,
      saving,
      show: (document) => this.show(document),
      reload: (document) => this.reload(document),
      untitled: () => ({ path: null, ...initialDocument({ isApp: true }) }),
      onRecent: (list) => (this.recentFiles = list),
      storage: this.#deps.storage,
      importer: this.#deps.importer,
      reading: (progress) => {
        this.#reading = progress;
        this.#setTitle();
      },
      readTextpack: this.#deps.readTextpack,
      keepWebPictures: () => this.#keepWebPictures(),
    });
    const first = initialDocument({ isApp: this.#platform.isApp, search: this.#deps.search });
    this.text = first.text;
    saving.load({ path: null, name: first.name, text: first.text });
    this.name = first.name;
    this.#setTitle();
    if (first.text !== "") editor().load(first.text);
    // The faces load once the first frame is drawn, so they never hold up the first paint.
    const loadFonts = this.#deps.loadFonts;
    if (loadFonts) afterPaint(() => void loadFonts().catch(ignore));
  }

  // The pictures of an opened web page are downloaded and linked from the document's own store,
  // without the download counting as an edit.
  async #keepWebPictures(): Promise<void> {
    const saving = this.saving!;
    const store = saving.images;
    const text = this.#deps.editor().fileText() ?? "";
    const { keepWebPictures } = await import("./images/web");
    const kept = await keepWebPictures(text, (address) => this.#platform.fetchUrl(address), store);
    if (kept.size === 0 || saving.images !== store) return;
    const isSaved = !saving.isEdited;
    saving.paused(() => this.#deps.editor().relinkImages(kept));
    if (isSaved) saving.savedText = this.#deps.editor().fileText() ?? saving.savedText;
  }

  #setTitle(): void {
    void this.#platform.setTitle(this.#reading ?? this.title).catch(ignore);
  }

  /// Shows a document opened into the window.
  show(document: OpenedDocument): void {
    const saving = this.saving!;
    const settings = this.#deps.settings();
    const text = withImportedSettings(document, settings.defaultPaper);
    this.images?.forget();
    saving.load({ ...document, text });
    this.files?.addRecent(document.path);
    this.name = saving.name;
    this.isEdited = false;
    this.#setTitle();
    this.found = { count: 0, current: -1, isDone: false };
    this.exporting?.opened();
    const editor = this.#deps.editor();
    saving.paused(() => editor.load(text));
    settings.readDocumentSettings();
    saving.opened();
    this.files?.report();
    editor.focus();
    editor.layOutAnew();
  }

  /// Shows the new version of the file after it changed on disk.
  reload(document: OpenedDocument): void {
    const saving = this.saving!;
    const settings = this.#deps.settings();
    const text = withImportedSettings(document, settings.defaultPaper);
    saving.load({ ...document, text });
    saving.paused(() => this.#deps.editor().reload(text));
    settings.readDocumentSettings();
    saving.opened();
    if (this.images) this.#deps.editor().picturesChanged(this.images.reloaded());
  }

  /// Keeps the saving controller in step with the look and the autosave and copy settings.
  watchRules(): () => void {
    return effectScope(() => {
      watch(
        () => this.look,
        () => this.saving?.restyled(),
      );
      watch(
        () => this.#deps.settings().isAutosave,
        (isOn) => this.saving?.setAuto(isOn && !this.#isShot),
      );
      watch(
        () => getPath(this.#deps.settings().app, "functionality.files.interval"),
        () => this.saving?.retime(),
      );
    });
  }

  /// The text was edited.
  edited(): void {
    this.saving?.edited();
    this.#deps.settings().readDocumentSettings();
  }

  /// Takes the frontmatter's variables as the editor publishes them.
  setVariables(list: { name: string; value: string }[]): void {
    this.variables = list;
  }

  /// The editor's file text, or null while no editor holds one.
  fileText(): string | null {
    return this.#deps.editor().fileText();
  }

  /// Files dropped on the window: pictures go into the text, anything else opens as documents.
  dropFiles(paths: string[], point: Point | null): void {
    if (paths.length === 0) return;
    const editor = this.#deps.editor();
    if (paths.every((path) => pictureTypeOf(path) !== null)) {
      const place = point ? editor.placeAtPoint(point.x, point.y) : null;
      if (this.images) void this.images.addPaths(paths, place);
      else editor.insertImages(paths, place);
      return;
    }
    if (this.#platform.hasWindows) void this.files?.openPaths(paths);
    else void this.files?.openPath(paths[0]);
  }

  /// Files dragged over the window: the drop caret follows only while they are pictures.
  dragFiles(paths: string[] | null, point: Point | null = null): void {
    const editor = this.#deps.editor();
    const isPictures = paths !== null && paths.length > 0 && paths.every((path) => pictureTypeOf(path) !== null);
    editor.showDropCaret(isPictures && point ? editor.placeAtPoint(point.x, point.y) : null);
  }
}

function pageStorage(): RecentStorage | null {
  try {
    return (globalThis as { localStorage?: RecentStorage }).localStorage ?? null;
  } catch {
    return null;
  }
}

/// The document store of this window.
export const documentStore = defineStore(
  "document",
  () =>
    new DocumentStore({
      platform,
      settings: () => settingsStore.use(),
      editor: () => editorStore.use(),
      storage: pageStorage(),
      importer: importFile,
      search: (globalThis as { location?: { search?: string } }).location?.search,
      fontFiles: (family, weight, bold) => pageFonts().record(family, weight, bold),
      loadFonts: () => {
        const settings = settingsStore.use();
        return preloadFamilies([...Object.values(familiesOf(settings.looks)), settings.markdownLook?.font?.family]);
      },
      readTextpack: async (bytes) => (await import("./bundles/textpack")).readTextpack(bytes),
    }),
);
