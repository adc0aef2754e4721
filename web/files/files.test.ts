import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeHost, fakeSaving, type FakeHost } from "./fakeHost";
import { FilesController, type OpenedDocument } from "./files";
import { ImageStore } from "./pictures";
import { recentKey, withRecent, type Recent } from "./recent";

const path = "/home/u/docs/notes.md";
const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 1, 2, 3]);

function memoryStorage(initial: Record<string, string> = {}) {
  const items = new Map(Object.entries(initial));
  return { getItem: (key: string) => items.get(key) ?? null, setItem: (key: string, value: string) => void items.set(key, value), items };
}

function setup(host: FakeHost = fakeHost(), storage = memoryStorage()) {
  const { saving, editor, type } = fakeSaving(host);
  const shown: OpenedDocument[] = [];
  const reloaded: OpenedDocument[] = [];
  const recent: Recent[][] = [];
  const files = new FilesController({
    host,
    saving,
    storage,
    show: (document) => {
      shown.push(document);
      saving.load(document);
      editor.text = document.text;
    },
    reload: (document) => {
      reloaded.push(document);
      saving.load(document);
      editor.text = document.text;
    },
    untitled: () => ({ path: null, name: "Untitled", text: "" }),
    onRecent: (list) => recent.push(list),
  });
  return { host, editor, saving, files, shown, reloaded, recent, type, storage };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("a long import", () => {
  it("shows how far it has come while it reads, and stops showing it when it is over, read or refused", async () => {
    const host = fakeHost();
    const { saving } = fakeSaving(host);
    const shown: (string | null)[] = [];
    let isRefused = false;
    const files = new FilesController({
      host,
      saving,
      storage: memoryStorage(),
      show: (document) => saving.load(document),
      reload: () => undefined,
      untitled: () => ({ path: null, name: "Untitled", text: "" }),
      onRecent: () => undefined,
      reading: (progress) => shown.push(progress),
      importer: async (_bytes, _name, onPage) => {
        for (let page = 1; page <= 25; page++) onPage?.(page, 25);
        if (isRefused) throw { kind: "notDocument", message: "The document is too large to open." };
        return { text: "Read.", format: "pdf", isSavable: false };
      },
    });
    host.disk.set("/docs/long.pdf", { bytes: new Uint8Array([1]), modified: 1 });
    await files.openGiven("/docs/long.pdf", true);
    expect(shown).toEqual([
      "Reading “long.pdf”: page 10 of 25",
      "Reading “long.pdf”: page 20 of 25",
      "Reading “long.pdf”: page 25 of 25",
      null,
    ]);
    isRefused = true;
    shown.length = 0;
    await files.openGiven("/docs/long.pdf", true);
    expect(shown.at(-1)).toBeNull();
  });
});

describe("changes on disk", () => {
  it("ignores the window's own write, and reloads a change silently when nothing is unsaved", async () => {
    const { host, saving, files, reloaded, type } = setup();
    host.disk.set(path, { text: "a", modified: 5 });
    await files.openGiven(path, true);
    type("ab");
    await vi.advanceTimersByTimeAsync(400);
    expect(await files.fileChanged(path)).toBe(false);
    host.touch(path, "theirs");
    expect(await files.fileChanged(path)).toBe(true);
    expect(reloaded.map((document) => document.text)).toEqual(["theirs"]);
    expect(saving.savedText).toBe("theirs");
    expect(host.callsOf("askToReload")).toEqual([]);
    expect(await files.fileChanged("/other.md")).toBe(false);
  });

  it("asks with unsaved edits; Keep Mine holds the document in conflict", async () => {
    const { host, saving, files, reloaded, type } = setup();
    host.disk.set(path, { text: "a", modified: 5 });
    await files.openGiven(path, true);
    saving.setAuto(false);
    type("mine");
    host.touch(path, "theirs");
    host.answers.askToReload = false;
    expect(await files.fileChanged(path)).toBe(false);
    expect(saving.isConflict).toBe(true);
    expect(reloaded).toEqual([]);
    host.answers.askToReload = true;
    host.touch(path, "theirs again");
    expect(await files.fileChanged(path)).toBe(true);
    expect(reloaded.map((document) => document.text)).toEqual(["theirs again"]);
  });

  it("asks about a file replaced by a link even without edits, and writes through it only once reloaded", async () => {
    const { host, saving, files, reloaded, type } = setup();
    host.disk.set(path, { text: "a", modified: 5 });
    await files.openGiven(path, true);
    saving.setAuto(false);
    host.disk.set(path, { text: "the linked file", modified: 9, isLink: true });
    host.answers.askToReload = false;
    expect(await files.fileChanged(path)).toBe(false);
    expect(host.callsOf("askToReload").map((call) => call.args)).toEqual([["notes.md", true]]);
    expect([saving.isConflict, saving.isLink, reloaded.length]).toEqual([true, false, 0]);
    // Overwriting after the conflict replaces the link, never writes through it.
    type("mine");
    host.answers.askToOverwrite = true;
    expect(await saving.save({ isAsked: true })).toBe(true);
    expect(host.callsOf("writeFile").at(-1)?.args).toEqual([path, "mine", null, "utf-8"]);
    expect(host.disk.get(path)?.isLink).toBeUndefined();

    host.disk.set(path, { text: "linked again", modified: 20, isLink: true });
    host.answers.askToReload = true;
    expect(await files.fileChanged(path)).toBe(true);
    expect([reloaded.at(-1)?.text, saving.isLink]).toEqual(["linked again", true]);
    expect(host.callsOf("askToReload").map((call) => call.args[1])).toEqual([true, true]);
  });

  it("tells when the file's state cannot be looked up, and neither reloads nor drops the change", async () => {
    const { host, saving, files, reloaded } = setup();
    host.disk.set(path, { text: "a", modified: 5 });
    await files.openGiven(path, true);
    host.touch(path, "theirs");
    host.fileModified = () => Promise.reject("Command file_modified not found");
    expect(await files.fileChanged(path)).toBe(false);
    expect(host.callsOf("tell").map((call) => call.args)).toEqual([
      ["“notes.md” was changed by another app.", "Command file_modified not found"],
    ]);
    expect(reloaded).toEqual([]);
    expect(saving.savedText).toBe("a");
  });

  it("waits behind a running write", async () => {
    const { host, saving, files, type } = setup();
    host.disk.set(path, { text: "a", modified: 5 });
    await files.openGiven(path, true);
    host.writeDelay = 1000;
    type("ab");
    const write = saving.save({ isAsked: true });
    const changed = files.fileChanged(path);
    await vi.advanceTimersByTimeAsync(1000);
    await write;
    expect(await changed).toBe(false);
    const order = host.calls.map((call) => call.member).filter((member) => member === "writeFile:end" || member === "fileModified");
    expect(order).toEqual(["writeFile:end", "fileModified"]);
  });
});

describe("opening", () => {
  it.each([
    [
      "the Open dialog fails",
      { pickPath: () => Promise.reject("Command plugin:dialog|open not found") },
      "Command plugin:dialog|open not found",
    ],
    [
      "opening the chosen path fails",
      { pickPath: async (): Promise<string | null> => path, openPaths: () => Promise.reject("no window") },
      "no window",
    ],
  ])("tells when %s", async (_, members, message) => {
    const host = Object.assign(fakeHost(), members);
    const { files } = setup(host);
    await files.openFile();
    expect(host.callsOf("tell").map((call) => call.args)).toEqual([["The file could not be opened.", message]]);
  });

  it("drops a path that failed to open from the recent files and closes the spare window", async () => {
    const storage = memoryStorage({ [recentKey]: JSON.stringify([{ path: "/gone.md", name: "gone.md" }]) });
    const { host, files } = setup(fakeHost(), storage);
    expect(await files.openGiven("/gone.md", true)).toBe(false);
    expect(host.callsOf("tell")[0].args[0]).toBe("The file could not be opened.");
    expect(files.recent).toEqual([]);
    expect(host.callsOf("closeSpare")).toHaveLength(1);
    expect(host.callsOf("setDocument").at(-1)?.args).toEqual([null, true]);
  });

  it("does not replace a document whose release is refused", async () => {
    const { host, files, shown, type, saving } = setup();
    saving.load({ path: null, name: "Untitled", text: "" });
    type("unsaved words");
    host.answers.askToSave = "cancel";
    host.disk.set(path, { text: "other", modified: 5 });
    expect(await files.openGiven(path, false)).toBe(true);
    expect(shown).toEqual([]);
  });

  it("tells the kind of a failure in the catalogue's words", async () => {
    const { host, files } = setup();
    host.readFile = async () => {
      throw { kind: "notText" };
    };
    expect(await files.read(() => host.readFile("/x.bin"))).toBeNull();
    expect(host.callsOf("tell")[0].args[1]).toBe("It is not a text file.");
  });
});

describe("recent files", () => {
  it("keeps ten, most recent first, each once", () => {
    let list: Recent[] = [];
    for (let n = 1; n <= 11; n++) list = withRecent(list, `/d/${n}.md`);
    expect(list).toHaveLength(10);
    expect(list[0]).toEqual({ path: "/d/11.md", name: "11.md" });
    expect(list.at(-1)?.path).toBe("/d/2.md");
    list = withRecent(list, "/d/5.md");
    expect(list.map((entry) => entry.path).filter((each) => each === "/d/5.md")).toHaveLength(1);
    expect(list[0].path).toBe("/d/5.md");
    expect(withRecent([], "C:\\x\\a.md")[0].name).toBe("a.md");
  });

  it("keeps the native list when it cannot be read, instead of seeding it with this window's", async () => {
    const host = fakeHost();
    host.recentFiles = () => Promise.reject("Command recent_files not found");
    const { files } = setup(host, memoryStorage({ [recentKey]: JSON.stringify([{ path: "/a.md", name: "a.md" }]) }));
    await vi.advanceTimersByTimeAsync(0);
    expect(host.callsOf("setRecent")).toEqual([]);
    expect(files.recent).toEqual([{ path: "/a.md", name: "a.md" }]);
  });

  it("seeds the native list from storage when it has none, and takes it when it has one", async () => {
    const stored = [{ path: "/a.md", name: "a.md" }];
    const first = setup(fakeHost(), memoryStorage({ [recentKey]: JSON.stringify(stored) }));
    await vi.advanceTimersByTimeAsync(0);
    expect(first.host.callsOf("setRecent")[0].args[0]).toEqual(stored);

    const host = fakeHost();
    host.recentFiles = async () => [{ path: "/b.md", name: "b.md" }];
    const second = setup(host, memoryStorage({ [recentKey]: JSON.stringify(stored) }));
    await vi.advanceTimersByTimeAsync(0);
    expect(second.files.recent).toEqual([{ path: "/b.md", name: "b.md" }]);
    expect(second.storage.items.get(recentKey)).toBe(JSON.stringify([{ path: "/b.md", name: "b.md" }]));
    expect(host.callsOf("setRecent")).toEqual([]);
  });
});

describe("Save As and pictures", () => {
  it("never reads a linked local file that is not a picture into a bundle", async () => {
    const { host, saving, editor } = setup();
    host.disk.set("/home/u/.ssh/id_rsa", { text: "SECRET", modified: 1 });
    host.disk.set("/home/u/.ssh/key.png", { text: "SECRET too", modified: 1 });
    host.disk.set("/home/u/pics/cat.png", { bytes: png, modified: 1 });
    saving.load({ path: null, name: "Untitled", text: "" });
    editor.text = "![](/home/u/.ssh/id_rsa) ![](/home/u/.ssh/key.png) ![](/home/u/pics/cat.png)";
    const taken = await saving.takeLinked(editor.text);
    expect(host.callsOf("readBytes").map((call) => call.args[0])).toEqual(["/home/u/.ssh/key.png", "/home/u/pics/cat.png"]);
    expect(taken.images.entries().map(([each]) => each)).toEqual(["assets/cat.png"]);
    expect(taken.text).toBe("![](/home/u/.ssh/id_rsa) ![](/home/u/.ssh/key.png) ![](assets/cat.png)");
  });

  it("preselects TextPack for a new document with pictures of its own", async () => {
    const { host, saving, editor } = setup();
    saving.load({ path: null, name: "Untitled", text: "", images: new ImageStore([["assets/a.png", png]]) });
    editor.text = "![](assets/a.png)";
    await saving.save({ isAsked: true });
    expect(host.callsOf("saveWithFormat")[0].args[4]).toBe("textpack");
  });

  it("writes a picture of a taken name under a new name beside the file and relinks it", async () => {
    const { host, saving, editor } = setup();
    host.disk.set("/home/u/docs/assets/a.png", { bytes: new Uint8Array([9, 9]), modified: 1 });
    host.disk.set(path, { text: "", modified: 5 });
    saving.load({ path, name: "notes.md", text: "", modified: 5, images: new ImageStore([["assets/a.png", png]]) });
    editor.text = "![](assets/a.png)";
    expect(await saving.save({ isAsked: true })).toBe(true);
    expect(host.callsOf("writeBeside")[0].args[1]).toEqual(["assets/a-2.png"]);
    expect(host.disk.get(path)?.text).toBe("![](assets/a-2.png)");
    expect(host.disk.get("/home/u/docs/assets/a.png")?.bytes).toEqual(new Uint8Array([9, 9]));
  });

  it("relinks pictures on disk for a Markdown file saved into another folder, writing it twice only then", async () => {
    const { host, saving, editor } = setup();
    host.disk.set(path, { text: "![](pics/a.png)", modified: 5 });
    saving.load({ path, name: "notes.md", text: "![](pics/a.png)", modified: 5 });
    editor.text = "![](pics/a.png)";
    host.answers.savePath = "/home/u/other/notes.md";
    expect(await saving.saveAs()).toBe(true);
    expect(host.disk.get("/home/u/other/notes.md")?.text).toBe("![](../docs/pics/a.png)");
    expect(host.callsOf("writeFile")).toHaveLength(1);
    expect(saving.path).toBe("/home/u/other/notes.md");
    expect(saving.isEdited).toBe(false);
  });

  it("schedules autosave again after a cancelled Save As of an edited document", async () => {
    const { host, saving, editor, type } = setup();
    host.disk.set(path, { text: "a", modified: 5 });
    saving.load({ path, name: "notes.md", text: "a", modified: 5 });
    editor.text = "a";
    type("ab");
    host.answers.savePath = null;
    expect(await saving.saveAs()).toBe(false);
    await vi.advanceTimersByTimeAsync(400);
    expect(host.disk.get(path)?.text).toBe("ab");
  });
});
