import type { SyntaxNode } from "@lezer/common";
import { describe, expect, test } from "vitest";
import {
  blockSettingsChange,
  blockSettingsOf,
  blockSettingsRole,
  readBlockSettings,
  withBlockParam,
  writeBlockSettings,
} from "./blockSettings";
import { applyChange } from "./frontmatter";
import { dialectParser } from "../dialect/dialect";
import { lineSource } from "../dialect/lines";
import type { Settings } from "../style/model";

// The first node of a name in the parsed text.
function firstNode(text: string, name: string): SyntaxNode {
  let found: SyntaxNode | null = null;
  dialectParser.parse(text).iterate({
    enter(node) {
      if (!found && node.name === name) found = node.node;
      return !found;
    },
  });
  if (!found) throw new Error(`no ${name} in ${JSON.stringify(text)}`);
  return found;
}

// The settings and role of the first block node of a name in the text.
function settingsOf(text: string, name: string, reading: "editor" | "model" = "editor") {
  const doc = lineSource(text);
  const node = firstNode(text, name);
  return { settings: blockSettingsOf(node, doc, reading), role: blockSettingsRole(node, doc, reading) };
}

describe("reading a comment line", () => {
  test.each([
    ["heading size factor", "<!-- font:{ size:1.5 } -->", "heading.2", { font: { size: 1.5 } }],
    ["text size is in points", "<!-- font:{ size:1.5 } -->", "text", null],
    ["block-only image pairs", "<!-- wrap:text width:200 -->", "image", { wrap: "text", width: 200 }],
    ["numbered column", "<!-- column:{ 12:{ color:red } } -->", "table", { column: { 12: { color: "red" } } }],
    ["column zero", "<!-- column:{ 0:{ color:red } } -->", "table", null],
    ["column with a leading zero", "<!-- column:{ 01:{ color:red } } -->", "table", null],
    ["one bad pair refuses all", "<!-- align:center colour:red -->", "text", null],
    ["quoted family", '<!-- font:{ family:"Source Code Pro" } -->', "text", { font: { family: "Source Code Pro" } }],
    ["quote markers and indentation", "  > > <!-- align:right -->  ", "table", { align: "right" }],
    ["an inline role", "<!-- color:red -->", "bold", null],
    ["an unknown role", "<!-- color:red -->", "nothing", null],
    ["text after the comment", "<!-- align:right --> x", "text", null],
    ["no pairs", "<!--  -->", "text", null],
    ["the settings line is not pairs", "<!-- lumisoria v1 -->", "text", null],
  ])("%s", (_, line, role, expected) => {
    expect(readBlockSettings(line, role)).toEqual(expected);
  });
});

describe("writing a comment line", () => {
  test("own parameters, then parts in order, numbers ascending", () => {
    const settings = { column: { 10: { color: "red" }, 2: { font: { weight: 700 } } }, border: { style: "dashed" }, align: "center" };
    expect(writeBlockSettings(settings, "table")).toBe(
      "<!-- align:center border:{ style:dashed } column:{ 2:{ font:{ weight:700 } } 10:{ color:red } } -->",
    );
  });

  test.each([
    ["every value invalid", { font: { size: 99 }, align: "justify" }, "table", ""],
    ["nothing", {}, "text", ""],
    ["an inline role", { color: "red" }, "bold", ""],
    ["with a prefix", { align: "right" }, "image", "> <!-- align:right -->"],
  ])("%s", (_, settings, role, expected) => {
    expect(writeBlockSettings(settings, role, expected.startsWith(">") ? "> " : "")).toBe(expected);
  });

  test("reads back what it wrote", () => {
    const settings = { font: { family: "Source Code Pro", size: 12 }, align: "justify" };
    expect(readBlockSettings(writeBlockSettings(settings, "text"), "text")).toEqual(settings);
  });
});

describe("which block takes a comment", () => {
  test.each([
    ["heading", "<!-- color:red -->\n## Title", "ATXHeading2", { color: "red" }],
    ["on line 2 after the settings line", "<!-- lumisoria -->\nText", "Paragraph", null],
    ["separated by a blank line", "<!-- color:red -->\n\nText", "Paragraph", null],
    ["on the first line", "Text", "Paragraph", null],
    ["a top-level image", "<!-- wrap:text -->\n![a](b.png)", "Paragraph", { wrap: "text" }],
    ["a table in a quote", "> <!-- align:center -->\n> | a |\n> |---|", "Table", { align: "center" }],
    ["a table in a list item", "- x\n\n  <!-- align:right -->\n  | a |\n  |---|", "Table", { align: "right" }],
    ["an image in a quote", "> <!-- align:right -->\n> ![a](b.png)", "Paragraph", { align: "right" }],
    ["a paragraph in a quote", "> <!-- align:right -->\n> text", "Paragraph", null],
    ["a nested list", "- a\n  <!-- color:red -->\n  - b", "BulletList", null],
    ["a task list", "Intro\n\n<!-- gap:1 -->\n- [ ] a", "BulletList", { gap: 1 }],
    ["below a comment line of the list item before", "- item\n  <!-- color:red -->\n## Title", "ATXHeading2", null],
    ["below a line of indented code that reads as a comment", "    <!-- color:red -->\n## Title", "ATXHeading2", null],
  ])("%s", (_, text, name, expected) => {
    expect(settingsOf(text, name).settings).toEqual(expected);
  });

  test.each([
    ["- [x] a", "BulletList", "list.task"],
    ["- a", "BulletList", "list.bullet"],
    ["1. a", "OrderedList", "list.number"],
    ["```\nx\n```", "FencedCode", "code.block"],
    ["    code", "CodeBlock", "code.block"],
    ["> q", "Blockquote", "quote"],
    ["Title\n===", "SetextHeading1", "heading.1"],
    ["![a](b) text", "Paragraph", "text"],
    ["---", "HorizontalRule", null],
  ])("role of %j", (text, name, role) => {
    expect(settingsOf(text, name).role).toBe(role);
  });

  test("a heading of marks only is body text in the editor, a heading in the block model", () => {
    expect(settingsOf("##", "ATXHeading2", "editor").role).toBe("text");
    expect(settingsOf("##", "ATXHeading2", "model").role).toBe("heading.2");
  });
});

describe("changing a block's comment", () => {
  // The change that gives the first node of a name new settings.
  const change = (text: string, name: string, settings: Settings) =>
    applyChange(text, blockSettingsChange(firstNode(text, name), lineSource(text), settings));

  test.each([
    ["inserts above a paragraph", "Intro\n\nText", "Paragraph", { align: "center" }, "<!-- align:center -->\nIntro\n\nText"],
    ["replaces a comment", "<!-- align:center -->\nText", "Paragraph", { align: "right" }, "<!-- align:right -->\nText"],
    ["removes a comment with its line end", "# A\n\n<!-- align:center -->\nText", "Paragraph", {}, "# A\n\nText"],
    ["keeps a comment that says the same", "<!-- align:center -->\nText", "Paragraph", { align: "center" }, "<!-- align:center -->\nText"],
    ["writes nothing for invalid settings", "Text", "Paragraph", { align: "sideways" }, "Text"],
    [
      "keeps an ordinary comment and adds one",
      "<!-- note -->\nText",
      "Paragraph",
      { align: "right" },
      "<!-- note -->\n<!-- align:right -->\nText",
    ],
    [
      "a table in a quote keeps the quote markers",
      "> | a |\n> |---|",
      "Table",
      { align: "center" },
      "> <!-- align:center -->\n> | a |\n> |---|",
    ],
    [
      "a table in a list item takes its indentation",
      "- x\n\n  | a |\n  |---|",
      "Table",
      { align: "right" },
      "- x\n\n  <!-- align:right -->\n  | a |\n  |---|",
    ],
    ["a paragraph in a quote takes none", "> text", "Paragraph", { align: "right" }, "> text"],
    ["CR LF line ends stay", "A\r\n\r\nText", "Paragraph", { align: "right" }, "<!-- align:right -->\r\nA\r\n\r\nText"],
  ])("%s", (_, text, name, settings, expected) => {
    expect(change(text, name, settings)).toBe(expected);
  });

  test("one parameter set or deleted on a copy", () => {
    const settings = { align: "center", column: { 2: { color: "red" } } };
    expect(withBlockParam(settings, "font.size", 12)).toEqual({ ...settings, font: { size: 12 } });
    expect(withBlockParam(settings, "column.2.color", null)).toEqual({ align: "center" });
    expect(settings.column[2].color).toBe("red");
  });
});
