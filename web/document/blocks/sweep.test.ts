import { readdirSync, readFileSync, statSync } from "node:fs";
import { createRequire } from "node:module";
import { join, relative } from "node:path";
import { describe, expect, test } from "vitest";
import parseBlocks, { runsText, type Block } from "./blocks";
import { cmarkTrees, inlineText, type XmlNode } from "../dialect/cmarkOracle";
import { isHtmlMarkup } from "../runs/runs";

const examples = (createRequire(import.meta.url)("commonmark-spec") as { tests: { markdown: string; number: number }[] }).tests;

function codeTexts(blocks: Block[], out: string[] = []): string[] {
  for (const block of blocks) {
    if (block.type === "code") out.push(block.text);
    else if (block.type === "quote") codeTexts(block.blocks, out);
    else if (block.type === "list") block.items.forEach((item) => codeTexts(item.blocks, out));
  }
  return out;
}

function xmlAll(node: XmlNode, name: string, out: XmlNode[] = []): XmlNode[] {
  for (const child of node.children) {
    if (child.name === name) out.push(child);
    xmlAll(child, name, out);
  }
  return out;
}

// cmark ends every code line with a line end; the block model keeps none after the last line.
const cmarkCode = (tree: XmlNode) => xmlAll(tree, "code_block").map((node) => node.text.replace(/\n$/, ""));

describe("the CommonMark examples", () => {
  test("all build, and every code block holds the text cmark-gfm gives", async () => {
    const wrong: string[] = [];
    // Without a fence, a tab or four blanks in a row no text holds a code block: cmark is asked about the others only.
    const asked = examples.filter((e) => /```|~~~| {4}|\t/.test(e.markdown));
    expect(asked.length).toBeGreaterThan(100);
    const trees = new Map(
      (
        await cmarkTrees(
          asked.map((e) => e.markdown),
          false,
        )
      ).map((tree, i) => [asked[i], tree]),
    );
    for (const entry of examples) {
      const { markdown, number: example } = entry;
      const ours = codeTexts(parseBlocks(markdown, { images: true }).blocks);
      const tree = trees.get(entry);
      const theirs = tree ? cmarkCode(tree) : [];
      if (JSON.stringify(ours) !== JSON.stringify(theirs))
        wrong.push(`example ${example}: ${JSON.stringify(markdown)} gives ${JSON.stringify(ours)}, cmark ${JSON.stringify(theirs)}`);
    }
    expect(wrong).toEqual([]);
  }, 60_000);
});

type Reading = { headings: string[]; code: string[]; items: string[]; tables: string[]; quotes: string[] };

// The block model's reading: every heading, code block, list item, table and quote in document order.
function ourReading(blocks: Block[]): Reading {
  const out: Reading = { headings: [], code: [], items: [], tables: [], quotes: [] };
  const paragraphs = (list: Block[]) => list.flatMap((b) => (b.type === "paragraph" ? [flat(runsText(b.runs))] : []));
  const visit = (list: Block[]) => {
    for (const block of list) {
      if (block.type === "heading") out.headings.push(`${block.level} ${flat(runsText(block.runs))}`);
      else if (block.type === "code") out.code.push(block.text);
      else if (block.type === "table") out.tables.push(JSON.stringify(block.rows.map((row) => row.map((cell) => flat(runsText(cell))))));
      else if (block.type === "quote") {
        out.quotes.push(JSON.stringify(paragraphs(block.blocks)));
        visit(block.blocks);
      } else if (block.type === "list") {
        for (const item of block.items) {
          const first = item.blocks[0];
          out.items.push(`${item.task} ${first?.type === "paragraph" ? flat(runsText(first.runs)) : ""}`);
          visit(item.blocks);
        }
      }
    }
  };
  visit(blocks);
  return out;
}

// Inline HTML of the block model: a line break tag breaks the line, HTML elements are markup, other tags are text.
const html = (tag: string) => (/^<br[ \t]*\/?>$/i.test(tag) ? "\n" : isHtmlMarkup(tag) ? "" : tag);
// Texts are compared as the block model normalises its runs: trimmed, consecutive line breaks one.
const flat = (value: string) => value.replace(/[ \t]*\n[ \t\n]*/g, "\n").trim();
const text = (node: XmlNode) => flat(inlineText(node, html));

// cmark's reading of the same parts. An HTML block is a paragraph of its lines in the block model.
function cmarkReading(tree: XmlNode): Reading {
  const out: Reading = { headings: [], code: [], items: [], tables: [], quotes: [] };
  const paragraph = (node: XmlNode) => (node.name === "html_block" ? node.text.replace(/\n$/, "") : text(node));
  const paragraphs = (node: XmlNode) => node.children.filter((c) => c.name === "paragraph" || c.name === "html_block").map(paragraph);
  const visit = (node: XmlNode) => {
    for (const child of node.children) {
      if (child.name === "heading") out.headings.push(`${child.attrs.level} ${text(child)}`);
      else if (child.name === "code_block") out.code.push(child.text.replace(/\n$/, ""));
      else if (child.name === "table") out.tables.push(JSON.stringify(child.children.map((row) => row.children.map((cell) => text(cell)))));
      else if (child.name === "block_quote") out.quotes.push(JSON.stringify(paragraphs(child)));
      else if (child.name === "item" || child.name === "tasklist") {
        const task = child.name === "tasklist" ? child.attrs.completed === "true" : null;
        const first = child.children[0];
        out.items.push(`${task} ${first && (first.name === "paragraph" || first.name === "html_block") ? paragraph(first) : ""}`);
      }
      if (child.name !== "heading" && child.name !== "paragraph" && child.name !== "table") visit(child);
    }
  };
  visit(tree);
  return out;
}

// The Markdown files shipped in the locked packages, in a fixed order.
function packageFiles(bound: number): string[] {
  const root = join(__dirname, "..", "..", "..", "node_modules");
  const found: string[] = [];
  const walk = (folder: string) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const path = join(folder, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (entry.isFile() && /^readme\.md$/i.test(entry.name) && statSync(path).size < 256 * 1024) found.push(relative(root, path));
    }
  };
  walk(root);
  return found
    .sort()
    .slice(0, bound)
    .map((path) => join(root, path));
}

// Where the block model reads a file otherwise than cmark-gfm, on purpose or as a known limit, by file, part and index.
const disagreements: Record<string, string> = {
  // cmark-gfm removes a column less from fenced code after a tab that a list item takes in part (the same
  // lines with four blanks for the tab lose it); a tab counts as the blanks up to its tab stop, as CommonMark says.
  "node_modules/type-fest/readme.md code 4": "a partly taken tab before fenced code",
};

describe("the Markdown of the locked packages", () => {
  test("reads headings, code, list items, tables and quotes as cmark-gfm does", async () => {
    const files = packageFiles(300);
    const texts = files.map((file) => readFileSync(file, "utf8"));
    // A frontmatter is the dialect's own: cmark is given blank lines in its place.
    const withoutFront = texts.map((t) => t.replace(/^---\n[\s\S]*?\n---\n/, (front) => front.replace(/[^\n]/g, "")));
    const trees = await cmarkTrees(withoutFront, true);
    const wrong: string[] = [];
    const seen = new Set<string>();
    files.forEach((file, index) => {
      const ours = ourReading(parseBlocks(texts[index]).blocks);
      const theirs = cmarkReading(trees[index]);
      for (const kind of Object.keys(ours) as (keyof Reading)[]) {
        const at = ours[kind].findIndex((value, i) => value !== theirs[kind][i]);
        if (at >= 0 || ours[kind].length !== theirs[kind].length) {
          const i = at >= 0 ? at : Math.min(ours[kind].length, theirs[kind].length);
          const key = `${relative(join(__dirname, "..", "..", ".."), file)} ${kind} ${i}`;
          if (!(key in disagreements)) wrong.push(`${key}: ${JSON.stringify(ours[kind][i])} / cmark ${JSON.stringify(theirs[kind][i])}`);
          else seen.add(key);
        }
      }
    });
    expect(wrong).toEqual([]);
    // A listed case that now reads the same is taken off the list.
    expect([...seen].sort()).toEqual(Object.keys(disagreements).sort());
  }, 60_000);
});
