import { beforeAll, describe, expect, test } from "vitest";
import { parseBlocks } from "../../document";
import { definitionOf, layOutOnly, useEmbeddedFonts } from ".";
import { nodeFonts } from "./nodeFonts";

beforeAll(() => useEmbeddedFonts(nodeFonts));

async function layoutOf(text: string) {
  const model = parseBlocks(text, { images: true });
  const definition = await definitionOf(model, "doc", text, {});
  return { definition, layout: layOutOnly(definition) };
}

describe("layOutOnly", () => {
  test("traces every line back to the offset its block starts at", async () => {
    const text = "# Title\n\nA paragraph.\n\n- one\n- two\n\n```\ncode\n```\n";
    const { layout } = await layoutOf(text);
    const sources = layout.lines.map((line) => line.node._source);
    const model = parseBlocks(text, { images: true });
    const [heading, paragraph, list, code] = model.blocks as any[];
    expect(sources).toEqual([heading.from, paragraph.from, list.items[0].blocks[0].from, list.items[1].blocks[0].from, code.from]);
    expect([9, 25, 31, 40].map((at) => text.slice(at, at + 3))).toEqual(["A p", "one", "two", "cod"]);
    expect(layout.lines.every((line) => line.page === 1)).toBe(true);
    const tops = layout.lines.map((line) => line.top);
    expect([...tops].sort((a, b) => a - b)).toEqual(tops);
    expect(layout.lines[0].node._level).toBe(1);
  });

  test("counts the characters before each wrapped line", async () => {
    const words = Array.from({ length: 120 }, (_, at) => `word${at}`).join(" ");
    const { layout } = await layoutOf(`${words}\n`);
    expect(layout.lines.length).toBeGreaterThan(3);
    const befores = layout.lines.map((line) => line.before);
    expect(befores[0]).toBe(0);
    for (const before of befores.slice(1)) expect(words[before - 1]).toBe(" ");
  });

  test("a long document breaks into pages, and the same definition lays out the same way again", async () => {
    const text = Array.from({ length: 80 }, (_, at) => `Paragraph ${at} with a few words in it.`).join("\n\n") + "\n";
    const { definition, layout } = await layoutOf(text);
    expect(layout.pages).toBeGreaterThan(1);
    expect(layout.lines[layout.lines.length - 1].page).toBe(layout.pages);
    expect(layout.margins).toEqual({ top: 48, bottom: 48 });
    expect(layOutOnly(definition)).toEqual(layout);
  });
});
