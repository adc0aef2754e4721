import { readFileSync, readdirSync } from "node:fs";
import type { SyntaxNode } from "@lezer/common";
import { describe, expect, test } from "vitest";
import { blockSettingsOf, blockSettingsRole, readBlockSettings, writeBlockSettings } from "../settings/blockSettings";
import { dialectLanguage, dialectParser } from "./dialect";
import { lineSource } from "./lines";
import { applyChange, frontmatterValues, removeFrontmatterField, setFrontmatterField, type TextChange } from "../settings/frontmatter";
import { readSettingsLine, writeSettingsLine } from "../settings/settingsLine";
import { findSettingsLineIn, settingsLineChange } from "../settings/settingsLinePlace";
import { setPath, type Settings } from "../style/model";

const folder = new URL("./fixtures/", import.meta.url);
const corpus = readdirSync(folder)
  .filter((name) => name.endsWith(".md"))
  .map((name) => [name, readFileSync(new URL(name, folder), "utf8")] as const);
// The same documents with CR LF line ends.
const documents = [...corpus, ...corpus.map(([name, text]) => [`${name} (CR LF)`, text.replace(/\n/g, "\r\n")] as const)];

// Checks that a change touched only [from, to) of the old text.
function expectOnlyChanged(before: string, after: string, change: TextChange) {
  expect(after.slice(0, change.from)).toBe(before.slice(0, change.from));
  expect(after.slice(change.from + change.insert.length)).toBe(before.slice(change.to ?? change.from));
}

describe.each(documents)("%s", (_, text) => {
  test("rewriting the settings line with one change keeps the rest of the document and its unknown entries", () => {
    const found = findSettingsLineIn(text);
    const record = found ? readSettingsLine(found.text)! : { version: 1, settings: {}, rest: [] };
    setPath(record.settings, "quote.align", "center");
    const written = writeSettingsLine(record);
    const change = settingsLineChange(text, written)!;
    const next = applyChange(text, change);
    expectOnlyChanged(text, next, change);
    const again = readSettingsLine(findSettingsLineIn(next)!.text)!;
    expect(again.settings).toEqual(record.settings);
    // Retained lines are written after the pairs, each kind keeping its order.
    const kinds = (rest: typeof record.rest) => [rest.filter(([k]) => k !== null), rest.filter(([k]) => k === null)];
    expect(kinds(again.rest)).toEqual(kinds(record.rest));
    expect(writeSettingsLine(again)).toBe(written);
    // Written again with nothing changed: no change at all.
    expect(settingsLineChange(next, writeSettingsLine(again))).toBeNull();
    // Only one settings line, ever.
    expect(next.match(/<!-- lumisoria/gi)).toHaveLength(1);
  });

  test("the editor and the block model see the same blocks", () => {
    const blocks = (tree: { topNode: SyntaxNode }) => {
      const names: string[] = [];
      for (let node = tree.topNode.firstChild; node; node = node.nextSibling) names.push(`${node.name}@${node.from}`);
      return names;
    };
    expect(blocks(dialectLanguage().language.parser.parse(text))).toEqual(blocks(dialectParser.parse(text)));
  });

  test("a frontmatter field edit changes that one line", () => {
    const change = setFrontmatterField(text, "client", "Globex: West");
    const next = applyChange(text, change);
    expectOnlyChanged(text, next, change);
    expect(frontmatterValues(next).meta.client).toBe("Globex: West");
    const removed = removeFrontmatterField(next, "client");
    if (removed) expectOnlyChanged(next, applyChange(next, removed), removed);
  });

  test("every block comment reads back as written", () => {
    for (const [settings, role] of blockComments(text)) {
      expect(readBlockSettings(writeBlockSettings(settings, role), role)).toEqual(settings);
    }
  });
});

// The settings and role of every block that carries a comment.
function blockComments(text: string): [Settings, string][] {
  const doc = lineSource(text);
  const found: [Settings, string][] = [];
  dialectParser.parse(text).iterate({
    enter(ref) {
      const node: SyntaxNode = ref.node;
      const settings = blockSettingsOf(node, doc, "model");
      if (settings) found.push([settings, blockSettingsRole(node, doc, "model")!]);
    },
  });
  return found;
}

describe("the report fixture", () => {
  const text = corpus.find(([name]) => name === "report.md")![1];

  test("parses to the expected blocks", () => {
    const found: string[] = [];
    dialectParser.parse(text).iterate({
      enter(node) {
        if (["Frontmatter", "Span", "Underline", "Table", "CommentBlock"].includes(node.name)) {
          found.push(`${node.name}${node.node.parent?.type.isTop ? "" : " in " + node.node.parent!.name}`);
        }
      },
    });
    expect(found).toEqual([
      "Frontmatter",
      "CommentBlock",
      "CommentBlock",
      "Span in Paragraph",
      "Underline in Paragraph",
      "CommentBlock in Blockquote",
      "Table in Blockquote",
      "CommentBlock in Blockquote",
      "Table in ListItem",
      "Table",
      "CommentBlock",
    ]);
  });

  test("its block comments", () => {
    expect(blockComments(text).map(([settings, role]) => [role, settings])).toEqual([
      ["text", { align: "center" }],
      ["table", { align: "right", column: { 2: { font: { weight: 700 } } } }],
      ["image", { align: "right", width: 240 }],
    ]);
  });

  test("the settings line keeps its prose and unknown pairs", () => {
    const record = readSettingsLine(findSettingsLineIn(text)!.text)!;
    expect(record.rest).toEqual([
      ["table.column.1.color", "red"],
      [null, "Remember to ask Bob about the margins."],
      ["future.feature.level", "3"],
    ]);
    expect(record.settings.page).toMatchObject({ size: "a4", margin: { top: 48, bottom: 56 } });
  });
});
