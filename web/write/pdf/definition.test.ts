// What the definition holds: fonts by role and by character, list markers, the outline.
import { readFileSync } from "node:fs";
import { beforeAll, describe, expect, test } from "vitest";
import { parseBlocks, resolve } from "../../document";
import { coverageOf, lineFactorOf, ascentOf, type FontRecord } from "../../fonts";
import { definitionOf, useEmbeddedFonts, type PdfNode } from ".";
import { nodeFonts } from "./nodeFonts";
import { splitByFont } from "./runs";

beforeAll(() => useEmbeddedFonts(nodeFonts));

const definitionFor = (text: string, options = {}) => definitionOf(parseBlocks(text, { images: true }), "doc", text, options);

// Every node of the content, depth first.
function nodesOf(nodes: PdfNode[]): PdfNode[] {
  return nodes.flatMap((node) => [
    node,
    ...nodesOf([
      ...(node.stack ?? []),
      ...(node.columns ?? []),
      ...(node.table?.body?.flat() ?? []),
      ...(Array.isArray(node.text) ? node.text : []),
    ]),
  ]);
}

describe("fonts", () => {
  test("each character takes the family that has it: the face, the region's Noto face, or the fallback", () => {
    const latinOnly = (code: number) => code < 0x80;
    const used = new Set<string>();
    const face = { family: "Font-text", font: { has: latinOnly } as unknown as FontRecord, fallback: "Inter" };
    expect(splitByFont("Hi 日本 ß!", face, { regions: ["JP", "SC", "TC", "KR"], used })).toEqual([
      { text: "Hi ", font: "Font-text" },
      { text: "日本", font: "NotoJP" },
      { text: " ", font: "Font-text" },
      { text: "ß", font: "Inter" },
      { text: "!", font: "Font-text" },
    ]);
    expect([...used].sort()).toEqual(["Font-text", "Inter", "NotoJP"]);
    const embedded = { family: "Inter", font: null, fallback: "Inter" };
    expect(splitByFont("ß 한국", embedded, { regions: ["KR", "SC", "TC", "JP"], used: new Set() })).toEqual([
      { text: "ß ", font: "Inter" },
      { text: "한국", font: "NotoKR" },
    ]);
  });

  test("a role with font files of its own is registered and drawn as Font-<role>", async () => {
    const bytes = new Uint8Array(readFileSync(new URL("../../fonts/files/Inter-Bold.otf", import.meta.url)));
    const record: FontRecord = {
      files: { normal: bytes, bold: bytes, italics: bytes, bolditalics: bytes },
      has: coverageOf(bytes),
      lineFactor: lineFactorOf(bytes),
      ascent: ascentOf(bytes),
    };
    const definition = await definitionFor("# Own face\n\nText.\n", { fonts: { "heading.1": record } });
    expect(Object.keys(definition.fonts).sort()).toEqual(["Font-heading.1", "Inter"]);
    const heading = definition.content[0];
    expect(heading.font).toBe("Font-heading.1");
    // Its own files already are the heavy face, so the engine adds no bold.
    expect(heading.bold).toBeUndefined();
    expect(definition.content[1].font).toBe("Inter");
  });

  test("the engine gets no family the document does not use", async () => {
    const definition = await definitionFor("Plain text only.\n");
    expect(Object.keys(definition.fonts)).toEqual(["Inter"]);
  });
});

describe("lists", () => {
  test.each([
    [1, 2],
    [8, 5],
    [98, 5],
  ])("a list numbered from %s with %s items has a marker column wide enough for its last number", async (start, count) => {
    const text = Array.from({ length: count }, (_, at) => `${start + at}. item`).join("\n") + "\n";
    const definition = await definitionFor(text);
    const items = definition.content[0].stack;
    const widths = items.map((item: PdfNode) => item.columns[0].width);
    const last = `${start + count - 1}.`;
    const needed = [...last].reduce((sum, ch) => sum + (ch === "1" ? 0.41 : ch === "." ? 0.29 : 0.62), 0) * 11;
    for (const width of widths) expect(width).toBeCloseTo(Math.max(7, needed + 0.5), 5);
    expect(items[items.length - 1].columns[0].stack[0].text).toBe(last);
  });

  test("bullets are drawn markers with the symbol kept as invisible text", async () => {
    const definition = await definitionFor("- one\n  - two\n");
    const nodes = nodesOf(definition.content);
    const drawings = nodes.filter((node) => typeof node.svg === "string");
    expect(drawings).toHaveLength(2);
    expect(drawings[0].svg).not.toEqual(drawings[1].svg);
    const hidden = nodes.filter((node) => node.opacity === 0).map((node) => node.text);
    expect(hidden).toHaveLength(2);
  });
});

describe("the outline", () => {
  test("headings nest by level, and an empty heading is a single space", async () => {
    const definition = await definitionFor("# One\n\n## Two\n\n### Three\n\n## Four\n\n#\n\n# Five\n");
    const headings = definition.content.filter((node) => node.outline);
    expect(headings.map((node) => [node.id, node.outlineText, node.outlineParentId ?? null, node._level])).toEqual([
      ["heading-1", "One", null, 1],
      ["heading-2", "Two", "heading-1", 2],
      ["heading-3", "Three", "heading-2", 3],
      ["heading-4", "Four", "heading-1", 2],
      ["heading-5", " ", null, 1],
      ["heading-6", "Five", null, 1],
    ]);
  });

  test("info and attachments name the document", async () => {
    const text = "# Title\n";
    const definition = await definitionFor(text, { styles: resolve() });
    expect(definition.info).toEqual({ title: "doc", creator: "Lumisoria", producer: "Lumisoria" });
    expect(Object.values(definition.files)).toEqual([
      { name: "doc.md", src: new TextEncoder().encode(text), type: "text/markdown", description: "The document as Markdown" },
    ]);
  });
});
