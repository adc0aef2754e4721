// @vitest-environment happy-dom
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { execFileSync } from "node:child_process";
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { pngOf } from "../../pictures";
import { importDocument } from "../dispatch";
import { readPdf } from ".";
import { actualText, actualTextPdf } from "../../../tests/fixtures/pdfread/actual-text-pdf.mjs";
import { japanesePdf, japaneseText } from "../../../tests/fixtures/pdfread/japanese-pdf.mjs";
import { resources } from "./library";
import { enginePdf, officePdf, put, scratch, useInstalledResources, wordsOf } from "./testPdf";

useInstalledResources();

let folder = "";
beforeAll(() => {
  folder = scratch();
});
afterAll(() => {
  if (folder) rmSync(folder, { recursive: true, force: true });
});

const refusalOf = (bytes: Uint8Array) =>
  readPdf(bytes).then(
    () => null,
    (failure: unknown) => failure,
  );

const dot = pngOf({ width: 2, height: 2, channels: 3, data: new Uint8Array(12).fill(200) });
const other = pngOf({ width: 3, height: 1, channels: 3, data: new Uint8Array(9).fill(9) });

describe("own PDFs", { timeout: 120_000 }, () => {
  const markdown =
    "# Plans\r\n\r\nText with ünïcode, a tab\tand *marks*.\n\n![dot](assets/dot.png)\n![far](../far.png)\n![fake](assets/fake.png)\n";

  test("reopen as the same Markdown with the pictures it names, under their names", async () => {
    const bytes = enginePdf(["Plans"], {
      creator: "Lumisoria",
      files: { "Plans.md": markdown, "assets/dot.png": dot, "assets/unused.png": other },
    });
    const result = await importDocument(bytes, "Plans.pdf");
    expect(result.text).toBe(markdown);
    expect([...result.images]).toEqual([["assets/dot.png", dot]]);
    expect(result).toMatchObject({ isSavable: true, isScanned: false, lost: [], format: "pdf" });
  });

  test("on paper other than A4 keep the settings line of their Markdown as it stands", async () => {
    const styled =
      "<!-- lumisoria v1 text:{ font:{ size:12 } } heading.1:{ font:{ size:2 } } page:{ size:letter, margin:{ top:72 } } -->\n\n# Plans\n";
    const bytes = enginePdf(["Plans"], { creator: "Lumisoria", files: { "Plans.md": styled }, pageSize: "LETTER" });
    const result = await importDocument(bytes, "Plans.pdf");
    expect(result.text).toBe(styled);
    // The paper would write a settings line of its own over the Markdown's.
    expect(result.paper).toBeNull();
  });

  test("an attachment outside the pictures folder is stored under a new name; one that is no picture is dropped", async () => {
    const bytes = enginePdf(["Plans"], {
      creator: "Lumisoria",
      files: { "Plans.md": markdown, "assets/dot.png": dot, "../far.png": other, "assets/fake.png": "#!/bin/sh\n" },
    });
    const result = await importDocument(bytes, "Plans.pdf");
    expect(result.text).toBe(markdown.replace("../far.png", "assets/image.png"));
    expect([...result.images]).toEqual([
      ["assets/dot.png", dot],
      ["assets/image.png", other],
    ]);
  });

  test.each([
    ["a creator that merely holds the name", "Lumisoria Converter", { "Plans.md": "# Other\n" }],
    ["no Markdown attachment", "Lumisoria", { "Plans.txt": "# Other\n" }],
  ])("%s is read for its text", async (_, creator, files) => {
    const result = await importDocument(enginePdf([{ text: "Printed words", fontSize: 12 }], { creator, files }), "x.pdf");
    expect(result.text).toBe("Printed words\n");
    expect(result.isSavable).toBe(false);
  });
});

describe("foreign PDFs", { timeout: 120_000 }, () => {
  test("links keep safe addresses only", async () => {
    const bytes = enginePdf([
      {
        text: [
          { text: "Visit ", fontSize: 12 },
          { text: "the site", link: "https://example.org/", fontSize: 12 },
          { text: " or ", fontSize: 12 },
          { text: "this", link: "javascript:alert(1)", fontSize: 12 },
          { text: " now.", fontSize: 12 },
        ],
      },
    ]);
    expect((await importDocument(bytes, "x.pdf")).text).toBe("Visit [the site](https://example.org/) or this now.\n");
  });

  test.each([false, true])("a picture of LibreOffice's PDF stands between its paragraphs (tagged: %s)", async (isTagged) => {
    execFileSync("convert", ["-size", "200x120", "gradient:red-blue", join(folder, "gradient.png")]);
    const source = put(
      folder,
      "pictured.md",
      "# Pictured\n\nSome words before.\n\n![A gradient](gradient.png)\n\nWords after the picture.\n",
    );
    execFileSync("pandoc", [source, "-o", join(folder, "pictured.docx")], { cwd: folder });
    const result = await importDocument(officePdf(folder, join(folder, "pictured.docx"), isTagged), "pictured.pdf");
    expect(result.text).toMatch(/^# Pictured\n\nSome words before\.\n\n(?:<!-- width:200 -->\n)?!\[\]\(assets\/image\.png\)\n/);
    expect(result.text).toMatch(/Words after the picture\.\n$/);
    expect([...result.images.keys()]).toEqual(["assets/image.png"]);
  });

  test.each([
    ["a curve is a drawing", { type: "ellipse", x: 100, y: 40, r1: 30, r2: 20 }, ["drawings"]],
    ["a rule is not", { type: "line", x1: 0, y1: 10, x2: 300, y2: 10, lineWidth: 1 }, []],
    ["a box is not", { type: "rect", x: 0, y: 0, w: 200, h: 60, lineWidth: 1 }, []],
  ])("%s", async (_, shape, lost) => {
    const result = await importDocument(enginePdf(["Words", { canvas: [shape] }]), "x.pdf");
    expect(result.lost).toEqual(lost);
  });

  test("text in a font the file does not embed is read through the packed character maps", async () => {
    const asked: string[] = [];
    const load = resources.load;
    resources.load = (name) => {
      asked.push(name);
      return load(name);
    };
    try {
      expect((await importDocument(japanesePdf(), "x.pdf")).text).toBe(japaneseText + "\n");
    } finally {
      resources.load = load;
    }
    expect(asked).toContain("90ms-RKSJ-H.bcmap");
  });

  test("placeholder glyphs give way to the actual text of their span, as poppler reads it", async () => {
    const bytes = actualTextPdf();
    expect(execFileSync("pdftotext", [put(folder, "actual.pdf", bytes), "-"], { encoding: "utf8" }).trim()).toBe(actualText);
    expect((await importDocument(bytes, "actual.pdf")).text).toBe(actualText + "\n");
  });

  test("LibreOffice's PDF of Japanese words and an emoji in a Latin face keeps the words poppler reads", async () => {
    const page = `<html><head><meta charset="utf-8"></head><body><p style="font-family:'Inter'">Hello 日本語 world. 拝啓　時下ますますご清栄 👋 ✓</p></body></html>`;
    const bytes = officePdf(folder, put(folder, "latin.html", page), false, "HTML (StarWriter)");
    const reference = execFileSync("pdftotext", [put(folder, "latin.pdf", bytes), "-"], { encoding: "utf8" });
    expect(wordsOf((await importDocument(bytes, "latin.pdf")).text)).toEqual(wordsOf(reference));
  });

  test("a scan gives one picture per page and is recognised", async () => {
    execFileSync("convert", ["-size", "120x90", "xc:#c04020", join(folder, "a.png")]);
    execFileSync("convert", ["-size", "90x120", "xc:#2040c0", join(folder, "b.png")]);
    execFileSync("img2pdf", [join(folder, "a.png"), join(folder, "b.png"), "-o", join(folder, "scan.pdf")]);
    const result = await importDocument(new Uint8Array(readFileSync(join(folder, "scan.pdf"))), "scan.pdf");
    expect(result.isScanned).toBe(true);
    expect(result.images.size).toBe(2);
    expect(result.text.match(/!\[\]\(assets\/image(?:-2)?\.png\)/g)).toHaveLength(2);
  });

  test.each([
    ["an encrypted PDF", "password", "It is protected with a password."],
    ["a PDF without text or pictures", "empty", "It has no text or pictures to read."],
    ["bytes that merely start like a PDF", "junk", "It is not a PDF document."],
  ])("%s is refused", async (_, kind, message) => {
    let bytes: Uint8Array;
    if (kind === "junk") bytes = new TextEncoder().encode("%PDF-1.7\n1 0 obj garbage\n%%EOF\n");
    else if (kind === "empty") bytes = enginePdf([]);
    else {
      const plain = put(folder, "plain.pdf", enginePdf(["Secret words"]));
      execFileSync("qpdf", ["--encrypt", "user", "owner", "256", "--", plain, join(folder, "locked.pdf")]);
      bytes = new Uint8Array(readFileSync(join(folder, "locked.pdf")));
    }
    expect(await refusalOf(bytes)).toEqual({ kind: "notDocument", message });
  });
});
