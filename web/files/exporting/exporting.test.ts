import { describe, expect, it, vi } from "vitest";
import { resolve } from "../../document";
import { defaultPaper } from "../../document/style/paper";
import type { FontRecord } from "../../fonts";
import { say } from "../../words";
import { fakeHost, fakeSaving } from "../fakeHost";
import { formatGroups } from "../formats";
import type { LoadRecord } from "../saving";
import { exportText } from "../../write/export";
import { pngOf } from "../../pictures";
import { ImagesController } from "../images/images";
import { Exporting, copyKey, type ExportingDeps } from "./exporting";
import { boldOf, exportOptions, roleFonts } from "./options";

const record = (family: string): FontRecord =>
  ({ files: { normal: new Uint8Array([1]) }, has: () => true, lineFactor: 1.2, ascent: 0.9, family }) as unknown as FontRecord;

function setup(deps: Partial<ExportingDeps> = {}) {
  const host = Object.assign(fakeHost(), {
    printsPdf: true,
    printPdf: vi.fn(async () => undefined),
    printPage: vi.fn(async () => undefined),
  });
  const stored = new Map<string, string>();
  const storage = {
    getItem: (key: string) => stored.get(key) ?? null,
    setItem: (key: string, value: string) => void stored.set(key, value),
  };
  const exported = vi.fn(async (text: string, format: string) => new TextEncoder().encode(`${format}:${text}`));
  const app = { functionality: { files: { copy: { date: false } }, content: { images: { separate: false, light: "", dark: "*-dark" } } } };
  let exporting: Exporting | null = null;
  const { saving, editor } = fakeSaving(host, { convert: (...args) => exporting!.convert(...args) });
  const images = new ImagesController({
    host,
    saving,
    getEditor: () => ({ insertImages: vi.fn(), setImagePath: vi.fn(), picturesChanged: vi.fn() }),
    getText: () => editor.text,
    getColumn: () => 600,
    storage: null,
    say,
  });
  exporting = new Exporting({
    host,
    settings: () => ({ app, looks: resolve(), page: {}, paper: defaultPaper(), styleLine: null }),
    text: () => editor.text,
    saving: () => saving,
    formats: () => formatGroups(false).flat(),
    fontFiles: async (family) => record(family),
    storage,
    exportText: exported as never,
    pictures: (path) => images.bytes(path),
    ...deps,
  });
  const open = (path: string, text: string, extra: Partial<LoadRecord> = {}) => {
    host.disk.set(path, { text, modified: 5 });
    saving.load({ path, name: path.slice(path.lastIndexOf("/") + 1), text, modified: 5, ...extra });
    editor.text = text;
  };
  const tells = () => host.callsOf("tell").map((call) => call.args);
  return { host, saving, editor, exporting: exporting!, exported, stored, open, tells, app };
}

const failingFonts: ExportingDeps["fontFiles"] = async (family) => {
  if (family === "") throw new Error("The font  could not be read.");
  return record(family);
};

describe("Save Copy", () => {
  it("preselects the format chosen the first time when a copy is saved again", async () => {
    const { host, exporting, open, stored } = setup();
    open("/home/u/docs/notes.md", "# Notes\n");
    host.answers.savePath = "/home/u/docs/notes.docx";
    await exporting.saveCopy();
    host.answers.savePath = "/home/u/docs/again.docx";
    await exporting.saveCopy();
    const preselected = host.callsOf("saveWithFormat").map((call) => [call.args[0], call.args[4]]);
    expect(preselected).toEqual([
      [say("panels.saveCopy"), "md"],
      [say("panels.saveCopy"), "docx"],
    ]);
    expect(stored.get(copyKey)).toBe("docx");
    await exporting.saveCopy("pdf");
    expect(host.callsOf("saveWithFormat").at(-1)?.args[4]).toBe("pdf");
  });

  it("writes a copy in the chosen format and leaves the document as it was", async () => {
    const { host, saving, exporting, exported, open } = setup();
    open("/home/u/docs/notes.md", "# Notes\n");
    host.answers.savePath = "/home/u/docs/notes.odt";
    await exporting.saveCopy();
    expect(exported).toHaveBeenCalledTimes(1);
    expect(exported.mock.calls[0].slice(0, 3)).toEqual(["# Notes\n", "odt", "notes"]);
    expect(new TextDecoder().decode(host.disk.get("/home/u/docs/notes.odt")?.bytes)).toBe("odt:# Notes\n");
    expect([saving.path, saving.name, saving.format, saving.isEdited]).toEqual(["/home/u/docs/notes.md", "notes.md", null, false]);
  });

  it("writes a Markdown copy beside the document once, and in another folder again only when its links change", async () => {
    const cases: [string, string, string | null][] = [
      ["beside, with a link", "/home/u/docs/copy.md", null],
      ["elsewhere, without links", "/home/u/other/copy.md", null],
      ["elsewhere, with a link", "/home/u/other/copy.md", "../docs/pics/beach.png"],
    ];
    for (const [label, target, rewritten] of cases) {
      const { host, exporting, open } = setup();
      const text = label.endsWith("without links") ? "Plain.\n" : "A trip.\n\n![beach](pics/beach.png)\n";
      open("/home/u/docs/notes.md", text);
      host.answers.savePath = target;
      const written = vi.spyOn(host, "writeBytes");
      await exporting.saveCopy();
      const writes = host.callsOf("writeFile").filter((call) => call.args[0] === target);
      expect([label, host.callsOf("writeBytes").length, writes.length], label).toEqual([label, 1, rewritten ? 1 : 0]);
      if (rewritten) {
        expect(writes[0].args[1]).toBe(`A trip.\n\n![beach](${rewritten})\n`);
        expect(writes[0].args[2]).toBe(await written.mock.results[0].value);
      }
      expect(host.disk.get("/home/u/docs/notes.md")?.text).toBe(text);
    }
  });

  it("packs only the document's own pictures into a TextPack copy, never files elsewhere on disk", async () => {
    const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 1, 2, 3]);
    const { host, exporting, open } = setup();
    for (const file of ["/home/u/docs/pics/beach.png", "/home/u/secret.png", "/etc/key.png", "/home/u/docs/../secret.png"])
      host.disk.set(file, { bytes: png, modified: 1 });
    const text = "![](pics/beach.png) ![](../secret.png) ![](/etc/key.png) ![](pics/%2E%2E/../secret.png)\n";
    open("/home/u/docs/notes.md", text);
    host.answers.savePath = "/home/u/docs/notes.textpack";
    await exporting.saveCopy("textpack");
    expect(host.callsOf("readBytes").map((call) => call.args[0])).toEqual(["/home/u/docs/pics/beach.png"]);
    const { readTextpack } = await import("../bundles/textpack");
    const pack = await readTextpack(host.disk.get("/home/u/docs/notes.textpack")!.bytes!);
    expect(pack.images.map(([path]) => path)).toEqual(["assets/beach.png"]);
    expect(pack.text).toBe("![](assets/beach.png) ![](../secret.png) ![](/etc/key.png) ![](pics/%2E%2E/../secret.png)\n");
  });

  it("tells a failed conversion with its message and writes nothing", async () => {
    const failing = vi.fn(async () => Promise.reject({ kind: "io", message: "The writer broke." }));
    const { host, saving, exporting, open, tells } = setup({ exportText: failing as never });
    open("/home/u/docs/notes.md", "# Notes\n");
    host.answers.savePath = "/home/u/docs/notes.rtf";
    await exporting.saveCopy();
    expect(tells()).toEqual([[say("messages.copy", { name: "notes" }), "The writer broke."]]);
    expect(host.disk.has("/home/u/docs/notes.rtf")).toBe(false);
    expect([saving.path, saving.isEdited]).toEqual(["/home/u/docs/notes.md", false]);
  });

  it("fetches the proposed format's fonts while the dialog is open, once, and tells their fallback only for a PDF", async () => {
    const roles = roleFonts(resolve(), "# Notes\n").size;
    const cases: [string, string, number][] = [
      // proposed format, the copy's path, font fetches made before the dialog answers
      ["pdf", "/home/u/docs/notes.pdf", roles],
      ["pdf", "/home/u/docs/notes.docx", roles],
      ["docx", "/home/u/docs/notes.pdf", 0],
    ];
    for (const [proposed, path, before] of cases) {
      const fontFiles = vi.fn(failingFonts);
      const { host, exporting, open, tells } = setup({ fontFiles });
      const dialog = host.saveWithFormat.bind(host);
      let asked = -1;
      host.saveWithFormat = (...args) => {
        asked = fontFiles.mock.calls.length;
        return dialog(...args);
      };
      open("/home/u/docs/notes.md", "# Notes\n");
      host.answers.savePath = path;
      await exporting.saveCopy(proposed);
      const isPdf = path.endsWith(".pdf");
      const told = tells().some(([title]) => title === say("messages.fonts.title", { name: "notes" }));
      expect([asked, fontFiles.mock.calls.length, told], `${proposed} → ${path}`).toEqual([before, roles, isPdf]);
    }
  });

  it("ends quietly when the dialog is closed", async () => {
    const { host, exporting, exported, open, tells, stored } = setup();
    open("/home/u/docs/notes.md", "# Notes\n");
    host.answers.savePath = null;
    await exporting.saveCopy("docx");
    expect([exported.mock.calls.length, tells(), stored.size]).toEqual([0, [], 0]);
  });
});

describe("font fallbacks", () => {
  it("are told once while saving a foreign file, every time for Save Copy, and again after another document opens", async () => {
    const { host, saving, editor, exporting, open, tells } = setup({ fontFiles: failingFonts });
    const fonts = say("messages.fonts.title", { name: "report" });
    open("/home/u/docs/report.pdf", "Text", { format: "pdf" });
    for (const text of ["Text 1", "Text 2"]) {
      editor.text = text;
      saving.edited();
      expect(await saving.save({ isAsked: true })).toBe(true);
    }
    await vi.waitFor(() => expect(tells()).toEqual([[fonts, "The font  could not be read."]]));
    host.answers.savePath = "/home/u/docs/copy.pdf";
    await exporting.saveCopy();
    await exporting.saveCopy();
    expect(tells().length).toBe(3);
    exporting.opened();
    editor.text = "Text 3";
    saving.edited();
    await saving.save({ isAsked: true });
    await vi.waitFor(() => expect(tells().length).toBe(4));
  });

  it("gathers each failing font's message once and still makes the options", async () => {
    const onFallback = vi.fn();
    const fontFiles = vi.fn(async (family: string, weight: number) => {
      if (family === "Missing") throw new Error("Missing is not installed.");
      if (family === "Source Code Pro" && weight === 400) throw { kind: "io" };
      return record(family);
    });
    const styles = resolve({ heading: { font: { family: "Missing" } } });
    const options = await exportOptions(
      "pdf",
      { styles, families: {}, isHighlightTransparent: false, paperChecks: null, page: {}, paper: defaultPaper(), images: {} },
      "",
      { file: "a.md", date: "1/2/27" },
      fontFiles,
      onFallback,
    );
    expect(onFallback).toHaveBeenCalledTimes(1);
    expect(onFallback.mock.calls[0][0].split("\n").sort()).toEqual(["Missing is not installed.", "io"]);
    expect(options.fonts?.text).toBeDefined();
    expect(options.fonts?.["heading.1"]).toBeUndefined();
    expect(options.fontNames?.["heading.1"]).toBe("Missing");
    expect(options).toMatchObject({ file: "a.md", date: "1/2/27" });
  });

  it("fetches every role with its bold weight", () => {
    expect([
      boldOf("heading.2", 700),
      boldOf("heading.2", 400),
      boldOf("own heading.1 500 X", 500),
      boldOf("bold", 700),
      boldOf("text", 400),
      boldOf("text", 700),
    ]).toEqual([700, 700, 800, 700, 700, 900]);
  });
});

describe("export options", () => {
  it("names the system font as null and reads own faces only where the text can hold them", async () => {
    const looks = resolve();
    const own = '<!-- font:{ family:"Serif Own" weight:300 } -->\nA paragraph.\n';
    const plain = roleFonts(looks, "A paragraph.\n");
    expect([...plain.keys()].some((key) => key.startsWith("own "))).toBe(false);
    const keys = [...roleFonts(looks, own).keys()].filter((key) => key.startsWith("own "));
    expect(keys).toEqual(["own text 300 Serif Own"]);
    const options = await exportOptions(
      "docx",
      {
        styles: resolve({ text: { font: { family: "" } } }),
        families: {},
        isHighlightTransparent: true,
        paperChecks: null,
        page: null,
        paper: defaultPaper(),
        images: { dark: "*-dark" },
      },
      own,
      { file: null, date: null },
      async () => Promise.reject(new Error("never")),
    );
    expect(options.fontNames?.text).toBeNull();
    expect(options.fontNames?.["own text 300 Serif Own"]).toBe("Serif Own");
    expect(options.fonts).toBeUndefined();
    expect(options).toMatchObject({ isHighlightTransparent: true, imageThemes: { dark: "*-dark" } });
  });

  it("gives the placeholder values of the file and the frontmatter, none of a file for an untitled document", () => {
    const { exporting, open, saving } = setup();
    const time = Date.UTC(2024, 2, 5, 12);
    open("/home/u/docs/notes.md", "x", { time });
    const values = exporting.values("---\ntitle: Trip\nplace: Sea\n---\nText\n");
    expect(values).toMatchObject({ file: "notes.md", title: "Trip", author: "", meta: { place: "Sea" } });
    expect(values.date).toBe(new Date(time).toLocaleDateString(undefined, { dateStyle: "short" }));
    expect(exporting.values()).toMatchObject({ title: null, author: null, meta: {} });
    saving.load({ path: null, name: "Untitled", text: "" });
    expect(exporting.values("x")).toMatchObject({ file: null, date: null });
  });

  it("dates the file by its modification time, never by its stamp, which is an identity hash", async () => {
    const { exporting, open, saving, editor } = setup();
    // A stamp beyond the dates a Date holds, and one that reads as some other day.
    for (const modified of [2 ** 62, 1_900_000_000_000]) {
      open("/home/u/docs/notes.md", "x", { modified, time: Date.UTC(2024, 2, 5, 12) });
      expect(exporting.values().date).toBe(new Date(Date.UTC(2024, 2, 5, 12)).toLocaleDateString(undefined, { dateStyle: "short" }));
    }
    // A save changes the file now.
    open("/home/u/docs/notes.md", "x", { time: Date.UTC(2024, 2, 5, 12) });
    editor.text = "y";
    saving.edited();
    expect(await saving.save()).toBe(true);
    expect(exporting.values().date).toBe(new Date().toLocaleDateString(undefined, { dateStyle: "short" }));
  });
});

describe("pictures linked on disk", () => {
  const dot = pngOf({ width: 3, height: 2, channels: 3, data: new Uint8Array(18).fill(200) });
  const text = "![A dot](assets/dot.png)\n\n![Gone](assets/gone.png)\n\n![Not one](assets/notes.png)\n";
  const opened = (deps: Partial<ExportingDeps> = {}) => {
    const made = setup({ exportText, ...deps });
    made.open("/home/u/docs/notes.md", text);
    made.host.disk.set("/home/u/docs/assets/dot.png", { bytes: dot, modified: 1 });
    // Bytes that are no picture are never read into an export, whatever the name says.
    made.host.disk.set("/home/u/docs/assets/notes.png", { text: "plain words", modified: 1 });
    return made;
  };
  const base64 = btoa(String.fromCharCode(...dot));

  it("go into a copy, and those that could not be read are named to the user", async () => {
    const { host, exporting, tells } = opened();
    host.answers.savePath = "/home/u/docs/notes.html";
    await exporting.saveCopy("html");
    const file = host.disk.get("/home/u/docs/notes.html")!;
    const html = file.text ?? new TextDecoder().decode(file.bytes);
    expect(html).toContain(`src="data:image/png;base64,${base64}"`);
    const told = tells().filter(([title]) => title === say("messages.pictures.title", { name: "notes" }));
    expect(told).toHaveLength(1);
    const lines = (told[0][1] as string).split("\n");
    expect(lines).toHaveLength(2);
    expect(lines[0]).toMatch(/^“assets\/gone\.png”: .*No such file/);
    expect(lines[1]).toBe(say("messages.pictures.line", { path: "assets/notes.png", problem: say("messages.image") }));
  });

  it("missing from a document saved in a foreign format are told at its first save only", async () => {
    const { host, saving, editor, tells } = opened();
    saving.load({ path: "/home/u/docs/notes.docx", name: "notes.docx", text, modified: 1, format: "docx" });
    host.disk.set("/home/u/docs/notes.docx", { bytes: new Uint8Array(), modified: 1 });
    for (const added of ["More.", "Even more."]) {
      editor.text = `${text}\n${added}\n`;
      saving.edited();
      expect(await saving.save()).toBe(true);
    }
    await vi.waitFor(() => expect(tells().length).toBeGreaterThan(0));
    expect(tells().map(([title]) => title)).toEqual([say("messages.pictures.title", { name: "notes" })]);
    expect(host.disk.get("/home/u/docs/notes.docx")!.bytes!.length).toBeGreaterThan(0);
  });

  it("are printed, through the print page and through a PDF", async () => {
    const { host, exporting } = opened();
    Object.assign(host, { isApp: false, printsPdf: false });
    await exporting.print();
    const [job] = host.printPage.mock.calls[0] as unknown as [{ html: string }];
    expect(job.html).toContain(`data:image/png;base64,${base64}`);
    const read: (string | null)[] = [];
    const made = opened({
      exportText: (async (_text, _format, _name, options) => {
        read.push(
          ...(await Promise.all(
            ["assets/dot.png", "assets/gone.png"].map(async (path) => ((await options!.readImage!(path)) ? path : null)),
          )),
        );
        return new Uint8Array();
      }) as typeof exportText,
    });
    Object.assign(made.host, { isApp: false });
    await made.exporting.print();
    expect(read).toEqual(["assets/dot.png", null]);
  });
});

describe("characters a PDF cannot set", () => {
  it("are named with their code points after a PDF copy and a print", async () => {
    const waving = (async (_text, format, _name, options) => {
      if (format === "pdf") options?.onUnset?.(["👋", "🌍"]);
      return new TextEncoder().encode("%PDF-");
    }) as typeof exportText;
    const { host, exporting, open, tells } = setup({ exportText: waving });
    open("/home/u/docs/notes.md", "Hi 👋 🌍\n");
    host.answers.savePath = "/home/u/docs/notes.pdf";
    await exporting.saveCopy("pdf");
    await exporting.print();
    const told = [say("messages.characters.title", { name: "notes" }), "👋 U+1F44B, 🌍 U+1F30D"];
    expect(tells()).toEqual([told, told]);
    host.answers.savePath = "/home/u/docs/notes.docx";
    await exporting.saveCopy("docx");
    expect(tells()).toHaveLength(2);
  });
});

describe("printing", () => {
  it("prints through a PDF in a browser tab that prints PDFs, and tells a failure", async () => {
    const { host, exporting, exported, open, tells } = setup();
    Object.assign(host, { isApp: false });
    open("/home/u/docs/notes.md", "# Notes\n");
    await exporting.print();
    expect(exported.mock.calls[0].slice(0, 3)).toEqual(["# Notes\n", "pdf", "notes"]);
    expect(host.printPdf).toHaveBeenCalledWith(new TextEncoder().encode("pdf:# Notes\n"), "notes");
    host.printPdf.mockRejectedValueOnce(new Error("No printer."));
    await exporting.print();
    expect(tells()).toEqual([[say("messages.print", { name: "notes" }), "No printer."]]);
  });

  it("prints through a PDF in the program, as the PDF export writes it", async () => {
    const { host, exporting, exported, open } = setup();
    Object.assign(host, { printsPdf: false });
    open("/home/u/docs/notes.md", "# Dear reader\n");
    await exporting.print();
    expect(host.printPage).not.toHaveBeenCalled();
    expect(exported.mock.calls[0].slice(0, 3)).toEqual(["# Dear reader\n", "pdf", "notes"]);
    expect(host.printPdf).toHaveBeenCalledWith(new TextEncoder().encode("pdf:# Dear reader\n"), "notes");
  });

  it("prints through the print page in a browser tab that does not print PDFs", async () => {
    const { host, exporting, exported, open } = setup();
    Object.assign(host, { isApp: false, printsPdf: false });
    open("/home/u/docs/notes.md", "# Dear reader\n");
    await exporting.print();
    expect(exported).not.toHaveBeenCalled();
    expect(host.printPdf).not.toHaveBeenCalled();
    const [job] = host.printPage.mock.calls[0] as unknown as [{ html: string; title: string }];
    expect(job.title).toBe("notes");
    expect(job.html).toContain("Dear reader");
  });

  it("names the print after the whole file name without its extension", async () => {
    const { host, exporting, open } = setup();
    open("/home/u/docs/notes.2024.md", "# Dear reader\n");
    await exporting.print();
    expect((host.printPdf.mock.calls[0] as unknown[])[1]).toBe("notes.2024");
    Object.assign(host, { isApp: false, printsPdf: false });
    await exporting.print();
    const [job] = host.printPage.mock.calls[0] as unknown as [{ html: string; title: string }];
    expect(job.title).toBe("notes.2024");
    expect(job.html).toContain("<title>notes.2024</title>");
  });
});
