// The saving operations that give a document a new file (first save, Save As, bundles, a
// Markdown file instead of a lossy replacement) and hold its pictures with it.
import { toFileError } from "../platform/fileError";
import type { Asset, Made, Saved, SaveFormat } from "../platform/types";
import { say } from "../words";
import {
  isInsideFolder,
  folderOf,
  isBundleFormat,
  isTextFormat,
  keepsStyleInText,
  nameOf,
  relativePath,
  resolvePath,
  stemOf,
  themedPictures,
  themeVariantPaths,
  variantPath,
  writtenExtensionOf,
} from "./formats";
import { ImageStore, imageLinksOf, isPictureBytes, pictureTypeOf, sameBytes, withImageLinks } from "./pictures";
import { SavingCore, type SavingOptions } from "./saving";

/// Pictures linked from disk, taken into a copy of the image store.
export interface Taken {
  text: string;
  images: ImageStore;
  moved: Map<string, string>;
}

/// The saving controller of a window: one per page, the member `saving` of the document store.
export class Saving extends SavingCore {
  constructor(options: SavingOptions) {
    super(options);
  }

  async #tellUnsaved(name: string, failure: unknown): Promise<void> {
    const error = toFileError(failure);
    await this.host.tell(say("messages.unsaved.title", { name }), error.message ?? error.kind);
  }

  #relink(links: ReadonlyMap<string, string>): void {
    if (links.size > 0) this.paused(() => this.options.relink?.(links));
  }

  /// Gives a document without a path (or one saved under a new name) a file chosen in the save dialog.
  async saveNew(folder: string | null = this.directory, title: string = say("panels.save")): Promise<boolean> {
    const text = this.textNow();
    if (text === null) return false;
    const format = this.format ?? (writtenExtensionOf(this.name) || "md");
    const formats = this.options.getFormats?.() ?? [];
    const needsBundle = this.images.inUse(text).length > 0 || (this.path === null && this.linkedFiles(text).length > 0);
    // TextPack is only proposed once it can be written.
    const canBundle = formats.some((each) => each.extensions[0] === "textpack");
    const selected = needsBundle && canBundle && isTextFormat(format) ? "textpack" : format;
    return this.saveIn(formats, selected, folder, title);
  }

  /// Save As: a new file for a document with a path; the first save for one without.
  async saveAs(): Promise<boolean> {
    this.cancelTimer();
    const path = this.path;
    if (path === null) return this.save({ isAsked: true });
    const isSaved = await this.enqueue(() => this.saveNew(folderOf(path), say("panels.saveAs")));
    if (!isSaved && this.isAuto && this.isEdited) this.schedule();
    return isSaved;
  }

  /// Saves into a TextPack or TextBundle, for pictures that a Markdown file cannot hold.
  saveBundle(): Promise<boolean> {
    const formats = (this.options.getFormats?.() ?? []).filter((format) => isBundleFormat(format.extensions[0]));
    return this.enqueue(() => this.saveIn(formats, "textpack", folderOf(this.path) ?? this.directory, say("panels.save")));
  }

  /// The save dialog with a format preselected, then the document takes over the new file.
  async saveIn(formats: SaveFormat[], selected: string, folder: string | null, title: string): Promise<boolean> {
    if (this.textNow() === null) return false;
    let written = "";
    let taken: Taken | null = null;
    const encode = async (extension: string, name: string): Promise<Made> => {
      written = this.styled(this.textNow() ?? "", extension);
      if (isTextFormat(extension)) return new TextEncoder().encode(written);
      if (isBundleFormat(extension)) {
        taken = await this.takeLinked(written);
        return this.convertTo(taken.text, extension, name, this.properties, taken.images);
      }
      return this.convertTo(written, extension, name, this.properties, this.images);
    };
    let result;
    try {
      result = await this.host.saveWithFormat(title, folder, stemOf(this.name), formats, selected, encode);
    } catch (failure) {
      await this.#tellUnsaved(this.name, failure);
      return false;
    }
    if (!result) return false;
    const format = isTextFormat(result.extension) ? null : result.extension;
    const took = taken as Taken | null;
    if (took && took.moved.size > 0) {
      this.images = took.images;
      this.#relink(took.moved);
    }
    if (format !== null && isBundleFormat(format)) return this.saved(result, took?.text ?? written, format, null);
    if (format !== null) return this.saved(result, written, format, this.properties);
    return this.saved(result, await this.besides(result, written), null, null);
  }

  /// A Markdown file chosen in a Markdown-only save dialog, instead of a lossy replacement.
  async saveMarkdown(): Promise<boolean> {
    const current = this.textNow();
    if (current === null) return false;
    const text = this.styled(current, "md");
    const name = stemOf(this.name) + ".md";
    let result;
    try {
      result = await this.host.saveAs(text, name, this.directory);
    } catch (failure) {
      await this.#tellUnsaved(name, failure);
      return false;
    }
    if (!result) return false;
    return this.saved(result, await this.besides(result, text), null, null);
  }

  /// Takes over the file just written.
  saved(result: Saved, text: string, format: string | null, properties: unknown): boolean {
    const differs = this.textNow() !== text;
    // The file was written just now.
    const time = Date.now();
    this.load({ path: result.path, name: result.name, modified: result.modified, time, text, format, properties, images: this.images });
    this.ownFile();
    if (differs) this.edited();
    this.options.onChange?.({ name: this.name, isEdited: this.isEdited });
    return true;
  }

  /// The text to write: for a format that keeps its look in the text, with the settings line written in.
  styled(text: string, format: string): string {
    if (!keepsStyleInText(format.toLowerCase())) return text;
    this.options.writeStyle?.();
    return this.textNow() ?? text;
  }

  /// After a Markdown file was written: links follow it to its folder, pictures go beside it, and
  /// the file is written again when that changed its text.
  async besides(result: Saved, text: string): Promise<string> {
    const path = result.path;
    if (path === null) return text;
    try {
      let next = this.relinkFrom(this.path, path, text);
      next = await this.writeImages(next, path);
      if (next !== text) result.modified = await this.host.writeFile(path, next, result.modified);
      return next;
    } catch (failure) {
      await this.#tellUnsaved(result.name, failure);
      return text;
    }
  }

  /// Writes the pictures the text uses into the `assets` folder beside a Markdown file.
  async writeImages(text: string, path: string): Promise<string> {
    const folder = folderOf(path);
    if (this.written.folder !== folder) this.written = { folder, paths: new Set() };
    const written = this.written.paths;
    const themes = this.options.getImageThemes?.() ?? {};
    const candidates = this.images.inUse(text, themeVariantPaths(text, themes)).filter(([each]) => !written.has(each));
    if (candidates.length === 0) return text;
    const held = new Set(await this.host.heldBeside(path));
    const toWrite: Asset[] = [];
    const moved = new Map<string, string>();
    for (const [picture, bytes] of candidates) {
      if (!held.has(picture)) {
        toWrite.push([picture, bytes]);
        continue;
      }
      const there = await this.host.readBytes(folder + picture).catch(() => null);
      if (there && sameBytes(there.bytes, bytes)) {
        written.add(picture);
        continue;
      }
      // Another picture of that name lies there already: this one gets a free name.
      const renamed = this.images.add(bytes, nameOf(picture), held);
      held.add(renamed);
      moved.set(picture, renamed);
      toWrite.push([renamed, bytes]);
    }
    if (toWrite.length > 0) {
      await this.host.writeBeside(path, toWrite);
      for (const [each] of toWrite) written.add(each);
    }
    if (moved.size === 0) return text;
    this.#relink(moved);
    return this.textNow() ?? withImageLinks(text, moved);
  }

  /// The picture links of the text that name picture files on disk the store does not hold.
  linkedFiles(text: string, document: string | null = this.path): string[] {
    return imageLinksOf(text).filter(
      (target) => !this.images.has(target) && pictureTypeOf(target) !== null && resolvePath(target, document) !== null,
    );
  }

  /// Pictures linked from disk taken into a copy of the store, for a bundle; with `ownOnly`, only
  /// those in the document's folder or below it, never a file elsewhere on disk.
  async takeLinked(text: string, ownOnly = false): Promise<Taken> {
    const images = this.images.copy();
    const themes = this.options.getImageThemes?.() ?? {};
    const themed = themedPictures(text, themes, themes.separate !== true);
    const moved = new Map<string, string>();
    // Only a picture goes into a bundle: a link to any other local file must not carry it along.
    const readPicture = async (file: string) => {
      const read = await this.host.readBytes(file).catch(() => null);
      return read && isPictureBytes(read.bytes) ? read.bytes : null;
    };
    for (const target of this.linkedFiles(text)) {
      if (moved.has(target) || (ownOnly && (this.path === null || !isInsideFolder(target)))) continue;
      const file = resolvePath(target, this.path)!;
      const bytes = await readPicture(file);
      if (bytes === null) continue;
      const taken = images.add(bytes, nameOf(file));
      moved.set(target, taken);
      for (const record of themed.get(target) ?? []) {
        for (const pattern of [record.light, record.dark]) {
          const variant = variantPath(file, pattern);
          if (variant === file) continue;
          const variantBytes = await readPicture(variant);
          if (variantBytes !== null) images.put(variantPath(taken, pattern), variantBytes);
        }
      }
    }
    return { text: withImageLinks(text, moved), images, moved };
  }

  /// Links to picture files on disk rewritten for a document moved from one path to another.
  relinkFrom(from: string | null, to: string, text: string): string {
    if (from !== null && folderOf(from) === folderOf(to)) return text;
    const links = new Map<string, string>();
    for (const target of this.linkedFiles(text, from)) {
      const link = relativePath(resolvePath(target, from)!, to);
      if (link !== target) links.set(target, link);
    }
    if (links.size === 0) return text;
    this.#relink(links);
    const now = this.textNow();
    return now !== null && now !== text ? now : withImageLinks(text, links);
  }
}
