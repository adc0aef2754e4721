import { beforeAll, describe, expect, it } from "vitest";
import * as engine from "../write/pdf";
import { nodeFonts } from "../write/pdf/nodeFonts";
import { parseBlocks } from "../document";
import { answerOf } from "./answer";
import { lineStarts } from "./functions";

beforeAll(() => engine.useEmbeddedFonts(nodeFonts));

describe("layout with the PDF engine", () => {
  it("breaks a long text into pages at word starts of the source, with distances and headings", async () => {
    const words = Array.from({ length: 60 }, (_, at) => `word${at}`).join(" ");
    const text = "# Report\n\n" + Array.from({ length: 40 }, (_, at) => `Part ${at} *of* **the** ${words}.`).join("\n\n") + "\n\n## End\n";
    const answer = await answerOf(engine, text, {}, undefined);
    expect(answer.starts.length).toBeGreaterThan(3);
    for (const start of answer.starts) {
      expect(text[start - 1]).toMatch(/[ \n]/);
      expect(text.slice(start)).toMatch(/^(Part|word|of|\*\*the)/);
    }
    expect([...answer.starts].sort((a, b) => a - b)).toEqual(answer.starts);
    expect(answer.headings).toEqual([
      { text: "Report", level: 1, page: 1 },
      { text: "End", level: 2, page: answer.starts.length + 1 },
    ]);
    expect(answer.margins).toEqual({ top: 48, bottom: 48 });
    expect(answer.heights.length).toBeGreaterThan(10);
    for (const [from, to, distance] of answer.heights) {
      expect(to).toBeGreaterThan(from);
      expect(distance).toBeGreaterThan(0);
    }
    const model = parseBlocks(text, { images: true });
    const lines = await lineStarts(engine, model, text, {});
    expect(lines).toEqual([...new Set(lines)].sort((a, b) => a - b));
    for (const start of answer.starts) expect(lines).toContain(start);
  });
});
