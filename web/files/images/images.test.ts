import { DOMParser as XmlParser } from "@xmldom/xmldom";
import { describe, expect, it, vi } from "vitest";
import { ImageStore, pngOf } from "../../pictures";
import type { BytesRead, ImageSizeQuestion } from "../../platform/types";
import { ImagesController, type ImagesHost } from "./images";

vi.mock("../../pictures/shrink", () => ({
  imageSize: async (bytes: Uint8Array) => ({ width: new DataView(bytes.buffer).getUint32(16), height: 10 }),
  shrinkImage: async (record: { name: string }, width: number) => ({
    name: `shrunk-${width}.png`,
    bytes: new Uint8Array([width]),
    type: "image/png",
  }),
}));

const pngOfWidth = (width: number) => {
  const bytes = pngOf({ width: 1, height: 1, channels: 4, data: new Uint8Array(4) });
  new DataView(bytes.buffer).setUint32(16, width);
  return bytes;
};
const png = pngOfWidth(5);

function setup({
  format = null as string | null,
  path = "/docs/notes.md" as string | null,
  text = "",
  files = {} as Record<string, Uint8Array>,
  themes = {} as { separate?: boolean; light?: string; dark?: string },
} = {}) {
  const calls: [string, unknown][] = [];
  const stamps = new Map<string, number>(Object.keys(files).map((file) => [file, 1]));
  const answers = { size: 1 as number | null, bundle: "markdown" as "markdown" | "textpack" | "cancel", beside: null as unknown };
  const host: ImagesHost = {
    readBytes: async (file): Promise<BytesRead> => {
      calls.push(["readBytes", file]);
      if (!files[file]) throw { kind: "notFound", message: "No such file" };
      return { path: file, name: file.split("/").pop()!, bytes: files[file], modified: stamps.get(file) };
    },
    pickImages: async () => [],
    heldBeside: async () => {
      if (answers.beside) throw answers.beside;
      return ["assets/photo.png"];
    },
    watchImages: async (paths) => void calls.push(["watchImages", paths]),
    fileModified: async (file) => stamps.get(file) ?? null,
    askToBundle: async () => {
      calls.push(["askToBundle", null]);
      return answers.bundle;
    },
    askImageSize: async (question: ImageSizeQuestion) => {
      calls.push(["askImageSize", question]);
      return answers.size;
    },
    tell: async (title, detail) => void calls.push(["tell", [title, detail]]),
  };
  const saving = { images: new ImageStore(), format, path, name: "notes.md", saveBundle: async () => true };
  const editor = { insertImages: vi.fn(), setImagePath: vi.fn(), picturesChanged: vi.fn() };
  const storage = new Map<string, string>();
  const images = new ImagesController({
    host,
    saving,
    getEditor: () => editor,
    getText: () => text,
    getColumn: () => 100,
    storage: { getItem: (key) => storage.get(key) ?? null, setItem: (key, value) => void storage.set(key, value) },
    say: (key, values) => (values ? `${key} ${JSON.stringify(values)}` : key),
    getImageThemes: () => themes,
  });
  return { images, calls, saving, editor, stamps, storage, answers, files };
}

// The page's DOMParser, for the SVGs the controller judges before showing.
vi.stubGlobal(
  "DOMParser",
  class {
    parseFromString(text: string, type: string) {
      return new XmlParser({ errorHandler: () => undefined }).parseFromString(text, type);
    }
  },
);

describe("URLs for the editor", () => {
  it("passes picture data URLs, gives held pictures object URLs, and nothing for unknown kinds or web links", () => {
    const { images, saving } = setup();
    saving.images.put("assets/a.png", png);
    expect(images.url("DATA:image/svg+xml,<svg/>")).toBe("DATA:image/svg+xml,<svg/>");
    const url = images.url("assets/a.png");
    expect(url).toMatch(/^blob:/);
    expect(images.url("assets/a.png")).toBe(url);
    expect(images.url("notes.txt")).toBeNull();
    expect(images.url("https://example.com/a.png")).toBeNull();
  });

  it("refuses pictures too costly to show, held, linked or in a data URL, with the reason", async () => {
    const huge = new Uint8Array(33);
    huge.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52, 0, 0, 0x4e, 0x20, 0, 0, 0x4e, 0x20]);
    const { images, saving } = setup({ files: { "/docs/big.png": huge } });
    saving.images.put("assets/big.png", huge);
    const reason = 'messages.problems.pixels {"width":20000,"height":20000}';
    expect(() => images.url("assets/big.png")).toThrow(reason);
    await expect(images.url("big.png")).rejects.toThrow(reason);
    expect(() => images.url("data:image/png;base64," + btoa(String.fromCharCode(...huge)))).toThrow(reason);
    const loop = encodeURIComponent(`<svg xmlns="http://www.w3.org/2000/svg"><g id="a"><use href="#a"/></g></svg>`);
    expect(() => images.url("data:image/svg+xml," + loop)).toThrow("messages.problems.drawing");
  });

  it("reads a linked file once for every link to it, and never shows a file whose bytes are no picture", async () => {
    const { images, calls } = setup({ files: { "/docs/pics/a.png": png, "/docs/secret.png": new TextEncoder().encode("SECRET") } });
    const first = images.url("pics/a.png") as Promise<string>;
    expect(images.url("./pics/a.png")).toBe(first);
    await expect(first).resolves.toMatch(/^blob:/);
    await expect(images.url("secret.png")).rejects.toBeTruthy();
    await expect(images.url("gone.png")).rejects.toBeTruthy();
    expect(calls.filter(([name]) => name === "readBytes").map(([, file]) => file)).toEqual([
      "/docs/pics/a.png",
      "/docs/secret.png",
      "/docs/gone.png",
    ]);
  });

  it("resolves a TextBundle's links inside its folder", () => {
    const { images } = setup({ format: "textbundle", path: "/docs/Trip.textbundle/" });
    expect([images.fileOf("assets/a.png"), images.ownFile("assets/a.png"), images.fileOf("/abs/b.png")]).toEqual([
      "/docs/Trip.textbundle/assets/a.png",
      "/docs/Trip.textbundle/assets/a.png",
      "/abs/b.png",
    ]);
    expect(setup({ path: null }).images.fileOf("a.png")).toBeNull();
  });
});

describe("watching picture files", () => {
  it("sends every file first used within one task in one complete list", async () => {
    const { images, calls } = setup({ files: { "/docs/a.png": png, "/docs/b.png": png } });
    images.url("a.png");
    images.url("b.png");
    images.url("a.png");
    await Promise.resolve();
    images.url("c.png");
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(calls.filter(([name]) => name === "watchImages").map(([, paths]) => paths)).toEqual([
      ["/docs/a.png", "/docs/b.png"],
      ["/docs/a.png", "/docs/b.png", "/docs/c.png"],
    ]);
    images.forget();
    expect(calls.at(-1)).toEqual(["watchImages", []]);
  });

  it("leaves a linked picture alone when its stamp did not change, and reloads it when it did", async () => {
    const { images, editor, stamps } = setup({ files: { "/docs/a.png": png } });
    await images.url("a.png");
    await images.filesChanged(["/docs/a.png", "/docs/unwatched.png"]);
    expect(editor.picturesChanged).not.toHaveBeenCalled();
    stamps.set("/docs/a.png", 2);
    await images.filesChanged(["/docs/a.png"]);
    expect(editor.picturesChanged).toHaveBeenCalledWith(["a.png"]);
    expect(images.linked.has("/docs/a.png")).toBe(false);
  });

  it("takes a TextBundle picture's new bytes, or drops it when it can no longer be read", async () => {
    const { images, editor, saving, files } = setup({ format: "textbundle", path: "/docs/T.textbundle", files: {} });
    saving.images.put("assets/a.png", png);
    saving.images.put("assets/b.png", png);
    images.url("assets/a.png");
    images.url("assets/b.png");
    files["/docs/T.textbundle/assets/a.png"] = pngOfWidth(9);
    await images.filesChanged(["/docs/T.textbundle/assets/a.png", "/docs/T.textbundle/assets/b.png"]);
    expect(editor.picturesChanged).toHaveBeenCalledWith(["assets/a.png", "assets/b.png"]);
    expect(saving.images.get("assets/a.png")).toEqual(pngOfWidth(9));
    expect(saving.images.has("assets/b.png")).toBe(false);
  });

  it("keeps a TextBundle picture that cannot be read while its file is still there", async () => {
    const { images, editor, saving, stamps } = setup({ format: "textbundle", path: "/docs/T.textbundle" });
    saving.images.put("assets/a.png", png);
    images.url("assets/a.png");
    stamps.set("/docs/T.textbundle/assets/a.png", 5);
    await images.filesChanged(["/docs/T.textbundle/assets/a.png"]);
    expect(saving.images.get("assets/a.png")).toBe(png);
    expect(editor.picturesChanged).not.toHaveBeenCalled();
  });
});

describe("what the picture menu offers", () => {
  it.each([
    ["held and wider than the column", "assets/wide.png", true],
    ["held but no wider than the column", "assets/narrow.png", false],
    ["held bytes that are no picture", "assets/words.png", false],
    ["a drawing, which shrinking keeps as it is", "assets/icon.svg", false],
    ["a linked file the document does not hold", "pics/wide.png", false],
    ["a picture data URL wider than the column", "data:image/png;base64," + btoa(String.fromCharCode(...pngOfWidth(400))), true],
    ["a broken data URL", "data:image/png;base64,%%%", false],
  ])("Shrink for %s: %s", (_, path, expected) => {
    const { images, saving } = setup({ files: { "/docs/pics/wide.png": pngOfWidth(400) } });
    saving.images.put("assets/wide.png", pngOfWidth(101));
    saving.images.put("assets/narrow.png", pngOfWidth(100));
    saving.images.put("assets/words.png", new TextEncoder().encode("not a picture at all, only words"));
    saving.images.put("assets/icon.svg", new TextEncoder().encode('<svg xmlns="http://www.w3.org/2000/svg" width="900" height="9"/>'));
    expect(images.canShrink(path)).toBe(expected);
  });
});

describe("sizes for the page view", () => {
  it("measures the light variants inside the document's folder and reads nothing outside it", async () => {
    const text = '![a](assets/a.png)\n\n<!-- theme:{ separate:custom light:"../../*" } -->\n![b](b.png)\n';
    const files = { "/docs/assets/a.light.png": pngOfWidth(7), "/docs/assets/a.png": pngOfWidth(3) };
    const { images, calls, saving } = setup({ text, files, themes: { separate: true, light: "*.light", dark: "*.dark" } });
    saving.images.put("assets/a.png", pngOfWidth(3));
    expect(await images.sizes(text)).toEqual({ "assets/a.png": { width: 3, height: 1 }, "assets/a.light.png": { width: 7, height: 1 } });
    const read = calls.filter(([name]) => name === "readBytes").map(([, file]) => file);
    expect(read).toContain("/docs/assets/a.light.png");
    expect(read.some((file) => String(file).includes("a.dark") || !String(file).startsWith("/docs/"))).toBe(false);
  });
});

describe("bytes of a link", () => {
  it("decodes data URLs, names them by type, and refuses links that lead to no picture", async () => {
    const { images } = setup({ files: { "/docs/notes.txt.png": new TextEncoder().encode("plain words") } });
    await expect(images.bytes("data:image/svg+xml,%3Csvg%2F%3E")).resolves.toEqual({
      name: "image.svg",
      bytes: new TextEncoder().encode("<svg/>"),
    });
    await expect(images.bytes("data:image/jpeg;base64,/9j/")).resolves.toMatchObject({ name: "image.jpg" });
    await expect(images.bytes("notes.txt.png")).rejects.toThrow("messages.image");
    await expect(setup({ path: null }).images.bytes("a.png")).rejects.toThrow("messages.problems.elsewhere");
  });
});

describe("adding pictures", () => {
  const record = (name: string, width = 5) => ({ name, bytes: pngOfWidth(width) });

  it("asks once to bundle a saved Markdown document that links no picture yet, and stops on cancel", async () => {
    const { images, calls, answers, editor } = setup();
    answers.bundle = "cancel";
    await Promise.all([images.add([record("a.png")]), images.add([record("b.png")])]);
    expect(calls.filter(([name]) => name === "askToBundle")).toHaveLength(1);
    expect(editor.insertImages).not.toHaveBeenCalled();
  });

  it("links files where they lie and names pasted data past what lies in assets/ beside the document", async () => {
    const { images, editor, saving } = setup({ text: "![](old.png)" });
    await images.add([{ ...record("x.png"), path: "/docs/pics/x.png" }, record("photo.png"), record("photo.png")], { pos: 3 });
    expect(editor.insertImages).toHaveBeenCalledWith(["pics/x.png", "assets/photo-2.png", "assets/photo-3.png"], { pos: 3 });
    expect(saving.images.entries().map(([path]) => path)).toEqual(["assets/photo-2.png", "assets/photo-3.png"]);
  });

  it("adds nothing and tells why when the pictures beside the document cannot be listed", async () => {
    const { images, editor, calls, answers, saving } = setup({ text: "![](old.png)" });
    answers.beside = { kind: "io", message: "Permission denied" };
    await images.add([record("photo.png")]);
    expect(editor.insertImages).not.toHaveBeenCalled();
    expect(calls.at(-1)).toEqual(["tell", ["messages.image", "Permission denied"]]);
    expect(saving.images.size()).toBe(0);
  });

  it("offers to shrink only pictures wider than the preselected choice allows", async () => {
    // Nothing stored: 2× is preselected, so up to twice the column goes in as it is.
    const { images, calls, storage, answers } = setup({ format: "textpack" });
    expect(await images.keep([record("a.png", 200)])).toEqual(["assets/a.png"]);
    expect(calls.some(([name]) => name === "askImageSize")).toBe(false);
    answers.size = 0;
    expect(await images.keep([record("b.png", 201)])).toEqual(["assets/shrunk-100.png"]);
    const question = calls.find(([name]) => name === "askImageSize")![1] as ImageSizeQuestion;
    expect([question.selected, question.options.length]).toEqual([1, 4]);
    expect(storage.get("images.shrink")).toBe("0");
    storage.set("images.shrink", "7");
    answers.size = 3;
    expect(await images.keep([record("c.png", 300)])).toEqual(["assets/c.png"]);
    expect(await images.keep([record("d.png", 301)])).toEqual(["assets/d.png"]);
    expect((calls.filter(([name]) => name === "askImageSize").at(-1)![1] as ImageSizeQuestion).selected).toBe(3);
    answers.size = null;
    expect(await images.keep([record("e.png", 400)])).toBeNull();
  });

  it("tells why the Shrink command cannot make a narrow picture smaller", async () => {
    const { images, saving, calls, editor } = setup({ format: "textpack" });
    saving.images.put("assets/a.png", pngOfWidth(80));
    await images.act("shrink", "assets/a.png", 4);
    expect(calls.at(-1)).toEqual(["tell", ['messages.shrink.cannot {"name":"a.png"}', "messages.shrink.narrow"]]);
    expect(editor.setImagePath).not.toHaveBeenCalled();
  });
});
