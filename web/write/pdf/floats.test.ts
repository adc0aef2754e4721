// Pictures wrapped by text: they float on their side, stack when the band beside them is too
// narrow, and the lines beside them are narrowed.
import { execFileSync } from "node:child_process";
import { beforeAll, describe, expect, test } from "vitest";
import { parseBlocks } from "../../document";
import type { ExportPicture } from "../options";
import { definitionOf, useEmbeddedFonts } from ".";
import { layOut } from "./engine";
import { nodeFonts } from "./nodeFonts";

beforeAll(() => useEmbeddedFonts(nodeFonts));

const bytes = new Uint8Array(execFileSync("convert", ["-size", "400x300", "xc:orange", "png:-"]));
const picture: ExportPicture = { kind: "png", type: "image/png", extension: "png", width: 400, height: 300, bytes };
const words = Array.from({ length: 400 }, (_, at) => `word${at}`).join(" ");

async function pagesOf(text: string) {
  const model = parseBlocks(text, { images: true });
  const definition = await definitionOf(model, "doc", text, { pictures: new Map([["assets/p.png", picture]]) });
  const { pages } = layOut(definition);
  const items = pages[0].items;
  const images = items.filter((item) => item.type === "image").map((item) => item.item);
  const lines = items.filter((item) => item.type === "line" && item.item._trace).map((item) => item.item);
  return { images, lines };
}

describe("floating pictures", () => {
  test("two pictures on the same side stack when the band beside the first is too narrow", async () => {
    const text = `<!-- wrap:text align:left width:230 -->\n![a](assets/p.png)\n\n<!-- wrap:text align:left width:230 -->\n![b](assets/p.png)\n\n${words}\n`;
    const { images, lines } = await pagesOf(text);
    expect(images).toHaveLength(2);
    const [first, second] = images;
    expect(first.x).toBeCloseTo(64, 1);
    expect(second.x).toBeCloseTo(64, 1);
    expect(second.y).toBeGreaterThanOrEqual(first.y + first._height);
    const beside = lines.filter((line) => line.y >= first.y && line.y < second.y + second._height);
    expect(beside.length).toBeGreaterThan(3);
    for (const line of beside) {
      expect(line.x).toBeGreaterThanOrEqual(64 + 230);
      expect(line.maxWidth).toBeLessThanOrEqual(467 - 230);
    }
    const below = lines.filter((line) => line.y > second.y + second._height + 20);
    expect(below.length).toBeGreaterThan(0);
    for (const line of below) expect(line.x).toBeCloseTo(64, 1);
  });

  test("pictures on both sides leave the band between them to the text", async () => {
    const text = `<!-- wrap:text align:left width:120 -->\n![a](assets/p.png)\n\n<!-- wrap:text align:right width:120 -->\n![b](assets/p.png)\n\n${words}\n`;
    const { images, lines } = await pagesOf(text);
    const [left, right] = images;
    expect(right.x + right._width).toBeCloseTo(64 + 467, 0);
    expect(Math.abs(right.y - left.y)).toBeLessThan(1);
    const beside = lines.filter((line) => line.y >= left.y && line.y < left.y + left._height);
    expect(beside.length).toBeGreaterThan(2);
    for (const line of beside) {
      expect(line.x).toBeGreaterThanOrEqual(left.x + 120);
      expect(line.x + line.maxWidth).toBeLessThanOrEqual(right.x + 0.01);
    }
  });

  test("a code block clears the floats and starts below them", async () => {
    const text = `<!-- wrap:text align:left width:200 -->\n![a](assets/p.png)\n\nShort text.\n\n\`\`\`\ncode\n\`\`\`\n`;
    const { images, lines } = await pagesOf(text);
    const code = lines.find((line) => line.inlines.some((inline: { text: string }) => inline.text === "code"))!;
    expect(code.y).toBeGreaterThan(images[0].y + images[0]._height);
  });
});
