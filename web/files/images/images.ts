// The images controller of a window: displayable URLs for the editor's picture links, sizes for
// the page view, watching picture files, the shrink offer, and adding pictures to a document.
import { picturePaths } from "../../document/blocks/blocks";
import {
  heicOrTiffOf,
  ImageStore,
  imageLinksOf,
  isPictureBytes,
  isPicturePath,
  pictureOf,
  pixelsOf,
  sameBytes,
  showProblem,
  typeOf,
  viewableOf,
  type PictureRecord,
} from "../../pictures";
import type { BundleAnswer, BytesRead, ImageSizeQuestion, PickedImage } from "../../platform/types";
import { relativePath, resolvePath, themeVariantPaths, type ImageThemes } from "../formats";
import { offerShrink, type ShrinkNeeds } from "./shrinkOffer";

type Size = { width: number; height: number };

/// What the controller uses of the platform.
export interface ImagesHost {
  readBytes(path: string): Promise<BytesRead>;
  pickImages(): Promise<PickedImage[]>;
  heldBeside(path: string): Promise<string[]>;
  watchImages(paths: string[]): Promise<void>;
  fileModified(path: string): Promise<number | null>;
  askToBundle(name: string): Promise<BundleAnswer>;
  askImageSize(question: ImageSizeQuestion): Promise<number | null>;
  tell(title: string, text: string): Promise<void>;
}

/// What the controller uses of the saving controller.
export interface ImagesSaving {
  images: ImageStore;
  format: string | null;
  path: string | null;
  name: string;
  saveBundle(): Promise<boolean>;
}

/// What the controller uses of the editor store.
export interface ImagesEditor {
  insertImages(paths: readonly string[], place: unknown): void;
  setImagePath(position: number, path: string): void;
  picturesChanged(paths: readonly string[]): void;
}

/// What the controller is made with.
export interface ImagesOptions {
  host: ImagesHost;
  saving: ImagesSaving;
  getEditor: () => ImagesEditor;
  /// The text column's width in CSS pixels.
  getColumn: () => number;
  /// The window's own storage for the preselected shrink choice.
  storage: { getItem(key: string): string | null; setItem(key: string, value: string): void } | null;
  say: (key: string, values?: Record<string, string | number>) => string;
  /// The editor's text now.
  getText: () => string | null;
  /// The user's settings for light and dark variants of pictures.
  getImageThemes?: () => ImageThemes;
}

type UrlEntry = { bytes: Uint8Array; url: string | Promise<string> };

const sizes = new WeakMap<Uint8Array, Promise<Size | null>>();

/// The pixel size of picture bytes, measured once per bytes object.
export function sizeOfBytes(bytes: Uint8Array): Promise<Size | null> {
  let size = sizes.get(bytes);
  if (!size) {
    const sniffed = pictureOf(bytes);
    size = sniffed
      ? Promise.resolve({ width: sniffed.width, height: sniffed.height })
      : heicOrTiffOf(bytes)
        ? pixelsOf(bytes).then((pixels) => (pixels ? { width: pixels.width, height: pixels.height } : null))
        : Promise.resolve(null);
    sizes.set(bytes, size);
  }
  return size;
}

function problemOf(error: unknown): string {
  if (error && typeof error === "object") {
    const { message, kind } = error as { message?: unknown; kind?: unknown };
    if (typeof message === "string" && message !== "") return message;
    if (typeof kind === "string") return kind;
  }
  return String(error);
}

/// The images controller of one document window.
export class ImagesController {
  readonly #options: ImagesOptions;
  // Data URLs already judged cheap enough to show.
  readonly #dataChecked = new Set<string>();
  urls = new Map<string, UrlEntry>();
  linked = new Map<string, Promise<string>>();
  times = new Map<string, number | null>();
  linkedSizes = new Map<string, Promise<Size | null>>();
  watched = new Map<string, Set<string>>();
  isListing = false;
  asking: Promise<boolean> | null = null;

  constructor(options: ImagesOptions) {
    this.#options = options;
    this.forget();
  }

  get #saving(): ImagesSaving {
    return this.#options.saving;
  }

  get #host(): ImagesHost {
    return this.#options.host;
  }

  /// The file a link points to, or null (a web address, or a relative link without a document).
  fileOf(path: string): string | null {
    const { format, path: document } = this.#saving;
    const base = format === "textbundle" && document ? document.replace(/[\\/]+$/, "") + "/text.md" : document;
    return resolvePath(path, base);
  }

  /// The file of a TextBundle's own picture, else null.
  ownFile(path: string): string | null {
    return this.#saving.format === "textbundle" ? this.fileOf(path) : null;
  }

  /// Whether a link is a picture held by the document itself.
  holds(path: string): boolean {
    return /^data:image\//i.test(path) || this.#saving.images.has(path);
  }

  /// Whether the block menu offers Shrink: the document holds the picture's bytes, they are a
  /// picture of a kind the shrinking redraws, and it is wider than the text on the page.
  canShrink(path: string): boolean {
    let bytes: Uint8Array | undefined;
    try {
      bytes = dataPicture(path)?.bytes ?? this.#saving.images.get(path);
    } catch {
      return false;
    }
    const picture = bytes ? pictureOf(bytes) : null;
    if (!picture || picture.kind === "svg" || picture.kind === "gif") return false;
    return picture.width > Math.round(this.#options.getColumn());
  }

  /// A URL the editor can show a picture link with, a promise of one, or null.
  url(path: string): string | Promise<string> | null {
    if (/^data:image\//i.test(path)) {
      if (!this.#dataChecked.has(path)) {
        let picture = null;
        try {
          picture = dataPicture(path);
        } catch {
          // A malformed data URL is left to the web view, which shows the stand-in.
        }
        if (picture) this.#refuseCostly(picture.bytes);
        this.#dataChecked.add(path);
      }
      return path;
    }
    const held = this.#saving.images.get(path);
    if (held) {
      let entry = this.urls.get(path);
      if (!entry) {
        this.#refuseCostly(held);
        entry = { bytes: held, url: urlOf({ name: path, bytes: held }) };
        this.urls.set(path, entry);
        this.watch(this.ownFile(path), path);
      }
      return entry.url;
    }
    const file = isPicturePath(path) ? this.fileOf(path) : null;
    if (file === null) return null;
    let url = this.linked.get(file);
    if (!url) {
      this.watch(file, path);
      url = this.#host.readBytes(file).then(
        (read) => {
          this.times.set(file, read.modified ?? null);
          // Only bytes that are a picture are shown: a link never shows another kind of file.
          if (!isPictureBytes(read.bytes)) throw new Error("not a picture");
          this.#refuseCostly(read.bytes);
          return urlOf({ name: file, bytes: read.bytes });
        },
        (error) => {
          this.times.set(file, null);
          throw error;
        },
      );
      url.catch(() => undefined);
      this.linked.set(file, url);
    } else this.watch(file, path);
    return url;
  }

  /// Records a file as shown by a link, for watching.
  watch(file: string | null, path: string): void {
    if (file === null) return;
    const known = this.watched.get(file);
    if (known) {
      known.add(path);
      return;
    }
    this.watched.set(file, new Set([path]));
    if (this.isListing) return;
    this.isListing = true;
    queueMicrotask(() => {
      this.isListing = false;
      void this.#host.watchImages([...this.watched.keys()]).catch(() => undefined);
    });
  }

  /// Reloads or drops the pictures of files that changed on disk and tells the editor.
  async filesChanged(files: readonly string[]): Promise<void> {
    const store = this.#saving.images;
    const changed: string[] = [];
    await Promise.all(
      files.map(async (file) => {
        const paths = this.watched.get(file);
        if (!paths) return;
        const isLinked = [...paths].every((path) => !store.has(path));
        if (isLinked) {
          const stamp = await this.#host.fileModified(file).catch(() => null);
          if (this.#saving.images !== store || (this.times.has(file) && stamp === this.times.get(file))) return;
          this.linked.get(file)?.then(revoke, () => undefined);
          this.linked.delete(file);
          this.times.delete(file);
          for (const path of paths) this.linkedSizes.delete(path);
          changed.push(...paths);
          return;
        }
        const read = await this.#host.readBytes(file).then(
          (result) => result.bytes,
          () => null,
        );
        // A read that failed drops the picture only when the file is gone: a picture that merely
        // could not be read now must not vanish from the bundle at its next save.
        const isGone = read === null && (await this.#host.fileModified(file).catch(() => 0)) === null;
        if (this.#saving.images !== store || (read === null && !isGone)) return;
        for (const path of paths) {
          const held = store.get(path);
          if (!held || (read && sameBytes(read, held))) continue;
          if (read) store.put(path, read);
          else store.delete(path);
          this.dropUrl(path);
          changed.push(path);
        }
      }),
    );
    if (this.#saving.images === store && changed.length > 0) this.#options.getEditor().picturesChanged(changed);
  }

  /// After the document was reloaded: the link paths whose pictures changed.
  reloaded(): string[] {
    const store = this.#saving.images;
    const changed: string[] = [];
    for (const [path, entry] of [...this.urls]) {
      const now = store.get(path);
      if (now && sameBytes(now, entry.bytes)) entry.bytes = now;
      else {
        this.dropUrl(path);
        changed.push(path);
      }
    }
    return changed;
  }

  /// Revokes one URL and forgets it.
  dropUrl(path: string): void {
    const entry = this.urls.get(path);
    if (!entry) return;
    this.urls.delete(path);
    void Promise.resolve(entry.url).then(revoke, () => undefined);
  }

  /// Revokes every URL, stops watching and forgets everything.
  forget(): void {
    for (const entry of this.urls.values()) void Promise.resolve(entry.url).then(revoke, () => undefined);
    for (const url of this.linked.values()) void url.then(revoke, () => undefined);
    if (this.watched.size > 0) void this.#host.watchImages([]).catch(() => undefined);
    this.urls.clear();
    this.linked.clear();
    this.times.clear();
    this.linkedSizes.clear();
    this.watched.clear();
  }

  /// The pixel sizes of a text's pictures, by link path; pictures of unknown size are absent.
  async sizes(text: string): Promise<Record<string, Size>> {
    const themes = this.#options.getImageThemes?.() ?? {};
    // Variants are only of picture lines, each written with "![".
    const variants = themes.separate && text.includes("![") ? themeVariantPaths(text, themes, ["light"]) : [];
    const paths = [...new Set([...picturePaths(text), ...variants])].filter((path) => !/^data:/i.test(path));
    const result: Record<string, Size> = {};
    await Promise.all(
      paths.map(async (path) => {
        const held = this.#saving.images.get(path);
        let size: Size | null;
        if (held) {
          this.watch(this.ownFile(path), path);
          size = await sizeOfBytes(held);
        } else {
          let known = this.linkedSizes.get(path);
          if (!known) {
            known = this.bytes(path).then(
              (picture) => sizeOfBytes(picture.bytes),
              () => null,
            );
            this.linkedSizes.set(path, known);
          }
          this.watch(this.fileOf(path), path);
          size = await known;
        }
        if (size) result[path] = size;
      }),
    );
    return result;
  }

  /// The picture of a link as {name, bytes}, for export and printing; only picture bytes.
  async bytes(path: string): Promise<{ name: string; bytes: Uint8Array }> {
    const last = path.split(/[\\/]/).pop() ?? "";
    const name = last.replace(/[?#].*$/, "") || "image.png";
    const data = dataPicture(path);
    if (data) return data;
    const held = this.#saving.images.get(path);
    if (held) return { name, bytes: held };
    const file = this.fileOf(path);
    if (file === null) throw new Error(this.#options.say("messages.problems.elsewhere"));
    const read = await this.#host.readBytes(file);
    // A link to any other kind of file is never read into a document or an export.
    if (!isPictureBytes(read.bytes)) throw new Error(this.#options.say("messages.image"));
    return { name, bytes: read.bytes };
  }

  /// The pictures, some shrunk after asking, or null when the user cancelled.
  offerShrink(pictures: PictureRecord[], isAsked = false): Promise<PictureRecord[] | null> {
    const needs: ShrinkNeeds = {
      column: this.#options.getColumn(),
      storage: this.#options.storage,
      ask: (question) => this.#host.askImageSize(question),
      tell: (title, text) => this.#host.tell(title, text),
      say: this.#options.say,
    };
    return offerShrink(pictures, isAsked, needs);
  }

  // Bytes that would cost the page too much to show are refused before anything decodes them;
  // the message is the reason the stand-in shows.
  #refuseCostly(bytes: Uint8Array): void {
    const problem = showProblem(bytes);
    if (problem === null) return;
    const { say } = this.#options;
    const message =
      problem.kind === "pixels"
        ? say("messages.problems.pixels", { width: problem.width, height: problem.height })
        : say("messages.problems.drawing");
    throw new Error(message);
  }

  async #tellImage(error: unknown): Promise<void> {
    await this.#host.tell(this.#options.say("messages.image"), problemOf(error)).catch(() => undefined);
  }

  /// The picture dialog, then adding what was chosen.
  async pick(place: unknown = null): Promise<void> {
    let chosen: PickedImage[];
    try {
      chosen = await this.#host.pickImages();
    } catch (error) {
      await this.#tellImage(error);
      return;
    }
    if (chosen.length > 0) await this.add(chosen, place);
  }

  /// Dropped or pasted files read and added.
  async addFiles(files: readonly File[], place: unknown = null): Promise<void> {
    const pictures = await Promise.all(
      files.map(async (file) => ({
        name: file.name || `image.${file.type.split("/")[1] || "png"}`,
        bytes: new Uint8Array(await file.arrayBuffer()),
      })),
    );
    await this.add(pictures, place);
  }

  /// Picture files by path read and added.
  async addPaths(paths: readonly string[], place: unknown = null): Promise<void> {
    const pictures: PictureRecord[] = [];
    for (const path of paths) {
      try {
        const read = await this.#host.readBytes(path);
        if (!isPictureBytes(read.bytes)) throw new Error(read.name);
        pictures.push({ name: read.name, bytes: read.bytes, path });
      } catch (error) {
        await this.#tellImage(error);
        return;
      }
    }
    await this.add(pictures, place);
  }

  /// Keeps the pictures and has the editor insert their links at the place.
  async add(pictures: PictureRecord[], place: unknown = null): Promise<void> {
    if (pictures.length === 0) return;
    let paths: string[] | null;
    try {
      paths = await this.keep(pictures);
    } catch (error) {
      await this.#tellImage(error);
      return;
    }
    if (paths) this.#options.getEditor().insertImages(paths, place);
  }

  /// The link paths of the pictures once the document keeps them, or null when stopped.
  async keep(pictures: PictureRecord[], isShrunk = false): Promise<string[] | null> {
    const saving = this.#saving;
    if (saving.format === null && saving.path !== null && imageLinksOf(this.#text()).length === 0) {
      this.asking ??= this.askToBundle().finally(() => (this.asking = null));
      if (!(await this.asking)) return null;
    }
    if (saving.format === null) return this.link(pictures, isShrunk);
    let kept = await Promise.all(pictures.map((picture) => viewableOf(picture)));
    if (!isShrunk) {
      const shrunk = await this.offerShrink(kept);
      if (!shrunk) return null;
      kept = shrunk;
    }
    return kept.map((picture) => saving.images.add(picture.bytes, picture.name));
  }

  #text(): string {
    return this.#options.getText() ?? "";
  }

  /// Asks whether to make the Markdown document a TextPack; true to go on.
  async askToBundle(): Promise<boolean> {
    const answer = await this.#host.askToBundle(this.#saving.name);
    if (answer === "textpack") return this.#saving.saveBundle();
    return answer === "markdown";
  }

  /// The link paths of pictures for a Markdown document: files link where they lie, data goes
  /// into the store until it is written beside the document.
  async link(pictures: PictureRecord[], isShrunk = false): Promise<string[] | null> {
    const saving = this.#saving;
    let data = await Promise.all(pictures.filter((picture) => !picture.path).map((picture) => viewableOf(picture)));
    if (data.length > 0 && !isShrunk) {
      const shrunk = await this.offerShrink(data);
      if (!shrunk) return null;
      data = shrunk;
    }
    const taken = data.length > 0 && saving.path !== null ? await this.#host.heldBeside(saving.path) : [];
    const paths = data.map((picture) => saving.images.add(picture.bytes, picture.name, taken));
    let next = 0;
    return pictures.map((picture) => (picture.path ? relativePath(picture.path, saving.path) : paths[next++]));
  }

  /// The block menu's Shrink and Replace for the picture of a link at a position.
  async act(kind: "shrink" | "replace", path: string, position: number): Promise<void> {
    let pictures: PictureRecord[];
    try {
      pictures = kind === "shrink" ? [await this.bytes(path)] : (await this.#host.pickImages()).slice(0, 1);
    } catch (error) {
      await this.#tellImage(error);
      return;
    }
    if (pictures.length === 0) return;
    if (kind === "shrink") {
      const shrunk = await this.offerShrink(pictures, true);
      if (!shrunk) return;
      pictures = shrunk;
    }
    const paths = await this.keep(pictures, kind === "shrink");
    if (paths?.[0]) this.#options.getEditor().setImagePath(position, paths[0]);
  }
}

// The picture a data URL holds, or null for any other link.
function dataPicture(path: string): { name: string; bytes: Uint8Array } | null {
  const data = /^data:image\/([^;,]+)(;base64)?,(.*)$/is.exec(path);
  if (!data) return null;
  const type = data[1].toLowerCase().replace("svg+xml", "svg").replace("jpeg", "jpg");
  const bytes = data[2]
    ? Uint8Array.from(atob(data[3].replace(/\s+/g, "")), (c) => c.charCodeAt(0))
    : new TextEncoder().encode(decodeURIComponent(data[3]));
  return { name: `image.${type}`, bytes };
}

function revoke(url: string): void {
  if (url.startsWith("blob:")) URL.revokeObjectURL(url);
}

// An object URL for picture bytes; HEIC and TIFF are converted first, off the main thread.
function urlOf(picture: PictureRecord): string | Promise<string> {
  const make = (record: PictureRecord) =>
    URL.createObjectURL(new Blob([record.bytes.slice().buffer as ArrayBuffer], { type: typeOf(record.name) }));
  if (!heicOrTiffOf(picture.bytes)) {
    const sniffed = pictureOf(picture.bytes);
    return make(sniffed ? { ...picture, name: `image.${sniffed.extension}` } : picture);
  }
  return viewableOf(picture).then(make);
}
