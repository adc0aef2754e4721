// The export controller: the options every export is made with, Save Copy, conversion of a
// document whose file is in a foreign format, and printing.
import { applyChange, familiesOf, frontmatterValues, getPath, settingsLineChange } from "../../document";
import type { Made, Platform, SaveFormat } from "../../platform/types";
import { say } from "../../words";
import { exportFormat, exportText, writerFormats, writerOf, type DispatchOptions } from "../../write/export";
import type { ExportOptions, PlaceholderValues } from "../../write/options";
import { bundleConvert } from "../bundles/convert";
import {
  copyName,
  folderOf,
  isBundleFormat,
  keepsStyleInText,
  relativePath,
  resolvePath,
  stemOf,
  writtenExtensionOf,
  type ImageThemes,
} from "../formats";
import { withImageLinks, type ImageStore } from "../pictures";
import { printWindow } from "../printing";
import type { Saving } from "../saveAs";
import { exportOptions, messageOf, type ExportLook, type FontFiles } from "./options";
import { systemFaces, useSystemRegionFaces } from "./regionFaces";

/// The facade members the controller calls.
export type ExportHost = Pick<Platform, "isApp" | "saveWithFormat" | "writeFile" | "tell" | "printsPdf" | "printPdf" | "printPage">;

/// What the settings give the controller.
export interface ExportSettings {
  app: unknown;
  looks: ExportLook["styles"];
  page: unknown;
  paper: ExportLook["paper"];
  /// The settings line of the document's look, or null when it has none to write.
  styleLine?: string | null;
}

/// Window-local storage for the format chosen last.
export interface CopyStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

/// What the document store gives the controller.
export interface ExportingDeps {
  host: ExportHost;
  settings: () => ExportSettings;
  /// The editor's text, or null while no editor holds one.
  text: () => string | null;
  saving: () => Saving | null;
  /// The formats the save dialog offers, in their order.
  formats: () => SaveFormat[];
  fontFiles: FontFiles;
  storage?: CopyStorage | null;
  /// The colours of task checkboxes on paper.
  paperChecks?: () => { ring: string; fill: string } | null;
  /// Replaces the dispatch, in tests.
  exportText?: typeof exportText;
  /// The system's language for dates.
  language?: () => string | undefined;
  /// The picture of a link: the document's own, or a picture file on disk; throws with the reason.
  pictures?: (path: string) => Promise<{ bytes: Uint8Array }>;
}

/// What one export could not carry, told once it is written: the pictures it could not read with
/// the reason, and the characters no face of a PDF holds.
interface PictureReading {
  read(path: string): Promise<{ bytes: Uint8Array } | null>;
  missing: Map<string, string>;
  onUnset(characters: string[]): void;
  unset: Set<string>;
}

/// The key under which a window keeps the format of its last copy.
export const copyKey = "copy.extension";

const asRecord = (value: unknown): Record<string, unknown> | null =>
  typeof value === "object" && value !== null ? (value as Record<string, unknown>) : null;

/// The export controller of a window, the document store's member `exporting`.
export class Exporting {
  /// A font fallback was told since the document was opened.
  isFontProblemTold = false;
  // What saving in a foreign format told already: each save would tell it again otherwise.
  #toldOnSave = new Set<string>();

  readonly #deps: ExportingDeps;

  constructor(deps: ExportingDeps) {
    this.#deps = deps;
  }

  get #dispatch(): typeof exportText {
    if (this.#deps.exportText) return this.#deps.exportText;
    return async (text, format, name, options) => {
      if (format === "pdf") await useSystemRegionFaces(this.#deps.fontFiles);
      return exportText(text, format, name, options);
    };
  }

  // Loads a format's writer ahead of its first copy; the dispatch loads it again from the cache.
  #warm(format: string): Promise<unknown> {
    if (this.#deps.exportText) return Promise.resolve();
    const written = exportFormat(format);
    if (written === "pdf") return useSystemRegionFaces(this.#deps.fontFiles);
    return writerFormats().has(written) ? writerOf(written) : Promise.resolve();
  }

  // What a copy in the proposed format needs before its writer runs (its options, the PDF's font
  // files, the writer itself), begun while the dialog is open; null for a format without options.
  #early(format: string, text: string): { format: string; ready: Promise<ExportOptions>; fallback: () => string | null } | null {
    if (format === "txt" || format === "md" || format === "markdown" || isBundleFormat(format)) return null;
    let fallback: string | null = null;
    const options = this.options(format, { text, onFallback: (messages) => (fallback = messages) });
    const ready = Promise.all([options, this.#warm(format)]).then(([made]) => made);
    // Its failure is met again where the copy awaits it; a copy in another format, or none, leaves it unused.
    ready.catch(() => undefined);
    return { format, ready, fallback: () => fallback };
  }

  /// A copy of the picture theme settings.
  imageThemes(): ImageThemes {
    const themes = asRecord(getPath(this.#deps.settings().app, "functionality.content.images")) ?? {};
    return { ...themes } as ImageThemes;
  }

  /// The document's look as the settings give it.
  look(): ExportLook {
    const settings = this.#deps.settings();
    return {
      styles: settings.looks,
      families: familiesOf(settings.looks),
      isHighlightTransparent: getPath(settings.app, "functionality.editor.highlight.transparent") === true,
      paperChecks: this.#deps.paperChecks?.() ?? null,
      page: asRecord(settings.page),
      paper: settings.paper,
      images: this.imageThemes(),
    };
  }

  /// The text and look a print is made of.
  printed(): { text: string; look: ExportLook } {
    return { text: this.#deps.text() ?? "", look: this.look() };
  }

  /// The placeholder values: the file's title and date, and the frontmatter of a text.
  values(text?: string): PlaceholderValues {
    const saving = this.#deps.saving();
    // A document without a file has neither a file name nor a date to show.
    const file = saving && saving.path !== null ? saving.name : null;
    // The stamp is no time: the date is the file's own modification time.
    const date = file === null ? null : this.#date(saving?.time ?? null);
    if (text === undefined) return { file, date, title: null, author: null, meta: {} };
    const front = frontmatterValues(text);
    return { file, date, title: front.title ?? "", author: front.author ?? "", meta: front.meta };
  }

  #date(time: number | null): string {
    const moment = time === null ? new Date() : new Date(time);
    return moment.toLocaleDateString(this.#deps.language?.(), { dateStyle: "short" });
  }

  /// The export options of a format, for the editor's text unless another is given.
  async options(
    format: string,
    { onFallback, text, look }: { onFallback?: (messages: string) => void; text?: string; look?: ExportLook } = {},
  ): Promise<ExportOptions> {
    const values = this.values();
    return exportOptions(format, look ?? this.look(), text ?? this.#deps.text() ?? "", values, this.#deps.fontFiles, onFallback);
  }

  // Reads each picture of an export: the given store's first, then the document's link.
  #reading(store: ImageStore | null): PictureReading {
    const missing = new Map<string, string>();
    const source = this.#deps.pictures;
    const read = async (path: string) => {
      const held = store?.get(path);
      if (held) return { bytes: held };
      if (!source) return null;
      try {
        return { bytes: (await source(path)).bytes };
      } catch (failure) {
        // Named to the user once the export is written: the writer puts its alt text in its place.
        missing.set(path, messageOf(failure));
        return null;
      }
    };
    const unset = new Set<string>();
    return { read, missing, unset, onUnset: (characters) => characters.forEach((each) => unset.add(each)) };
  }

  /// Tells which pictures an export could not read and which characters it could not set, when
  /// there were any.
  async tellMissing(name: string, reading: PictureReading): Promise<void> {
    const host = this.#deps.host;
    if (reading.missing.size > 0) {
      const lines = [...reading.missing].map(([path, problem]) => say("messages.pictures.line", { path, problem }));
      await host.tell(say("messages.pictures.title", { name }), lines.join("\n"));
    }
    if (reading.unset.size > 0) {
      const named = [...reading.unset].map(
        (character) => `${character} U+${character.codePointAt(0)!.toString(16).toUpperCase().padStart(4, "0")}`,
      );
      await host.tell(say("messages.characters.title", { name }), named.join(", "));
    }
  }

  /// A new document was shown: its first font fallback is told again.
  opened(): void {
    this.isFontProblemTold = false;
    this.#toldOnSave.clear();
  }

  /// Tells that a document is written in the bundled fonts, and why.
  tellFallback(name: string, text: string): Promise<void> {
    return this.#deps.host.tell(say("messages.fonts.title", { name }), text);
  }

  /// The document in a format for saving; bundles hold the pictures the text uses.
  async convert(text: string, format: string, name: string, properties: unknown, images: ImageStore): Promise<Made> {
    if (isBundleFormat(format)) return bundleConvert(() => this.imageThemes())(text, format, name, properties, images);
    let fallback: string | null = null;
    const options = await this.options(format, { text, onFallback: (messages) => (fallback = messages) });
    const stem = stemOf(name);
    const reading = this.#reading(images);
    const made = await this.#dispatch(text, format, stem, {
      ...options,
      properties,
      images,
      readImage: reading.read,
      onUnset: reading.onUnset,
    });
    if (fallback !== null && !this.isFontProblemTold) {
      this.isFontProblemTold = true;
      // Told beside the save, which goes on meanwhile.
      void this.tellFallback(stem, fallback).catch((failure) => console.error(failure));
    }
    // Told once per document, beside the save, which goes on meanwhile.
    const told = this.#toldOnSave;
    const fresh = (key: string) => {
      if (told.has(key)) return false;
      told.add(key);
      return true;
    };
    for (const path of [...reading.missing.keys()]) if (!fresh(`picture ${path}`)) reading.missing.delete(path);
    for (const character of [...reading.unset]) if (!fresh(`character ${character}`)) reading.unset.delete(character);
    void this.tellMissing(stem, reading).catch((failure) => console.error(failure));
    return made;
  }

  /// Save Copy: the save dialog, then the copy in the chosen format; the document is untouched.
  async saveCopy(format?: string): Promise<void> {
    const saving = this.#deps.saving();
    const current = this.#deps.text();
    if (!saving || current === null) return;
    const name = stemOf(saving.name);
    const host = this.#deps.host;
    const fileFormat = saving.format ?? (writtenExtensionOf(saving.name) || "md");
    // The style line goes into the copy only: the editor's text stays as it is.
    const line = this.#deps.settings().styleLine;
    const styled = line == null ? current : applyChange(current, settingsLineChange(current, line));
    const fileText = keepsStyleInText(fileFormat) ? styled : current;
    const folder = folderOf(saving.path) ?? saving.directory;
    let fallback: string | null = null;
    let reading: PictureReading | null = null;
    const storage = this.#deps.storage ?? null;
    const selected = format ?? storage?.getItem(copyKey) ?? fileFormat;
    const early = this.#early(selected, fileText);
    const make = async (extension: string, fileName: string): Promise<Made> => {
      if (extension === "md" || extension === "markdown") return new TextEncoder().encode(styled);
      if (isBundleFormat(extension)) {
        // A copy carries the document's own pictures, as the other writers do, never files elsewhere.
        const taken = await saving.takeLinked(styled, true);
        return this.convert(taken.text, extension, fileName, null, taken.images);
      }
      let options: ExportOptions | Record<string, never> = {};
      if (early?.format === extension) {
        options = await early.ready;
        fallback = early.fallback();
      } else if (extension !== "txt") {
        options = await this.options(extension, { text: fileText, onFallback: (messages) => (fallback = messages) });
      }
      reading = this.#reading(saving.images);
      const given: DispatchOptions = { ...options, images: saving.images, readImage: reading.read, onUnset: reading.onUnset };
      return this.#dispatch(fileText, extension, stemOf(fileName), given);
    };
    try {
      const result = await host.saveWithFormat(say("panels.saveCopy"), folder, this.#suggested(name), this.#deps.formats(), selected, make);
      if (!result) return;
      storage?.setItem(copyKey, result.extension);
      const isMarkdown = result.extension === "md" || result.extension === "markdown";
      if (isMarkdown && result.path !== null && folderOf(result.path) !== folder) {
        const moved = this.#relinked(saving, styled, result.path);
        if (moved !== styled) await host.writeFile(result.path, moved, result.modified);
      }
    } catch (failure) {
      await host.tell(say("messages.copy", { name }), messageOf(failure));
      return;
    }
    if (fallback !== null) await this.tellFallback(name, fallback);
    if (reading) await this.tellMissing(name, reading);
  }

  // A copy's own name: with the date and time when the copy settings ask for them.
  #suggested(name: string): string {
    const copy = asRecord(getPath(this.#deps.settings().app, "functionality.files.copy"));
    if (copy?.date !== true) return name;
    return copyName(name, new Date(), typeof copy.format === "string" ? copy.format : "* - YYMMDD - HHmmss");
  }

  // Links to pictures on disk, made to lead there from the copy's folder.
  #relinked(saving: Saving, text: string, copy: string): string {
    const links = new Map<string, string>();
    for (const target of saving.linkedFiles(text)) {
      const link = relativePath(resolvePath(target, saving.path)!, copy);
      if (link !== target) links.set(target, link);
    }
    return links.size === 0 ? text : withImageLinks(text, links);
  }

  /// Prints the document: through a PDF in the program and where a browser tab prints PDFs, else
  /// through the print page.
  async print(): Promise<void> {
    const saving = this.#deps.saving();
    const name = stemOf(saving?.name ?? "");
    const host = this.#deps.host;
    const { text, look } = this.printed();
    const reading = this.#reading(saving?.images ?? null);
    // The program prints the PDF itself, as a browser with a PDF viewer does; elsewhere the print page.
    if (!host.printsPdf && !host.isApp) {
      await printWindow({
        platform: host,
        text: () => text,
        name: () => name,
        looks: () => look.styles,
        page: () => look.page,
        paper: () => look.paper,
        pictures: { bytes: async (path) => (await reading.read(path))?.bytes ?? null },
        values: { ...this.values(text), imageThemes: look.images as never },
        faces: async (file) => {
          // The region faces come from the system, as the PDF export takes them; a face left
          // inside its collection cannot be given to the page.
          const face = await systemFaces(this.#deps.fontFiles)(file);
          return face instanceof Uint8Array ? face : null;
        },
      });
      await this.tellMissing(name, reading);
      return;
    }
    try {
      let fallback: string | null = null;
      const options = await this.options("pdf", { text, look, onFallback: (messages) => (fallback = messages) });
      if (fallback !== null) await this.tellFallback(name, fallback);
      const bytes = await this.#dispatch(text, "pdf", name, {
        ...options,
        images: saving?.images ?? null,
        readImage: reading.read,
        onUnset: reading.onUnset,
      });
      await host.printPdf(bytes, name);
      await this.tellMissing(name, reading);
    } catch (failure) {
      await host.tell(say("messages.print", { name }), messageOf(failure));
    }
  }
}
