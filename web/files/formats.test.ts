import { describe, expect, it } from "vitest";
import {
  copyName,
  extensionOf,
  folderOf,
  formatGroups,
  initialDocument,
  isBundleFormat,
  isTextFormat,
  keepsStyleInText,
  openExtensions,
  relativePath,
  resolvePath,
  stemOf,
  themeVariantPaths,
  variantPath,
} from "./formats";
import { sampleText } from "./sample";

describe("names and paths", () => {
  it.each([
    ["notes.MD", "md"],
    ["archive.old/notes", ""],
    ["notes", ""],
    ["/home/u/a.b.md", "md"],
    ["C:\\docs.v2\\notes", ""],
  ])("extensionOf(%s) is %j", (path, extension) => expect(extensionOf(path)).toBe(extension));

  it.each([
    [".md", ".md"],
    ["a.b.md", "a.b"],
    ["notes", "notes"],
  ])("stemOf(%s) is %j", (name, stem) => expect(stemOf(name)).toBe(stem));

  it.each([
    ["notes.md", ""],
    ["/home/u/notes.md", "/home/u/"],
    [null, null],
  ])("folderOf(%s) is %j", (path, folder) => expect(folderOf(path)).toBe(folder));

  const document = "/home/u/docs/notes.md";
  it.each([
    ["/home/u/docs/assets/a.png", document, "assets/a.png"],
    ["/home/u/pics/a.png", document, "../pics/a.png"],
    ["/home/u/a.png", document, "/home/u/a.png"],
    ["/a.png", "/home/notes.md", "/a.png"],
    ["/home/u/a.png", null, "/home/u/a.png"],
    ["C:\\Users\\u\\pics\\a.png", "C:\\Users\\u\\docs\\n.md", "../pics/a.png"],
  ])("relativePath(%s, %s) is %s", (file, from, link) => expect(relativePath(file, from)).toBe(link));

  it.each([
    ["../pics/a.png", document, "/home/u/pics/a.png"],
    ["https://example.org/a.png", document, null],
    ["assets/a.png", null, null],
    ["/abs/a.png", null, "/abs/a.png"],
    ["../../../../a.png", document, "/a.png"],
    ["./assets/../assets/a.png", document, "/home/u/docs/assets/a.png"],
  ])("resolvePath(%s, %s) is %j", (link, from, file) => expect(resolvePath(link, from)).toBe(file));
});

describe("copyName", () => {
  const moment = new Date(2026, 9, 23, 9, 15, 0);
  it.each([
    ["* - YYMMDD - HHmmss", "Notes - 261023 - 091500"],
    [" YYYY/MM ", "202610"],
    ["*YYYY*", "Notes2026Notes"],
    ["copy of *", "copy of Notes"],
    ["///", "Notes - 261023 - 091500"],
  ])("pattern %j gives %j", (pattern, name) => expect(copyName("Notes", moment, pattern)).toBe(name));

  it("inserts the stem unchanged and does not scan it again", () => {
    expect(copyName("YYYY MM", moment, "* DD")).toBe("YYYY MM 23");
  });
});

describe("picture variants", () => {
  it.each([
    ["assets/photo.png", "*.dark", "assets/photo.dark.png"],
    ["a.tar.gz", "dark/*", "dark/a.tar.gz"],
    [".hidden", "*.dark", ".hidden.dark"],
    ["https://x.org/a.png", "*.dark", "https://x.org/a.png"],
    ["a.png", "*", "a.png"],
  ])("variantPath(%s, %s) is %s", (path, pattern, variant) => expect(variantPath(path, pattern)).toBe(variant));

  it("lists the variants of picture lines, with a picture's own settings", () => {
    const text = [
      "![a](assets/a.png)",
      "",
      '<!-- theme:{ separate:custom dark:"*-night" } -->',
      "![b](assets/b.png)",
      "text ![c](c.png) inline",
    ].join("\n");
    expect(themeVariantPaths(text, { separate: true, light: "*", dark: "*.dark" })).toEqual(["assets/a.dark.png", "assets/b-night.png"]);
  });

  it("takes only variants inside the document's folder, and one shade when asked", () => {
    const text = [
      "![a](assets/a.png)",
      "",
      '<!-- theme:{ separate:custom light:"../../*" dark:"../*" } -->',
      "![b](b.png)",
      "",
      "![c](/home/u/c.png)",
    ].join("\n");
    const themes = { separate: true, light: "*.light", dark: "*.dark" };
    expect(themeVariantPaths(text, themes)).toEqual(["assets/a.light.png", "assets/a.dark.png"]);
    expect(themeVariantPaths(text, themes, ["light"])).toEqual(["assets/a.light.png"]);
  });
});

describe("format vocabulary", () => {
  it("groups the save formats and names them", () => {
    expect(formatGroups(false).map((group) => group.map((format) => format.extensions[0]))).toEqual([
      ["md", "textpack"],
      ["pdf", "docx", "odt", "rtf", "txt", "html"],
    ]);
    expect(formatGroups(true)[0].map((format) => format.name)).toEqual(["Markdown", "TextPack", "TextBundle"]);
    expect(openExtensions).toEqual(["rtf", "docx", "odt", "pdf", "html", "htm", "textpack", "textbundle"]);
  });

  it.each([
    ["md", true, false, true],
    ["txt", true, false, false],
    ["textbundle", false, true, true],
    ["docx", false, false, false],
  ])("%s: text %s, bundle %s, style in text %s", (format, isText, isBundle, keepsStyle) => {
    expect([isTextFormat(format), isBundleFormat(format), keepsStyleInText(format)]).toEqual([isText, isBundle, keepsStyle]);
  });

  it.each([
    [{ isApp: true }, { name: "Untitled", text: "" }],
    [
      { isApp: false, search: "?document=%23%20Hi" },
      { name: "test.md", text: "# Hi" },
    ],
    [
      { isApp: false, search: "" },
      { name: "basic.md", text: sampleText },
    ],
  ])("the initial document of %j", (where, document) => expect(initialDocument(where)).toEqual(document));

  it("ends the sample with a line break and keeps its escaped heading mark", () => {
    expect(sampleText.endsWith("Last paragraph.\n")).toBe(true);
    expect(sampleText).toContain("typed: \\\\# stays #.");
  });
});
