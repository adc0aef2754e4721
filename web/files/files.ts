// The files controller of a window: opening documents (new, Open dialog, recent files, paths
// given to the window), reading a file by its kind, changes on disk, and what the native
// registry is told about the window.
import { failureText, toFileError } from "../platform/fileError";
import type { Asset, BundleRead, BytesRead, DocumentRead, PickedFile, Platform } from "../platform/types";
import { lostList, say } from "../words";
import { extensionOf, folderOf, isImportPath, nameOf, openExtensions, stemOf } from "./formats";
import type { PaperRecord } from "../document/style/paper";
import { RecentFiles, type RecentStorage, type Recent } from "./recent";
import type { Saving } from "./saveAs";
import { ImageStore } from "./pictures";

/// A document opened into the window: what `show`, `reload` and the saving controller's `load` take.
export interface OpenedDocument {
  path: string | null;
  name: string;
  text: string;
  modified?: number | null;
  time?: number | null;
  encoding?: string | null;
  /// Whether the document was opened through a link, which saving then writes through.
  isLink?: boolean;
  directory?: string | null;
  format?: string | null;
  properties?: unknown;
  lost?: string[] | null;
  images?: ImageStore;
  source?: string | null;
  isPdf?: boolean;
  isScanned?: boolean;
  /// Imported paper in points.
  paper?: Pick<PaperRecord, "width" | "height"> | null;
  /// Imported style settings, written into the text as its settings line.
  settings?: Record<string, unknown> | null;
}

/// What a converter makes of a foreign file.
export interface ImportResult {
  text: string;
  images?: Asset[];
  isScanned?: boolean;
  lost?: string[];
  format: string;
  isSavable?: boolean;
  properties?: unknown;
  paper?: Pick<PaperRecord, "width" | "height"> | null;
  settings?: Record<string, unknown> | null;
}

/// Reads a foreign file (by its name) into Markdown; arrives with the converters. `onPage` hears
/// of each page read of a format that has pages.
export type Importer = (bytes: Uint8Array, name: string, onPage?: (done: number, total: number) => void) => Promise<ImportResult>;

/// Reads a TextPack archive into its text and pictures; arrives with the TextPack module.
export type TextpackReader = (bytes: Uint8Array, name: string) => Promise<{ text: string; images: Asset[] }>;

/// The facade members the files controller uses.
export type FilesHost = Pick<
  Platform,
  | "readFile"
  | "readBytes"
  | "readBundle"
  | "pickFile"
  | "pickPath"
  | "openPaths"
  | "newWindow"
  | "closeSpare"
  | "recentFiles"
  | "setRecent"
  | "onRecent"
  | "setDocument"
  | "fileModified"
  | "askToReload"
  | "tell"
  | "hasWindows"
  | "shot"
>;

/// What the document store gives the files controller.
export interface FilesOptions {
  host: FilesHost;
  saving: Saving;
  show: (document: OpenedDocument) => void;
  reload: (document: OpenedDocument) => void;
  /// A new untitled document, for a page without windows of its own.
  untitled: () => OpenedDocument;
  onRecent: (list: Recent[]) => void;
  storage: RecentStorage | null;
  importer?: Importer;
  /// Shows how far a long import has come, as text; null when it is over.
  reading?: (progress: string | null) => void;
  readTextpack?: TextpackReader;
  /// Fetches the web pictures of an opened web page; arrives with the web pictures module.
  keepWebPictures?: () => Promise<void>;
}

const ignore = () => undefined;
const isBundleRead = (file: PickedFile): file is BundleRead => "images" in file && Array.isArray(file.images);
const isTextRead = (file: PickedFile): file is DocumentRead => "text" in file && typeof file.text === "string";

/// The files controller of one window.
export class FilesController {
  readonly #options: FilesOptions;
  readonly #host: FilesHost;
  readonly recentFiles: RecentFiles;

  constructor(options: FilesOptions) {
    this.#options = options;
    this.#host = options.host;
    this.recentFiles = new RecentFiles(options.host, options.storage, options.onRecent);
    void this.recentFiles.start();
  }

  /// The recent list.
  get recent(): Recent[] {
    return this.recentFiles.recent;
  }

  /// Reads a path by its kind: a bundle folder, bytes for a converter or a TextPack, else text.
  readByKind(path: string): Promise<PickedFile> {
    const extension = extensionOf(path);
    if (extension === "textbundle") return this.#host.readBundle(path);
    if (extension === "textpack" || isImportPath(path)) return this.#host.readBytes(path);
    return this.#host.readFile(path);
  }

  /// A new document: a new window, or in a page without windows a new document in it.
  async newDocument(): Promise<void> {
    if (this.#host.hasWindows) return this.#host.newWindow();
    await this.open(this.#options.untitled());
  }

  /// The Open dialog; the chosen path opens as the native side opens paths.
  async openFile(): Promise<void> {
    if (!this.#host.hasWindows) {
      await this.open(await this.read(async () => (await this.#host.pickFile([...openExtensions])) ?? Promise.reject(null)));
      return;
    }
    let path: string | null;
    try {
      path = await this.#host.pickPath([...openExtensions]);
    } catch (failure) {
      // A dialog that failed is told: it is no cancel.
      return this.#tellUnopened(failure);
    }
    if (path) await this.openPaths([path]);
  }

  /// Hands paths to the native side, which opens them where it opens paths; a failure is told.
  async openPaths(paths: string[]): Promise<void> {
    try {
      await this.#host.openPaths(paths);
    } catch (failure) {
      await this.#tellUnopened(failure);
    }
  }

  async #tellUnopened(failure: unknown): Promise<void> {
    await this.#host.tell(say("messages.open.title"), failureText(failure)).catch(ignore);
  }

  /// Opens an entry of the recent files.
  async openRecent(path: string): Promise<void> {
    if (this.#host.hasWindows) return this.openPaths([path]);
    const document = await this.read(() => this.readByKind(path));
    if (document) await this.open(document);
    else this.recentFiles.removeRecent(path);
  }

  /// Opens a path in this window.
  async openPath(path: string): Promise<void> {
    await this.open(await this.read(() => this.readByKind(path)));
  }

  /// Opens a path the native side gave this window; whether it opened.
  async openGiven(path: string, isTaken: boolean): Promise<boolean> {
    const document = await this.read(() => this.readByKind(path));
    if (document) {
      await this.open(document);
      return true;
    }
    this.recentFiles.removeRecent(path);
    this.report();
    if (isTaken && this.#isUntouched()) await this.#host.closeSpare().catch(ignore);
    return false;
  }

  /// The window's last page died while opening a path: the user is told, and it stays unopened.
  async stoppedOpening(path: string): Promise<void> {
    this.report();
    await this.#host.tell(say("messages.open.title"), say("messages.open.stopped", { name: nameOf(path) })).catch(ignore);
  }

  #isUntouched(): boolean {
    const saving = this.#options.saving;
    return saving.path === null && !saving.isEdited && saving.savedText === "";
  }

  /// Shows a document once the current one may go, and tells what an import left behind.
  async open(document: OpenedDocument | null): Promise<void> {
    if (!document || !(await this.#options.saving.release())) return;
    this.#options.show(document);
    if (/\.html?$/i.test(document.source ?? document.name)) await this.#options.keepWebPictures?.().catch(ignore);
    const lost = document.lost && document.lost.length > 0 ? lostList(document.lost) : null;
    const tell = (title: string, text: string) => void this.#host.tell(title, text).catch(ignore);
    if (document.source && document.isPdf) {
      const kind = document.isScanned ? "scans" : (document.images?.entries().length ?? 0) > 0 ? "pictures" : "text";
      const texts = [say("messages.opened.pdf." + kind), ...(lost ? [say("messages.opened.pdf.lost", { lost })] : [])];
      tell(say("messages.opened.pdf.title", { name: document.source }), texts.join(" "));
    } else if (document.source) {
      if (lost) tell(say("messages.opened.markdown.title", { name: document.source }), say("messages.opened.markdown.lost", { lost }));
    } else if (lost && document.format) {
      tell(say("messages.opened.lost.title", { name: document.name, lost }), say("messages.opened.lost.text"));
    }
  }

  /// Runs a reader and makes a document of what it read; a failure is told and gives null.
  async read(reader: () => Promise<PickedFile>): Promise<OpenedDocument | null> {
    try {
      const file = await reader();
      if (isBundleRead(file)) return { ...file, format: "textbundle", images: new ImageStore(file.images) };
      if (isTextRead(file)) return { ...file };
      return await this.#converted(file);
    } catch (failure) {
      // A cancelled dialog is no failure.
      if (failure === null) return null;
      const error = toFileError(failure);
      const text =
        error.kind === "notText"
          ? say("messages.open.notText")
          : error.kind === "folder"
            ? say("messages.open.folder")
            : (error.message ?? error.kind);
      await this.#host.tell(say("messages.open.title"), text).catch(ignore);
      return null;
    }
  }

  async #converted(file: BytesRead): Promise<OpenedDocument> {
    const { path, name, bytes } = file;
    if (extensionOf(name) === "textpack") {
      if (!this.#options.readTextpack) throw { kind: "io", message: "TextPack files cannot be read yet." };
      const pack = await this.#options.readTextpack(bytes, name);
      return { path, name, text: pack.text, modified: file.modified ?? null, format: "textpack", images: new ImageStore(pack.images) };
    }
    if (!this.#options.importer) throw { kind: "io", message: `“${name}” cannot be converted yet.` };
    const reading = this.#options.reading ?? ignore;
    const onPage = (done: number, total: number) => {
      if (done % 10 === 0 || done === total) reading(say("messages.reading", { name, done, total }));
    };
    let result: ImportResult;
    try {
      result = await this.#options.importer(bytes, name, onPage);
    } finally {
      reading(null);
    }
    const images = new ImageStore(result.images ?? []);
    const lost = result.lost ?? null;
    if (path !== null && result.isSavable) {
      const { format, properties, paper, settings } = result;
      return { path, name, text: result.text, images, modified: file.modified ?? null, format, properties, lost, paper, settings };
    }
    return {
      path: null,
      name: stemOf(name) + ".md",
      text: result.text,
      images,
      directory: folderOf(path),
      source: name,
      lost,
      isPdf: result.format === "pdf",
      isScanned: result.isScanned ?? false,
      paper: result.paper,
      settings: result.settings,
    };
  }

  /// The file changed on disk: queued behind the writes, reloaded silently or after asking.
  fileChanged(path: string): Promise<boolean> {
    const saving = this.#options.saving;
    return saving.enqueue(async () => {
      if (path !== saving.path) return false;
      let stamp: number | null;
      try {
        stamp = await this.#host.fileModified(path);
      } catch (failure) {
        // Not knowing the file's state is no answer that it is gone or unchanged.
        await this.#host.tell(say("messages.changed.title", { name: saving.name }), failureText(failure)).catch(ignore);
        return false;
      }
      // The window's own write carries the stamp it was given.
      if (stamp === null || stamp === undefined || stamp === saving.modified || path !== saving.path) return false;
      const document = await this.read(() => this.readByKind(path));
      if (!document || saving.path !== path) return false;
      // A file replaced by a link is asked about even without edits: reloading would show, and
      // saving then change, a file the user never opened.
      const isNewLink = document.isLink === true && !saving.isLink;
      if ((saving.isUnsaved() || isNewLink) && !(await this.#host.askToReload(saving.name, isNewLink))) {
        saving.markConflict();
        return false;
      }
      this.#options.reload(document);
      return true;
    });
  }

  /// Tells the native registry which file the window shows and whether it is untouched.
  report(): void {
    const saving = this.#options.saving;
    void this.#host.setDocument(saving.path, this.#isUntouched()).catch(ignore);
  }

  /// Puts a path shown or saved first in the recent files.
  addRecent(path: string | null): void {
    this.recentFiles.addRecent(path);
  }
}
