// Where pages break: headings go with what follows, tables keep their first row with the header,
// pictures keep their captions; traced through the layout the page view reads.
import { execFileSync } from "node:child_process";
import { beforeAll, describe, expect, test } from "vitest";
import { parseBlocks } from "../../document";
import type { ExportOptions, ExportPicture } from "../options";
import { definitionOf, layOutOnly, useEmbeddedFonts } from ".";
import { layOut } from "./engine";
import { nodeFonts } from "./nodeFonts";

beforeAll(() => useEmbeddedFonts(nodeFonts));

const filler = (count: number) => Array.from({ length: count }, (_, at) => `Filler paragraph ${at} of some words.`).join("\n\n");

async function laidOut(text: string, options: ExportOptions = {}) {
  const model = parseBlocks(text, { images: true });
  const definition = await definitionOf(model, "doc", text, options);
  return { definition, layout: layOutOnly(definition) };
}

// The page of the first traced line whose node starts at the offset of `words` in the text.
function pageAt(layout: Awaited<ReturnType<typeof laidOut>>["layout"], text: string, words: string): number {
  const at = text.indexOf(words);
  const line = layout.lines.find((each) => each.node._source === at);
  if (!line) throw new Error(`no line for ${words}`);
  return line.page;
}

describe("page breaks", () => {
  test("a heading that would end a page moves to the next page with its text", async () => {
    const moved: number[] = [];
    for (let count = 26; count <= 34; count++) {
      const text = `${filler(count)}\n\n## The heading\n\nThe text after the heading.\n\n${filler(20)}\n`;
      const { layout } = await laidOut(text);
      const heading = pageAt(layout, text, " The heading") ?? pageAt(layout, text, "The heading");
      expect(heading, `${count} paragraphs`).toBe(pageAt(layout, text, "The text after"));
      if (heading === 2 && pageAt(layout, text, `Filler paragraph ${count - 1} `) === 1) moved.push(count);
    }
    expect(moved.length).toBeGreaterThan(0);
  });

  test("a document that ends with a heading puts no break before it", async () => {
    for (let count = 26; count <= 34; count++) {
      const text = `${filler(count)}\n\n## Last\n`;
      const { layout } = await laidOut(text);
      const last = layout.lines[layout.lines.length - 1];
      const before = layout.lines[layout.lines.length - 2];
      if (last.top > before.top) expect(last.page, `${count} paragraphs`).toBe(before.page);
    }
  });

  test("a table whose header row alone would fit starts on the next page", async () => {
    const moved: number[] = [];
    for (let count = 26; count <= 34; count++) {
      const text = `${filler(count)}\n\n| Head one | Head two |\n| --- | --- |\n| body one | body two |\n| more | rows |\n`;
      const { layout } = await laidOut(text);
      const header = pageAt(layout, text, "Head one");
      expect(header, `${count} paragraphs`).toBe(pageAt(layout, text, "body one"));
      if (header === 2 && pageAt(layout, text, `Filler paragraph ${count - 1} `) === 1) moved.push(count);
    }
    expect(moved.length).toBeGreaterThan(0);
  });

  test("a picture never ends a page without its caption", async () => {
    const bytes = new Uint8Array(execFileSync("convert", ["-size", "300x200", "xc:teal", "png:-"]));
    const picture: ExportPicture = { kind: "png", type: "image/png", extension: "png", width: 300, height: 200, bytes };
    const pictures = new Map([["assets/p.png", picture]]);
    const moved: number[] = [];
    for (let count = 20; count <= 30; count++) {
      const text = `${filler(count)}\n\n![A picture](assets/p.png "The caption")\n\nAfter.\n`;
      const { definition } = await laidOut(text, { pictures });
      const { pages } = layOut(definition);
      const pageOf = (test: (item: { type: string; item: Record<string, any> }) => boolean) =>
        pages.findIndex((page) => page.items.some(test)) + 1;
      const image = pageOf((item) => item.type === "image");
      const caption = pageOf(
        (item) => item.type === "line" && item.item.inlines.some((inline: { text: string }) => inline.text.includes("caption")),
      );
      expect(caption, `${count} paragraphs`).toBe(image);
      if (image === 2) moved.push(count);
    }
    expect(moved.length).toBeGreaterThan(0);
  });
});
