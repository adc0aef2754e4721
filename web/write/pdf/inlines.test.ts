// Measuring each run's style once lays every line out exactly where the engine's own word-by-word
// measuring does: same pages, same line tops, same words at the same widths.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { beforeAll, describe, expect, test } from "vitest";
import { parseBlocks } from "../../document";
import type { ExportOptions, ExportPicture } from "../options";
import { definitionOf, layOutOnly, useEmbeddedFonts } from ".";
import { layOut } from "./engine";
import { nodeFonts } from "./nodeFonts";
import { longDocument } from "../../../tests/fixtures/pdf/long.mjs";
import type { Definition } from "./types";

beforeAll(() => useEmbeddedFonts(nodeFonts));

const fixtures = new URL("../../../tests/fixtures/pdf/", import.meta.url);
const bytes = new Uint8Array(execFileSync("convert", ["-size", "400x300", "xc:orange", "png:-"]));
const picture: ExportPicture = { kind: "png", type: "image/png", extension: "png", width: 400, height: 300, bytes };
const pictures = new Map([
  ["assets/chart.png", picture],
  ["assets/p.png", picture],
]);

// The page view's long benchmark document: 2400 paragraphs in sections, with a running footer.
function benchmarkDocument() {
  const names = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta"];
  const words = (count: number, seed: number) => Array.from({ length: count }, (_, at) => names[(at + seed) % 6]).join(" ");
  const settings = '<!-- lumisoria v1\npage:{ footer:{ content:"| {{page.number}} / {{page.count}} |\\n|:-:|" } }\n-->\n\n';
  const paragraphs = Array.from(
    { length: 2400 },
    (_, at) => (at % 40 === 0 ? `## Section ${at / 40 + 1}\n\n` : "") + `Paragraph ${at} ${words(40 + (at % 5) * 9, at)}.`,
  );
  return settings + paragraphs.join("\n\n") + "\n";
}

const filler = Array.from({ length: 160 }, (_, at) => `word${at}`).join(" ");

// Every laid-out line of every page: where it stands and each word's text, place and measures.
function shapeOf(pages: ReturnType<typeof layOut>["pages"]) {
  return pages.map((page) =>
    page.items
      .filter((item: { type: string }) => item.type === "line")
      .map(({ item: line }: { item: any }) => [
        line.x,
        line.y,
        line.getHeight(),
        line.inlines.map((inline: any) => [inline.text, inline.x, inline.width, inline.height, inline.fontSize, inline.font.name]),
      ]),
  );
}

async function definitionFor(text: string, options: ExportOptions = {}): Promise<Definition> {
  return definitionOf(parseBlocks(text, { images: true }), "doc", text, { pictures, ...options });
}

describe("measuring each run's style once", () => {
  test("the long benchmark document breaks into the same pages and lines", async () => {
    const definition = await definitionFor(benchmarkDocument());
    const quick = layOutOnly(definition);
    const plain = layOutOnly(definition, { isPlainMeasure: true });
    expect(quick.pages).toBeGreaterThan(300);
    expect(quick.pages).toBe(plain.pages);
    const lines = (layout: typeof quick) => layout.lines.map((line) => [line.node._source, line.page, line.top, line.before]);
    expect(lines(quick)).toEqual(lines(plain));
  }, 60000);

  test.each([
    ["the report: lists, a table, a picture, code, a quote and running rows", readFileSync(new URL("report.md", fixtures), "utf8")],
    ["a long document of sections, lists, tables and code", longDocument(12)],
    ["Japanese text in the region face", readFileSync(new URL("letter-ja.md", fixtures), "utf8")],
    [
      "Latin text with Chinese and Korean falling back to the region faces",
      `# 标题 and 제목\n\n${filler} 中文的句子在这里 ${filler} 한국어 문장 ${filler}\n`,
    ],
    [
      "inline styles mixed within a line",
      `A **bold ${filler}** and *italic ${filler}* with \`code ${filler}\` and [a link](https://example.com) ${filler}.\n`,
    ],
    ["an inline picture in a paragraph", `Before ![i](assets/p.png) after ${filler}\n`],
    ["a picture the text flows around", `<!-- wrap:text align:left width:230 -->\n![a](assets/p.png)\n\n${filler} ${filler}\n`],
    ["nested and ordered lists with long items", `1. ${filler}\n2. two\n   - ${filler}\n     - deep ${filler}\n- [x] done ${filler}\n`],
    ["a table with long cells", `| a | b |\n| --- | ---: |\n| ${filler} | 1 |\n| x | ${filler} |\n`],
    ["spaces kept at a line's start in code", "```\n    indented\n\ttabbed\n        far    apart\n```\n"],
    ["a hard line break and trailing spaces", `First line  \nsecond line \\\nthird ${filler}   \n`],
  ])("%s lays out the same", async (_name, text) => {
    const definition = await definitionFor(text);
    const plain = shapeOf(layOut(definition, { isPlainMeasure: true }).pages);
    expect(shapeOf(layOut(definition).pages)).toEqual(plain);
    // Again with the words already shaped by the runs before.
    expect(shapeOf(layOut(definition).pages)).toEqual(plain);
  });
});
