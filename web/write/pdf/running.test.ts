// Running rows: placeholders filled per page, a first-page row of its own, and text margins grown
// to the rows' measured heights.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { parseBlocks, writeSettingsLine, type Settings } from "../../document";
import { definitionOf, layOutOnly, useEmbeddedFonts, write } from ".";
import { nodeFonts } from "./nodeFonts";

const folder = mkdtempSync(join(tmpdir(), "lumisoria-pdf-running-"));
beforeAll(() => useEmbeddedFonts(nodeFonts));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

const body = Array.from({ length: 6 }, (_, at) => `# Chapter ${at + 1}\n\n${"Words of the chapter. ".repeat(160)}`).join("\n\n");

function documentWith(page: Settings) {
  return `---\ntitle: The book\nauthor: A. Writer\n---\n${writeSettingsLine({ settings: { page }, rest: [] })}\n\n${body}\n`;
}

describe("running rows", () => {
  test("fill their placeholders on every page, with a first page of its own", async () => {
    const text = documentWith({
      header: { content: "| {{title}} | {{page.heading}} |\n| --- | ---: |" },
      footer: { content: "| {{author}} | {{page.number}} / {{page.count}} |\n| --- | ---: |", first: "| First page |\n| :---: |" },
    });
    const pdf = (await write(parseBlocks(text, { images: true }), "book", text, {})) as Uint8Array;
    const path = join(folder, "book.pdf");
    writeFileSync(path, pdf);
    const pages = Number(/Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [path], { encoding: "utf8" }))![1]);
    expect(pages).toBeGreaterThan(3);
    for (let page = 1; page <= pages; page++) {
      const shown = execFileSync("pdftotext", ["-f", String(page), "-l", String(page), "-layout", path, "-"], { encoding: "utf8" });
      const lines = shown.split("\n").filter((line) => line.trim() !== "");
      // The first page has a footer of its own and, without a first header, no header.
      if (page === 1) expect(lines[0]).toMatch(/^\s*Chapter 1\s*$/);
      else expect(lines[0], `page ${page}`).toMatch(/^\s*The book\s+Chapter \d\s*$/);
      const foot = lines[lines.length - 1];
      if (page === 1) expect(foot).toMatch(/^\s*First page\s*$/);
      else expect(foot, `page ${page}`).toMatch(new RegExp(`^\\s*A\\. Writer\\s+${page}\\s*/\\s*${pages}\\s*$`));
    }
  });

  test("grow the text margins to their measured heights", async () => {
    const measure = async (page: Settings, settings: Record<string, unknown> | null = null) => {
      const text = documentWith(page);
      return layOutOnly(await definitionOf(parseBlocks(text, { images: true }), "book", text, { page: settings }));
    };
    const plain = await measure({});
    expect(plain.margins).toEqual({ top: 48, bottom: 48 });
    const row = "| {{title}} |\n| --- |";
    const tall = await measure(
      { header: { content: `| line one<br>line two<br>line three |\n| --- |` }, footer: { content: row } },
      { margin: { top: 48, bottom: 48, left: 64, right: 64 }, header: { margin: 30 }, footer: { margin: 40 } },
    );
    expect(tall.margins.top).toBeGreaterThan(30 + 3 * 8.8 + 8);
    expect(tall.margins.bottom).toBeGreaterThan(40 + 8.8 + 8);
    expect(tall.margins.bottom).toBeLessThan(40 + 2 * 8.8 * 1.6 + 8);
    expect(tall.lines[0].top).toBeCloseTo(tall.margins.top, 5);
    expect(tall.pages).toBeGreaterThanOrEqual(plain.pages);
  });
});
