import { describe, expect, it, vi } from "vitest";
import { defaultPaper } from "../document/style/paper";
import { DocumentStore, withImportedSettings, type DocumentEditor, type DocumentSettings } from "./document.svelte";
import { fakeHost } from "./fakeHost";
import { writtenFormats } from "./formats";

function setup() {
  const host = fakeHost();
  let text: string | null = null;
  const editor = {
    fileText: () => text,
    getLength: () => text?.length ?? null,
    load: (next: string) => void (text = next),
    reload: (next: string) => void (text = next),
    focus: vi.fn(),
    layOutAnew: vi.fn(),
    relinkImages: vi.fn(),
    insertImages: vi.fn(),
    placeAtPoint: () => null,
    showDropCaret: vi.fn(),
    setImagePath: vi.fn(),
    picturesChanged: vi.fn(),
  } satisfies DocumentEditor;
  const settings = {
    app: { functionality: { files: { autosave: true }, formats: { textpack: true, pdf: false } } },
    isAutosave: true,
    looks: {},
    page: {},
    paper: defaultPaper(),
    defaultPaper: defaultPaper(),
    readDocumentSettings: vi.fn(),
    writeStyle: vi.fn(),
  } as unknown as DocumentSettings;
  const store = new DocumentStore({ platform: host, settings: () => settings, editor: () => editor, storage: null });
  const type = (next: string) => {
    text = next;
    store.edited();
  };
  return { host, store, settings, type, text: () => text };
}

describe("the document store", () => {
  it("starts untitled, shows a file, and saves it through its saving controller", async () => {
    const { host, store, type, text } = setup();
    store.start();
    expect(store.name).toBe("Untitled");
    expect(await store.saving!.release()).toBe(true);
    host.disk.set("/d/a.md", { text: "hello", modified: 3 });
    expect(await store.files!.openGiven("/d/a.md", true)).toBe(true);
    expect(text()).toBe("hello");
    expect(store.name).toBe("a.md");
    expect(host.callsOf("setTitle").at(-1)?.args).toEqual(["a.md"]);
    type("hello!");
    expect(store.isEdited).toBe(true);
    expect(await store.saving!.save({ isAsked: true })).toBe(true);
    expect(host.disk.get("/d/a.md")?.text).toBe("hello!");
    expect(store.isEdited).toBe(false);
    expect(store.recentFiles[0]).toEqual({ path: "/d/a.md", name: "a.md" });
  });

  it("offers only the formats it can write in their order: Markdown always, the others as switched on", () => {
    const { store, settings } = setup();
    const written = (list: string[]) => list.filter((format) => writtenFormats.has(format));
    const formats = (settings.app as { functionality: { formats: Record<string, boolean> } }).functionality.formats;
    expect(store.saveFormats.map((format) => format.extensions[0])).toEqual(
      written(["md", "textpack", "docx", "odt", "rtf", "txt", "html"]),
    );
    Object.assign(formats, { textbundle: true, pdf: true, docx: false });
    expect(store.saveFormatGroups.map((group) => group.map((format) => format.extensions[0]))).toEqual([
      ["md", "textpack", "textbundle"],
      written(["pdf", "odt", "rtf", "txt", "html"]),
    ]);
    Object.assign(formats, { textpack: false, textbundle: false, pdf: false, odt: false, rtf: false, txt: false, html: false, md: false });
    expect(store.saveFormats.map((format) => format.extensions[0])).toEqual(["md"]);
  });

  it("proposes TextPack for a new document that links a picture on disk, and saves it as the Markdown chosen", async () => {
    const { host, store, type } = setup();
    store.start();
    type("A trip.\n\n![beach](/home/u/pics/beach.png)\n");
    host.answers.savePath = "/home/u/trip.md";
    expect(await store.saving!.save({ isAsked: true })).toBe(true);
    const [call] = host.callsOf("saveWithFormat");
    expect((call.args[3] as { extensions: string[] }[]).map((format) => format.extensions[0]).slice(0, 2)).toEqual(["md", "textpack"]);
    expect(call.args[4]).toBe("textpack");
    expect(host.callsOf("tell")).toEqual([]);
    const file = host.disk.get("/home/u/trip.md");
    expect(file?.text ?? new TextDecoder().decode(file?.bytes)).toMatch(/^A trip\.\n\n!\[beach\]\(.*beach\.png\)\n$/);
    expect(store.saving!.path).toBe("/home/u/trip.md");
  });
});

describe("dropped files", () => {
  it("tells when the dropped documents cannot be opened", async () => {
    const { host, store } = setup();
    store.start();
    host.openPaths = () => Promise.reject("Command open_paths not found");
    store.dropFiles(["/d/a.md", "/d/b.png"], null);
    await vi.waitFor(() =>
      expect(host.callsOf("tell").map((call) => call.args)).toEqual([["The file could not be opened.", "Command open_paths not found"]]),
    );
  });
});

describe("imported settings", () => {
  const factory = defaultPaper();
  const letter = { width: 612, height: 792 };
  it.each([
    ["no paper", null, factory, "text"],
    ["the factory paper that is also the user's", { width: factory.width, height: factory.height }, factory, "text"],
    [
      "the factory paper while the user's is another",
      { width: factory.width + 1, height: factory.height },
      letter,
      "<!-- lumisoria v1 -->\n\ntext",
    ],
  ])("%s", (_, paper, userPaper, expected) => {
    expect(withImportedSettings({ path: null, name: "x.md", text: "text", paper }, userPaper)).toBe(expected);
  });

  it("writes another paper as its page size", () => {
    const text = withImportedSettings({ path: null, name: "x.md", text: "text", paper: { width: 792, height: 612 } }, factory);
    expect(text).toMatch(/^<!-- lumisoria v1[\s\S]*size:letter[\s\S]*orientation:landscape[\s\S]*-->\n\ntext$/);
  });
});
