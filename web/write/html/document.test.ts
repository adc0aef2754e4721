import { Window } from "happy-dom";
import { describe, expect, it } from "vitest";
import parseBlocks from "../../document/blocks/blocks";
import { resolve } from "../../document/looks/looks";
import htmlDocument from "./document";
import { exportPicture } from "./pictures";

const window = new Window();
const read = (html: string) => new window.DOMParser().parseFromString(html, "text/html");
const png = (width: number) =>
  Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, width, 0, 0, 0, 8]);

describe("HTML export", () => {
  it("holds the light and the dark picture of a document with picture themes", () => {
    const model = parseBlocks("![a](pic.png)", {
      images: true,
      imageThemes: { separate: true, light: "*", dark: "*.dark" },
      withDark: true,
    });
    const pictures = new Map([
      ["pic.png", exportPicture(png(10))!],
      ["pic.dark.png", exportPicture(png(20))!],
    ]);
    const document = read(htmlDocument(model, "doc", "", { pictures }));
    const source = document.querySelector('picture > source[media="(prefers-color-scheme: dark)"]');
    expect(source?.getAttribute("srcset")).toMatch(/^data:image\/png;base64,/);
    expect(document.querySelector("picture > img")?.getAttribute("width")).toBe("10");
    expect(source?.getAttribute("srcset")).not.toBe(document.querySelector("picture > img")?.getAttribute("src"));
  });

  it.each([
    [
      "keeps an imported file's title instead of the name",
      { title: "Imported", meta: [["author", "Ana"]] as [string, string][] },
      "Imported",
    ],
    ["titles a document without one by its name", { meta: [["author", "Ana"]] as [string, string][] }, "notes"],
    ["titles a document without a kept head by its name", null, "notes"],
  ])("%s", (_, head, title) => {
    const document = read(htmlDocument(parseBlocks("text"), "notes", "text", { properties: { head } }));
    expect(document.title).toBe(title);
    expect(document.querySelectorAll("title").length).toBe(1);
    expect(document.querySelector('meta[name="generator"]')?.getAttribute("content")).toBe("Lumisoria");
    if (head) expect(document.querySelector('meta[name="author"]')?.getAttribute("content")).toBe("Ana");
  });

  it("carries the looks in its style sheet, own settings on the block", () => {
    const looks = resolve({ text: { font: { size: 12 } }, heading: { 1: { color: "#aa0000" } } });
    const html = htmlDocument(parseBlocks("# Head\n\n<!-- align:center -->\ncentred"), "n", "", {
      styles: looks,
      fontNames: { text: "Noto Serif" },
    });
    expect(html).toMatch(/body \{[^}]*font-family: "Noto Serif", -apple-system,[^}]*font-size: 12pt;/);
    expect(html).toMatch(/h1 \{[^}]*color: #aa0000;/);
    expect(read(html).querySelector("p")?.getAttribute("style")).toBe("text-align: center;");
  });

  it("a list picture casts no shadow unless its own settings set one; a quoted one the image look's", () => {
    const html = htmlDocument(parseBlocks("x"), "n", "", { styles: resolve({ image: { shadow: "wide" } }) });
    expect(html).toContain("li figure { --shadow: none; --drop: none; }");
    expect(html).toMatch(
      /blockquote figure \{[^}]*--shadow: 0 4pt 16pt rgb\(0 0 0 \/ 0.35\); --drop: drop-shadow\(0 4pt 8pt rgb\(0 0 0 \/ 0.35\)\);/,
    );
  });
});

describe("pictures", () => {
  it.each([
    ["a PNG", png(10), { type: "image/png", width: 10, height: 8 }],
    ["a GIF", Uint8Array.from([71, 73, 70, 56, 57, 97, 3, 0, 5, 0]), { type: "image/gif", width: 3, height: 5 }],
    [
      "a JPEG",
      Uint8Array.from([0xff, 0xd8, 0xff, 0xe0, 0, 4, 0, 0, 0xff, 0xc0, 0, 11, 8, 0, 7, 0, 9, 3]),
      { type: "image/jpeg", width: 9, height: 7 },
    ],
    [
      "an SVG after an XML line, left to size itself",
      new TextEncoder().encode('<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg" width="40"/>'),
      { type: "image/svg+xml", width: undefined, height: undefined },
    ],
    ["HTML named as a picture", new TextEncoder().encode("<html><script>alert(1)</script>"), null],
    ["HTML that holds an SVG", new TextEncoder().encode('<html><svg xmlns="http://www.w3.org/2000/svg"/>'), null],
    ["nothing", new Uint8Array(), null],
  ])("%s is sniffed from its bytes", (_, bytes, picture) => {
    const found = exportPicture(bytes);
    if (picture) expect({ type: found?.type, width: found?.width, height: found?.height }).toEqual(picture);
    else expect(found).toBeNull();
  });
});
