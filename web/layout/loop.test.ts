import { describe, expect, it } from "vitest";
import { parseBlocks, resolve, type ParseResult } from "../document";
import type { ExportOptions } from "../write/options";
import { breakStarts, standIns, type LayoutEngine } from "./functions";
import { requestLoop } from "./loop";
import type { LayoutReply } from "./protocol";
import type { EngineLine, TracedNode } from "./trace";

// A stand-in engine: one node per block, `perPage` blocks a page, each node one line.
function fakeEngine(seen: ExportOptions[] = [], perPage = 2, wait?: Promise<void>): LayoutEngine {
  return {
    definitionOf(model: ParseResult, _name: string, text: string, options: ExportOptions) {
      seen.push(options);
      const content: TracedNode[] = model.blocks.flatMap((block) =>
        "from" in block
          ? [
              {
                text: text.slice(block.from, text.indexOf("\n", block.from)).trim(),
                _source: block.from,
                ...(block.type === "heading" ? { _level: block.level } : {}),
              },
            ]
          : [],
      );
      return { content, files: { "doc.md": {} } };
    },
    async layOutOnly(definition: unknown) {
      await wait;
      const content = (definition as { content: TracedNode[] }).content;
      const lines: EngineLine[] = content.map((node, index) => ({
        node,
        page: Math.floor(index / perPage) + 1,
        top: 50 + (index % perPage) * 20,
        before: 0,
      }));
      return { pages: Math.ceil(content.length / perPage), lines, margins: { top: 60, bottom: 48 } };
    },
  };
}

const bytes = new Uint8Array([0, 1, 2, 3]);
const files = { normal: bytes, bold: bytes, italics: bytes, bolditalics: bytes };

describe("worker request loop", () => {
  it("answers in arrival order, with the page layout and forced breaks of the text", async () => {
    let release = () => undefined as void;
    const wait = new Promise<void>((resolve) => (release = resolve));
    const replies: LayoutReply[] = [];
    const take = requestLoop(
      async () => fakeEngine([], 2, wait),
      (reply) => replies.push(reply),
    );
    take({ id: 1, text: "# One\n\nA\n\n# Two\n\nB\n", options: {} });
    take({ id: 2, text: "x\n", options: {} });
    await Promise.resolve();
    expect(replies).toEqual([]);
    release();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(replies.map((reply) => reply.id)).toEqual([1, 2]);
    expect(replies[0]).toMatchObject({
      starts: [12],
      forced: [],
      margins: { top: 60, bottom: 48 },
      headings: [
        { text: "One", level: 1, page: 1 },
        { text: "Two", level: 1, page: 2 },
      ],
      heights: [
        [0, 7, 20],
        [10, 17, 20],
      ],
    });
  });

  it("stores fonts by key, leaves an unknown key without fonts and answers a failure by its message", async () => {
    const seen: ExportOptions[] = [];
    const replies: LayoutReply[] = [];
    const take = requestLoop(
      async () => fakeEngine(seen),
      (reply) => replies.push(reply),
    );
    take({ id: 1, text: "a\n", options: { fonts: { text: { key: 1, files, lineFactor: 1.3, ascent: 0.8 } } } });
    take({ id: 2, text: "a\n", options: { fonts: { text: { key: 1 }, code: { key: 7 } } } });
    const failing = requestLoop(
      async () => {
        throw new Error("no engine");
      },
      (reply) => replies.push(reply),
    );
    failing({ id: 3, text: "a\n", options: {} });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(Object.keys(seen[1].fonts ?? {})).toEqual(["text"]);
    expect(seen[1].fonts?.text).toBe(seen[0].fonts?.text);
    expect(seen[0].fonts?.text).toMatchObject({ lineFactor: 1.3, ascent: 0.8 });
    expect(typeof seen[0].fonts?.text.has).toBe("function");
    expect(replies.find((reply) => reply.id === 3)).toEqual({ id: 3, error: "no engine" });
  });
});

describe("layout helpers", () => {
  it("gives pictures boxes of their sizes, sizes data addresses by sniffing and leaves the rest unsized", () => {
    // A 1×1 GIF.
    const gif = "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";
    const svg = `data:image/svg+xml,${encodeURIComponent('<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20"></svg>')}`;
    const model = parseBlocks(`![a](assets/a.png)\n\n![g](${gif})\n\n![s](${svg})\n\n![m](assets/missing.png)\n`, { images: true });
    const boxes = standIns(model, { "assets/a.png": { width: 40, height: 30 } });
    expect([...boxes.values()]).toEqual([
      { kind: "stand-in", width: 40, height: 30 },
      { kind: "stand-in", width: 1, height: 1 },
      { kind: "stand-in", width: 30, height: 20 },
      null,
    ]);
  });

  it("finds the blocks after the first that break the page before them", () => {
    const text = "# One\n\nText\n\n# Two\n\n> # Quoted\n\n- # Listed\n";
    const model = parseBlocks(text);
    expect(breakStarts(model)).toEqual([]);
    const styles = resolve({ heading: { break: { before: "page" } } });
    // The first block never breaks; a quote or list breaks by its own look, not its heading's.
    expect(breakStarts(model, { styles })).toEqual([text.indexOf(" Two")]);
    const quoted = resolve({ quote: { break: { before: "page" } }, text: { break: { before: "page" } } });
    expect(breakStarts(model, { styles: quoted })).toEqual([text.indexOf("Text"), text.indexOf(" Quoted")]);
  });
});
