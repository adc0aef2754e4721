// A stand-in for the platform facade in tests of the saving road: files in memory with stamps,
// writes that take time, injected failures and scripted answers to every question.
import type { BundleRead, BytesRead, DocumentRead, FileError, Platform, SaveAnswer, ReplaceAnswer } from "../platform/types";
import { formatGroups, nameOf } from "./formats";
import { withImageLinks } from "./pictures";
import { Saving } from "./saveAs";
import type { SavingOptions } from "./saving";

/// A file of the fake disk.
export interface FakeFile {
  text?: string;
  bytes?: Uint8Array;
  modified: number;
  encoding?: string;
  /// A link to another file, as the native side reports it.
  isLink?: boolean;
}

/// What the fake was asked and answered, in order.
export interface FakeCall {
  member: string;
  args: unknown[];
}

/// The scripted answers of the questions and dialogs.
export interface FakeAnswers {
  askToSave: SaveAnswer;
  askToOverwrite: boolean;
  askToReload: boolean;
  askToReplace: ReplaceAnswer;
  askToConvert: boolean;
  askToClose: boolean;
  /// The path the save dialogs choose, or null for a cancel.
  savePath: string | null;
  /// The path the open dialog chooses, or null.
  pickPath: string | null;
}

// Characters of windows-1252 above 0x7F besides Latin-1's A0–FF.
const cp1252 = new Set("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ");

function notIn1252(text: string): string | null {
  for (const character of text) {
    const code = character.codePointAt(0)!;
    if (code < 0x80 || (code >= 0xa0 && code <= 0xff) || cp1252.has(character)) continue;
    return character;
  }
  return null;
}

/// The facade members the saving road uses, over an in-memory disk.
export type FakeHost = Platform & {
  disk: Map<string, FakeFile>;
  calls: FakeCall[];
  answers: FakeAnswers;
  /// Milliseconds each write takes (by fake timers).
  writeDelay: number;
  /// Failures the next writes meet, first one first.
  failures: FileError[];
  /// The most writes that ran at one time.
  mostAtOnce: number;
  /// Changes a file as another program does.
  touch(path: string, text: string): void;
  callsOf(member: string): FakeCall[];
};

/// Builds the fake facade; members the saving road does not use are absent.
export function fakeHost(): FakeHost {
  let clock = 1000;
  let running = 0;
  const disk = new Map<string, FakeFile>();
  const calls: FakeCall[] = [];
  const sleep = (ms: number) => (ms > 0 ? new Promise<void>((done) => setTimeout(done, ms)) : Promise.resolve());

  const host = {
    isApp: true,
    hasWindows: true,
    shot: null,
    disk,
    calls,
    writeDelay: 0,
    failures: [] as FileError[],
    mostAtOnce: 0,
    answers: {
      askToSave: "cancel",
      askToOverwrite: false,
      askToReload: false,
      askToReplace: "cancel",
      askToConvert: false,
      askToClose: false,
      savePath: null,
      pickPath: null,
    } as FakeAnswers,
    callsOf: (member: string) => calls.filter((call) => call.member === member),
    touch(path: string, text: string) {
      disk.set(path, { text, modified: ++clock, encoding: disk.get(path)?.encoding });
    },
  } as unknown as FakeHost;

  const log = (member: string, ...args: unknown[]) => calls.push({ member, args });

  async function writing<T>(member: string, args: unknown[], path: string, expected: number | null, put: () => FakeFile): Promise<number> {
    log(member, ...args);
    running++;
    host.mostAtOnce = Math.max(host.mostAtOnce, running);
    try {
      await sleep(host.writeDelay);
      const failure = host.failures.shift();
      if (failure) throw failure;
      const there = disk.get(path);
      if (expected !== null && expected !== undefined && there && there.modified !== expected) throw { kind: "changed" };
      const file = put();
      file.modified = ++clock;
      disk.set(path, file);
      return file.modified;
    } finally {
      running--;
      log(member + ":end", path);
    }
  }

  const missing = (path: string): FileError => ({ kind: "io", message: `No such file: ${path}` });

  Object.assign(host, {
    async readFile(path: string): Promise<DocumentRead> {
      log("readFile", path);
      const file = disk.get(path);
      if (!file || file.text === undefined) throw missing(path);
      const read = { path, name: nameOf(path), text: file.text, modified: file.modified, encoding: file.encoding ?? "utf-8" };
      return file.isLink ? { ...read, isLink: true } : read;
    },
    async readBytes(path: string): Promise<BytesRead> {
      log("readBytes", path);
      const file = disk.get(path);
      if (!file) throw missing(path);
      return { path, name: nameOf(path), bytes: file.bytes ?? new TextEncoder().encode(file.text ?? ""), modified: file.modified };
    },
    async readBundle(path: string): Promise<BundleRead> {
      throw missing(path);
    },
    writeFile(path: string, text: string, expected: number | null, encoding: string | null = null, isLink = false) {
      return writing(
        "writeFile",
        isLink ? [path, text, expected, encoding, true] : [path, text, expected, encoding],
        path,
        expected,
        () => {
          const refused = encoding === "windows-1252" ? notIn1252(text) : null;
          if (refused !== null) throw { kind: "notEncodable", character: refused };
          return { text, modified: 0, encoding: encoding ?? "utf-8" };
        },
      );
    },
    writeBytes(path: string, bytes: Uint8Array, expected: number | null) {
      return writing("writeBytes", [path, bytes, expected], path, expected, () => ({ bytes, modified: 0 }));
    },
    writeBundle(path: string, bundle: unknown, expected: number | null) {
      return writing("writeBundle", [path, bundle, expected], path, expected, () => ({ text: JSON.stringify(bundle), modified: 0 }));
    },
    async keepCopy(path: string, name: string) {
      log("keepCopy", path, name);
      const file = disk.get(path);
      if (!file) throw missing(path);
      disk.set(`${path}.copy/${name}`, { ...file });
    },
    async heldBeside(path: string) {
      log("heldBeside", path);
      const folder = path.slice(0, path.lastIndexOf("/") + 1);
      return [...disk.keys()].filter((each) => each.startsWith(folder + "assets/")).map((each) => each.slice(folder.length));
    },
    async writeBeside(path: string, images: [string, Uint8Array][]) {
      log(
        "writeBeside",
        path,
        images.map(([each]) => each),
      );
      const folder = path.slice(0, path.lastIndexOf("/") + 1);
      for (const [each, bytes] of images) disk.set(folder + each, { bytes, modified: ++clock });
    },
    async fileModified(path: string) {
      log("fileModified", path);
      return disk.get(path)?.modified ?? null;
    },
    async saveAs(text: string, name: string, directory: string | null = null) {
      log("saveAs", text, name, directory);
      const path = host.answers.savePath;
      if (path === null) return null;
      const modified = await host.writeFile(path, text, null);
      return { path, name: nameOf(path), modified };
    },
    async saveWithFormat(
      title: string,
      directory: string | null,
      stem: string,
      formats: unknown,
      extension: string,
      make: (extension: string, name: string) => unknown,
    ) {
      log("saveWithFormat", title, directory, stem, formats, extension);
      const path = host.answers.savePath;
      if (path === null) return null;
      const chosen = path.slice(path.lastIndexOf(".") + 1);
      const made = (await make(chosen, nameOf(path))) as Uint8Array | { bundle: unknown };
      const modified =
        "bundle" in made ? await host.writeBundle(path, made.bundle as never, null) : await host.writeBytes(path, made, null);
      return { path, name: nameOf(path), modified, extension: chosen };
    },
    async pickPath() {
      log("pickPath");
      return host.answers.pickPath;
    },
    async openPaths(paths: string[]) {
      log("openPaths", paths);
    },
    async newWindow() {
      log("newWindow");
    },
    async closeSpare() {
      log("closeSpare");
    },
    async setDocument(path: string | null, untouched: boolean) {
      log("setDocument", path, untouched);
    },
    async setTitle(title: string) {
      log("setTitle", title);
    },
    async recentFiles() {
      log("recentFiles");
      return null;
    },
    async setRecent(files: unknown[]) {
      log("setRecent", files);
    },
    async onRecent() {
      return () => undefined;
    },
    async tell(title: string, text: string) {
      log("tell", title, text);
    },
    async tellInWindow(title: string, text: string) {
      log("tellInWindow", title, text);
    },
  });

  for (const member of ["askToSave", "askToOverwrite", "askToReload", "askToReplace", "askToConvert", "askToClose"] as const) {
    Object.assign(host, {
      [member]: async (...args: unknown[]) => {
        log(member, ...args);
        return host.answers[member];
      },
    });
  }
  return host;
}

/// A saving controller over a fake host and an editor that is just a text (null: not connected).
export function fakeSaving(host: FakeHost, options: Partial<SavingOptions> = {}) {
  const editor = { text: null as string | null };
  const saving: Saving = new Saving({
    host,
    getText: () => editor.text,
    idle: (run) => setTimeout(run, 0),
    // Every format, as if each writer were built: the controller's own rules are tested here.
    getFormats: () => formatGroups(false).flat(),
    relink: (links) => {
      editor.text = withImageLinks(editor.text ?? "", links);
      saving.edited();
    },
    ...options,
  });
  const type = (text: string) => {
    editor.text = text;
    saving.edited();
  };
  return { saving, editor, type };
}
