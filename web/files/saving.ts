// The saving controller's core: what is known of the document on disk, the one write queue of
// the window, noticing edits, autosave, the write with its questions, copies and release.
import { toFileError } from "../platform/fileError";
import type { FileError, Made, Platform, SaveFormat } from "../platform/types";
import { lostList, say } from "../words";
import { shortcutLabel } from "../commands";
import { copyName, defaultCopyPattern, isBundleFormat, stemOf, untitledName, writtenExtensionOf, type ImageThemes } from "./formats";
import { ImageStore } from "./pictures";

/// The facade members the saving controller calls.
export type SavingHost = Pick<
  Platform,
  | "writeFile"
  | "writeBytes"
  | "writeBundle"
  | "keepCopy"
  | "readBytes"
  | "heldBeside"
  | "writeBeside"
  | "saveAs"
  | "saveWithFormat"
  | "tell"
  | "tellInWindow"
  | "askToSave"
  | "askToOverwrite"
  | "askToReplace"
  | "askToConvert"
  | "askToClose"
>;

/// Makes a document's file in a format (for "textbundle" a bundle record).
export type Convert = (text: string, format: string, name: string, properties: unknown, images: ImageStore) => Made | Promise<Made>;

/// What the document store gives the saving controller.
export interface SavingOptions {
  host: SavingHost;
  /// The editor's file text, or null while no editor holds a text.
  getText: () => string | null;
  /// Its length, cheaper than the text; null while no editor holds a text.
  getLength?: () => number | null;
  onChange?: (state: { name: string; isEdited: boolean }) => void;
  isAuto?: boolean;
  convert?: Convert;
  /// A string standing for the look of a document whose format keeps no look in its text.
  getLook?: () => string;
  idle?: (run: () => void) => void;
  getFormats?: () => SaveFormat[];
  getCopies?: () => { interval: number; format: string } | null;
  relink?: (links: ReadonlyMap<string, string>) => void;
  getImageThemes?: () => ImageThemes;
  writeStyle?: () => void;
}

/// A document taken over by `load`.
export interface LoadRecord {
  path: string | null;
  name: string;
  text: string;
  modified?: number | null;
  /// The file's modification time in milliseconds, for dates; the stamp is no time.
  time?: number | null;
  directory?: string | null;
  encoding?: string | null;
  isLink?: boolean;
  format?: string | null;
  properties?: unknown;
  lost?: readonly string[] | null;
  images?: ImageStore | readonly [string, Uint8Array][];
  source?: string | null;
}

/// Whether a format is one the document is converted into, not written as text or a bundle.
export const isForeignFormat = (format: string | null): format is string => format !== null && !isBundleFormat(format);

const nothing = () => undefined;
const emptyLook = () => "";

/// The core of a window's saving controller; the operations that give a document a new file
/// complete it (`saveNew`, `saveMarkdown`, `styled`, `writeImages`).
export abstract class SavingCore {
  readonly host: SavingHost;
  protected readonly options: SavingOptions;

  path: string | null = null;
  name = "";
  directory: string | null = null;
  encoding = "utf-8";
  /// Whether the document was opened through a link: only then does saving write through it.
  isLink = false;
  format: string | null = null;
  source: string | null = null;
  properties: unknown = null;
  lost: string[] | null = null;
  images = new ImageStore();
  savedText = "";
  savedLook: string | null = null;
  modified: number | null = null;
  /// When the file was last changed, in milliseconds; null when not known.
  time: number | null = null;
  isConflict = false;
  isFailing = false;
  isEncodingRefused = false;
  error: FileError | null = null;
  isEdited = false;
  duration = 0;
  copied = 0;
  isAuto: boolean;
  written: { folder: string | null; paths: Set<string> } = { folder: null, paths: new Set() };

  #timer: ReturnType<typeof setTimeout> | null = null;
  #queue: Promise<unknown> = Promise.resolve();
  #waiting: Promise<boolean> | null = null;
  #isPaused = false;
  #isChecking = false;
  #copyTimer: ReturnType<typeof setTimeout> | null = null;
  #isUncopied = false;
  #isCopyFailing = false;
  // A foreign file opened in place is only replaced by a re-export once a copy of it is kept.
  #isOriginal = false;

  constructor(options: SavingOptions) {
    this.options = options;
    this.host = options.host;
    this.isAuto = options.isAuto ?? true;
  }

  /// Whether autosave is held back: a conflict, features lost on import, or a refused encoding.
  get isHeld(): boolean {
    return this.isConflict || this.lost !== null || this.isEncodingRefused;
  }

  /// The look to compare for a foreign-format document; null for Markdown and bundles.
  lookNow(): string | null {
    return isForeignFormat(this.format) ? (this.options.getLook ?? emptyLook)() : null;
  }

  /// Whether the editor's text or the look differs from what was last read or written.
  isUnsaved(): boolean {
    const text = this.options.getText();
    return text !== null && (text !== this.savedText || this.lookNow() !== this.savedLook);
  }

  /// The editor's current text, or null while no editor holds one.
  protected textNow(): string | null {
    return this.options.getText();
  }

  /// Takes over a document; everything but the queue and the autosave setting starts anew.
  load(record: LoadRecord): void {
    const images = record.images instanceof ImageStore ? record.images : new ImageStore(record.images ?? []);
    if (images !== this.images) this.written = { folder: null, paths: new Set() };
    this.path = record.path;
    this.name = record.name;
    this.directory = record.directory ?? null;
    this.encoding = record.encoding ?? "utf-8";
    this.isLink = record.isLink === true;
    this.format = record.format ?? null;
    this.source = record.source ?? null;
    this.properties = record.properties ?? null;
    this.lost = record.lost && record.lost.length > 0 ? [...record.lost] : null;
    this.images = images;
    this.savedText = record.text;
    this.modified = record.modified ?? null;
    this.time = record.time ?? null;
    this.savedLook = this.lookNow();
    this.isConflict = false;
    this.isFailing = false;
    this.isEncodingRefused = false;
    this.#isOriginal = record.path !== null && isForeignFormat(this.format);
    this.#cancelCopy();
    this.copied = 0;
    this.#isUncopied = false;
    this.#isCopyFailing = false;
    this.duration = 0;
    this.#cancelTimer();
    this.setEdited(false);
  }

  /// The file now holds what this program wrote, so it is no other program's original.
  protected ownFile(): void {
    this.#isOriginal = false;
  }

  /// Takes the look as saved, once the document settings were read.
  opened(): void {
    this.savedLook = this.lookNow();
  }

  /// Marks the document conflicting: the file on disk is not the version last seen.
  markConflict(): void {
    this.isConflict = true;
    this.#cancelTimer();
  }

  /// Runs a change made by the program, which must not count as the user's edit.
  paused<T>(change: () => T): T {
    const was = this.#isPaused;
    this.#isPaused = true;
    try {
      return change();
    } finally {
      this.#isPaused = was;
    }
  }

  /// Notes an edit of the text and schedules autosave.
  edited(): void {
    if (this.#isPaused) return;
    const length = (this.options.getLength ?? (() => this.textNow()?.length ?? null))();
    if (length === this.savedText.length) this.#check();
    else this.setEdited(true);
    this.schedule();
  }

  // An edit that keeps the length may have undone the last one: compare once the page is idle.
  #check(): void {
    if (this.#isChecking) return;
    this.#isChecking = true;
    (this.options.idle ?? ((run) => setTimeout(run, 0)))(() => {
      this.#isChecking = false;
      if (!this.#isPaused) this.setEdited(this.isUnsaved());
    });
  }

  /// Re-evaluates a foreign-format document after its look changed.
  restyled(): void {
    if (this.#isPaused || this.format === null) return;
    this.setEdited(this.isUnsaved());
    if (this.isEdited) this.schedule();
  }

  /// Stores the edited state and reports a change.
  protected setEdited(value: boolean): void {
    if (value === this.isEdited) return;
    this.isEdited = value;
    (this.options.onChange ?? nothing)({ name: this.name, isEdited: value });
  }

  /// Turns autosave on or off.
  setAuto(isOn: boolean): void {
    this.isAuto = isOn;
    if (!isOn) this.#cancelTimer();
    else if (this.isEdited) this.schedule();
  }

  /// Starts the autosave timer anew, when the document may be autosaved.
  schedule(): void {
    if (!this.isAuto || this.path === null || this.isHeld) return;
    this.#cancelTimer();
    this.#timer = setTimeout(
      () => {
        this.#timer = null;
        void this.save();
      },
      Math.max(400, this.duration),
    );
  }

  /// Cancels the pending autosave.
  protected cancelTimer(): void {
    this.#cancelTimer();
  }

  #cancelTimer(): void {
    if (this.#timer !== null) clearTimeout(this.#timer);
    this.#timer = null;
  }

  /// Appends a task to the write queue: it starts when every earlier task has finished.
  enqueue<T>(task: () => Promise<T> | T): Promise<T> {
    const run = this.#queue.then(task, task);
    // A failing task is its caller's to handle; the queue goes on.
    this.#queue = run.then(nothing, nothing);
    return run;
  }

  /// Resolves once the queue is empty, including tasks queued while waiting.
  protected async drain(): Promise<void> {
    let tail: Promise<unknown>;
    do {
      tail = this.#queue;
      await tail;
    } while (tail !== this.#queue);
  }

  /// Saves: `isAsked` when the user asked, so conflicts and refusals are asked about.
  save({ isAsked = false }: { isAsked?: boolean } = {}): Promise<boolean> {
    this.#cancelTimer();
    if (this.path === null) return isAsked ? this.enqueue(() => this.saveNew()) : Promise.resolve(false);
    if (!isAsked && this.#waiting) return this.#waiting;
    const job: Promise<boolean> = this.enqueue(() => {
      if (this.#waiting === job) this.#waiting = null;
      return this.write(isAsked);
    });
    if (!isAsked) this.#waiting = job;
    return job;
  }

  /// The body of every queued save of a document with a path.
  protected async write(isAsked: boolean): Promise<boolean> {
    const host = this.host;
    const text = this.textNow();
    // Without an editor text there is nothing of the user's to write.
    if (text === null || this.path === null) return false;
    const look = this.lookNow();
    if (text === this.savedText && look === this.savedLook) {
      this.setEdited(false);
      return true;
    }
    if (this.isHeld && !isAsked) return false;
    if (this.lost !== null) {
      const answer = await host.askToReplace(this.name, lostList(this.lost));
      if (answer === "markdown") return this.saveMarkdown();
      if (answer !== "replace") return false;
      this.lost = null;
      this.#isOriginal = false;
    }
    if (this.isConflict && !(await host.askToOverwrite(this.name))) return false;
    const path = this.path;
    let written = this.styled(text, this.format ?? writtenExtensionOf(this.name));
    const started = Date.now();
    const expected = this.isConflict ? null : this.modified;
    let stamp: number;
    try {
      if (this.format === null) written = await this.writeImages(written, path);
      else await this.#keepOriginal(path);
      stamp = await this.#writeAs(path, written, expected);
    } catch (failure) {
      return this.#failed(toFileError(failure), isAsked);
    }
    this.duration = Date.now() - started;
    this.modified = stamp;
    // The file was changed by this write.
    this.time = Date.now();
    this.savedText = written;
    this.savedLook = look;
    this.isConflict = false;
    this.isFailing = false;
    this.isEncodingRefused = false;
    this.error = null;
    this.setEdited(this.isUnsaved());
    this.keepCopy();
    return true;
  }

  // Before the first re-export replaces a foreign file, a copy of that file is kept: what the
  // conversion could not carry over would otherwise be gone with no question asked.
  async #keepOriginal(path: string): Promise<void> {
    if (!this.#isOriginal) return;
    const pattern = this.options.getCopies?.()?.format ?? defaultCopyPattern;
    await this.host.keepCopy(path, copyName(stemOf(this.name), new Date(), pattern));
    this.#isOriginal = false;
  }

  async #writeAs(path: string, text: string, expected: number | null): Promise<number> {
    const format = this.format;
    if (format === null) return this.host.writeFile(path, text, expected, this.encoding, this.isLink);
    const made = await this.convertTo(text, format, this.name, format === "textbundle" ? null : this.properties, this.images);
    if (format === "textbundle") {
      if (!("bundle" in made)) throw { kind: "io", message: "The converter made no TextBundle." } satisfies FileError;
      return this.host.writeBundle(path, made.bundle, expected, this.encoding);
    }
    if ("bundle" in made) throw { kind: "io", message: `The converter made a TextBundle for “${format}”.` } satisfies FileError;
    return this.host.writeBytes(path, made instanceof Uint8Array ? made : new Uint8Array(made), expected);
  }

  /// The document in a format, made by the converter; without one nothing can be written.
  protected async convertTo(text: string, format: string, name: string, properties: unknown, images: ImageStore): Promise<Made> {
    const convert = this.options.convert;
    if (!convert) throw { kind: "io", message: `No converter for “${format}” is loaded.` } satisfies FileError;
    return convert(text, format, name, properties, images);
  }

  async #failed(error: FileError, isAsked: boolean): Promise<boolean> {
    const host = this.host;
    if (error.kind === "notEncodable") {
      if (await host.askToConvert(this.name, error.character ?? "")) {
        this.encoding = "utf-8";
        this.isEncodingRefused = false;
        return this.write(true);
      }
      this.isEncodingRefused = true;
      return false;
    }
    if (error.kind === "changed") {
      this.isConflict = true;
      if (isAsked) return this.write(true);
      await host.tell(say("messages.changed.title", { name: this.name }), say("messages.changed.edits", { keys: shortcutLabel("save") }));
      return false;
    }
    const wasFailing = this.isFailing;
    this.error = error;
    this.isFailing = true;
    // A failing autosave is told once, not at every retry.
    if (isAsked || !wasFailing) await host.tellInWindow(say("messages.unsaved.title", { name: this.name }), error.message ?? error.kind);
    return false;
  }

  /// After a successful write: a copy is due.
  protected keepCopy(): void {
    this.#isUncopied = true;
    if (this.#copyTimer === null) this.#awaitCopy();
  }

  #awaitCopy(): void {
    const copies = this.options.getCopies?.();
    this.#cancelCopy();
    if (!copies) return;
    const wait = Math.max(0, this.copied + copies.interval * 60_000 - Date.now());
    this.#copyTimer = setTimeout(() => this.#copy(), wait);
  }

  /// Re-arms a pending copy after the copy interval changed.
  retime(): void {
    if (this.#copyTimer !== null) this.#awaitCopy();
  }

  #cancelCopy(): void {
    if (this.#copyTimer !== null) clearTimeout(this.#copyTimer);
    this.#copyTimer = null;
  }

  #copy(): void {
    this.#copyTimer = null;
    const copies = this.options.getCopies?.();
    const path = this.path;
    if (!copies || !this.#isUncopied || path === null) return;
    this.#isUncopied = false;
    this.copied = Date.now();
    const name = copyName(stemOf(this.name), new Date(this.copied), copies.format);
    void this.enqueue(async () => {
      try {
        await this.host.keepCopy(path, name);
      } catch (failure) {
        if (this.#isCopyFailing) return;
        this.#isCopyFailing = true;
        const error = toFileError(failure);
        await this.host.tell(say("messages.uncopied.title", { name: this.name }), error.message ?? error.kind);
      }
    });
  }

  /// Decides whether the window may close, saving or asking as needed.
  async release(): Promise<boolean> {
    this.#cancelTimer();
    await this.drain();
    if (!this.isUnsaved()) return true;
    if (this.path !== null && !this.isHeld && this.isAuto) {
      if (await this.save()) return true;
      return this.host.askToClose(this.name, this.error ?? { kind: "io" });
    }
    if (this.path === null && (this.textNow() ?? "").trim() === "") return true;
    const answer = await this.host.askToSave(this.name || untitledName());
    if (answer === "discard") return true;
    if (answer === "save") return this.save({ isAsked: true });
    return false;
  }

  /// Gives a document without a path its first file.
  abstract saveNew(folder?: string | null, title?: string): Promise<boolean>;
  /// Saves a Markdown file instead of replacing a file whose import lost features.
  abstract saveMarkdown(): Promise<boolean>;
  /// The text to write in a format: with the settings line written in where the format keeps it.
  abstract styled(text: string, format: string): string;
  /// Writes the pictures in use beside a Markdown file; the text with renamed pictures relinked.
  abstract writeImages(text: string, path: string): Promise<string>;
}
