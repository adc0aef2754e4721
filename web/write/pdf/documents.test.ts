// Real documents through the PDF writer, read back with poppler, mutool and qpdf.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { parseBlocks } from "../../document";
import type { ExportOptions, ExportPicture } from "../options";
import { useEmbeddedFonts, write } from ".";
import { longDocument } from "../../../tests/fixtures/pdf/long.mjs";
import { nodeFonts } from "./nodeFonts";

const fixtures = new URL("../../../tests/fixtures/pdf/", import.meta.url);
const folder = mkdtempSync(join(tmpdir(), "lumisoria-pdf-"));
const run = (tool: string, args: string[]) => execFileSync(tool, args, { encoding: "utf8" });

beforeAll(() => useEmbeddedFonts(nodeFonts));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

function png(size: string, look: string): ExportPicture {
  const bytes = new Uint8Array(execFileSync("convert", ["-size", size, look, "png:-"]));
  const [width, height] = size.split("x").map(Number);
  return { kind: "png", type: "image/png", extension: "png", width, height, bytes };
}

async function exported(name: string, text: string, options: ExportOptions = {}) {
  const bytes = (await write(parseBlocks(text, { images: true }), name, text, options)) as Uint8Array;
  const path = join(folder, `${name}.pdf`);
  writeFileSync(path, bytes);
  return path;
}

// Rows of pdffonts after its two header lines: name, then the emb, sub and uni columns.
function fontsOf(path: string) {
  return run("pdffonts", [path])
    .split("\n")
    .slice(2)
    .filter(Boolean)
    .map((line) => {
      const columns = line.trim().split(/\s+/);
      return { name: columns[0], flags: columns.slice(-5, -2) };
    });
}

function pageTexts(path: string, pages: number): string[] {
  return Array.from({ length: pages }, (_, at) => run("pdftotext", ["-f", String(at + 1), "-l", String(at + 1), "-layout", path, "-"]));
}

const pagesOf = (path: string) => Number(/Pages:\s+(\d+)/.exec(run("pdfinfo", [path]))![1]);

describe("the report", () => {
  const text = readFileSync(new URL("report.md", fixtures), "utf8");
  const chart = png("400x200", "gradient:blue-white");
  let path = "";

  beforeAll(async () => {
    const pictures = new Map([["assets/chart.png", chart]]);
    path = await exported("report", text, { pictures, file: "report", date: "26/12/2026" });
  });

  test("names Lumisoria as its creator and producer, on A4", () => {
    const info = run("pdfinfo", [path]);
    expect(info).toMatch(/Creator:\s+Lumisoria\n/);
    expect(info).toMatch(/Producer:\s+Lumisoria\n/);
    expect(info).toMatch(/Title:\s+report\n/);
    expect(info).toMatch(/Page size:\s+595(\.\d+)? x 84[12](\.\d+)? pts \(A4\)/);
  });

  test("embeds every font as a subset with a Unicode map", () => {
    const fonts = fontsOf(path);
    expect(fonts.map((font) => font.name.replace(/^[A-Z]{6}\+/, "")).sort()).toEqual(
      expect.arrayContaining(["Inter-Bold", "Inter-Italic", "Inter-Regular", "SourceCodePro-Regular"]),
    );
    for (const font of fonts) expect(font.flags, font.name).toEqual(["yes", "yes", "yes"]);
  });

  test("carries the Markdown byte for byte and the picture in its own bytes", () => {
    const out = join(folder, "report-files");
    // pdfdetach keeps the attachments' folders but does not make them.
    mkdirSync(join(out, "assets"), { recursive: true });
    execFileSync("pdfdetach", ["-saveall", "-o", out, path]);
    expect(readFileSync(join(out, "report.md"))).toEqual(Buffer.from(text, "utf8"));
    const names = run("pdfdetach", ["-list", path])
      .split("\n")
      .slice(1)
      .filter(Boolean)
      .map((line) => line.replace(/^\d+: /, ""));
    expect(names.sort()).toEqual(["assets/chart.png", "report.md"]);
    expect(new Uint8Array(readFileSync(join(out, "assets", "chart.png")))).toEqual(chart.bytes);
  });

  test("has the headings as a nested outline", () => {
    const outline = run("mutool", ["show", path, "outline"]);
    const entries = outline
      .split("\n")
      .filter(Boolean)
      .map((line) => line.replace(/\t#page.*$/, "").replace(/"/g, ""));
    expect(entries.map((line) => line.trim().replace(/^[+|-]\s*/, ""))).toEqual(["Quarterly report", "Findings", "Code"]);
    expect(entries[1]).toMatch(/^\|\t\t/);
  });

  test("passes qpdf's check", () => {
    expect(run("qpdf", ["--check", path])).toMatch(/No syntax or stream encoding errors found/);
  });

  test("gives its words in order, with the running rows filled", () => {
    const [first] = pageTexts(path, 1);
    const flat = run("pdftotext", ["-layout", path, "-"]).replace(/\s+/g, " ");
    const order = [
      "Quarterly report",
      "This report sums up the quarter with some numbers, a link and inline code.",
      "Findings",
      "1. Sales grew.",
      "3. The team grew from 8 to 12 people.",
      "Close the books",
      "nested two",
      "Region Sales Change",
      "North 1,200 +4%",
      "The quarter in one chart",
      "function total(values) {",
      "A quote about the quarter, set apart.",
      "The end.",
    ];
    let at = 0;
    for (const words of order) {
      const found = flat.indexOf(words, at);
      expect(found, words).toBeGreaterThanOrEqual(0);
      at = found + words.length;
    }
    expect(first).toMatch(/^\s*Quarterly report\s+\S/);
    expect(first).toMatch(/Ada Example\s+Page 1 of \d/);
  });
});

describe("a Japanese letter", () => {
  test("embeds the Japanese face as a subset with a Unicode map and gives the text back", async () => {
    const text = readFileSync(new URL("letter-ja.md", fixtures), "utf8");
    const path = await exported("letter", text);
    const fonts = fontsOf(path);
    expect(fonts.some((font) => /NotoSansCJKjp/.test(font.name))).toBe(true);
    for (const font of fonts) expect(font.flags, font.name).toEqual(["yes", "yes", "yes"]);
    const words = run("pdftotext", [path, "-"]).replace(/\s+/g, "");
    for (const line of ["ご挨拶", "山田太郎様", "厚く御礼申し上げます", "新住所：東京都千代田区一丁目二番三号", "令和八年十二月二十六日"]) {
      expect(words).toContain(line);
    }
  });
});

describe("a 50-page document", () => {
  const text = longDocument(60);
  let path = "";
  let pages = 0;

  beforeAll(async () => {
    path = await exported("long", text);
    pages = pagesOf(path);
  });

  test("runs past 50 pages with exactly one attachment, the Markdown", () => {
    expect(pages).toBeGreaterThanOrEqual(50);
    expect(run("pdfdetach", ["-list", path])).toBe("1 embedded files\n1: long.md\n");
    expect(run("qpdf", ["--check", path])).toMatch(/No syntax or stream encoding errors found/);
  });

  test("leaves no heading alone at a page's foot", () => {
    const texts = pageTexts(path, pages);
    texts.slice(0, -1).forEach((page, at) => {
      const lines = page.split("\n").filter((line) => line.trim() !== "");
      expect(lines[lines.length - 1], `page ${at + 1}`).not.toMatch(/^\s*(Section \d+|Part \d+\.\d)\s*$/);
    });
  });
});

test("a list's numbers stay whole on their line, however many digits they have", async () => {
  const list = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, at) => `${from + at}. stop ${from + at}`).join("\n");
  const path = await exported("numbers", `${list(1, 12)}\n\nBetween.\n\n${list(99, 101)}\n`);
  const lines = run("pdftotext", ["-layout", path, "-"])
    .split("\n")
    .map((line) => line.trim())
    .filter(Boolean);
  expect(lines.filter((line) => /^\d/.test(line))).toEqual([
    ...Array.from({ length: 12 }, (_, at) => `${at + 1}. stop ${at + 1}`),
    "99. stop 99",
    "100. stop 100",
    "101. stop 101",
  ]);
  expect(lines).not.toContain(".");
});

test("characters no face holds are named, and a text every face holds names none", async () => {
  const unset: string[][] = [];
  const onUnset = (characters: string[]) => void unset.push(characters);
  await write(parseBlocks("Hi 👋, and 👋 again 🌍 ✓\u200d\ufe0f", { images: true }), "wave", "", { onUnset });
  await write(parseBlocks("Hello, 日本語 world.", { images: true }), "plain", "", { onUnset });
  expect(unset).toEqual([["👋", "🌍"]]);
});
