import { describe, expect, test } from "vitest";
import {
  frontmatterFields,
  frontmatterValues,
  readFrontmatter,
  removeFrontmatterField,
  renameFrontmatterField,
  setFrontmatterField,
  applyChange,
} from "./frontmatter";

describe("readFrontmatter", () => {
  test("gives the closing offsets and the lines between", () => {
    expect(readFrontmatter("---\ntitle: A\r\n---  \nBody")).toEqual({
      to: 19,
      end: 14,
      lines: [{ text: "title: A", from: 4, to: 12 }],
    });
  });

  test.each([
    ["unclosed", "---\ntitle: A\n"],
    ["no key line", "---\n\ntitle: A\n---\n"],
    ["not at the start", "\n---\ntitle: A\n---\n"],
    ["key without colon", "---\ntitle\n---\n"],
  ])("%s: none", (_, text) => {
    expect(readFrontmatter(text)).toBeNull();
  });
});

describe("fields", () => {
  const doc = [
    "---",
    "title:Tight",
    "author: Ann",
    "nested:",
    "  child: x",
    "block: |",
    "folded: >-",
    "empty:",
    'quoted: "say \\"hi\\""',
    "single: 'it''s'",
    'broken: "a\\q"',
    "# a comment",
    "- a list item",
    "client: ACME   ",
    "client: Later",
    "---",
    "body",
  ].join("\n");

  test("simple fields only, values unquoted", () => {
    expect(frontmatterFields(doc).map((f) => [f.name, f.value])).toEqual([
      ["author", "Ann"],
      ["empty", ""],
      ["quoted", 'say "hi"'],
      ["single", "it's"],
      ["broken", "a\\q"],
      ["client", "ACME"],
      ["client", "Later"],
    ]);
  });

  test("values: later fields win, empty values are left out", () => {
    expect(frontmatterValues(doc)).toEqual({
      title: null,
      author: "Ann",
      meta: { author: "Ann", quoted: 'say "hi"', single: "it's", broken: "a\\q", client: "Later" },
    });
  });

  test("an unclosed block has no values", () => {
    expect(frontmatterValues("---\ntitle: A\n")).toEqual({ title: null, author: null, meta: {} });
  });
});

describe("editing", () => {
  const doc = "---\ntitle: A\nauthor: B\n---\nBody\n";

  test.each([
    ["a plain word bare", "client", "ACME", "---\ntitle: A\nauthor: B\nclient: ACME\n---\nBody\n"],
    ["a colon and blank quoted", "client", "a: b", '---\ntitle: A\nauthor: B\nclient: "a: b"\n---\nBody\n'],
    ["an existing field in place", "title", "New", "---\ntitle: New\nauthor: B\n---\nBody\n"],
    ["an empty value", "title", "", "---\ntitle:\nauthor: B\n---\nBody\n"],
  ])("sets %s", (_, name, value, expected) => {
    expect(applyChange(doc, setFrontmatterField(doc, name, value))).toBe(expected);
  });

  test.each([
    ["-x", '"-x"'],
    ["#tag", '"#tag"'],
    ["a #b", '"a #b"'],
    ["ends:", '"ends:"'],
    [" pad", '" pad"'],
    ["'q", '"\'q"'],
    ["plain text", "plain text"],
    ["a:b", "a:b"],
  ])("quotes %j as %s", (value, written) => {
    expect(applyChange(doc, setFrontmatterField(doc, "v", value))).toContain(`\nv: ${written}\n`);
  });

  // A value holding a line end must not be able to close the block early.
  test.each([["x\n---\nevil: 1"], ["a\rb"], ["tab\there"], ["nul\u0000"], ["del\u007f"], ["sep\u2028par\u2029"]])(
    "control characters are quoted: %j",
    (value) => {
      const next = applyChange(doc, setFrontmatterField(doc, "v", value));
      expect(next.split("\n")).toHaveLength(doc.split("\n").length + 1);
      expect(next).not.toMatch(/[\u2028\u2029\r\t\u0000\u007f]/);
      expect(frontmatterValues(next).meta.v).toBe(value);
      expect(frontmatterValues(next).meta.evil).toBeUndefined();
    },
  );

  test("adds a whole block to a text without one", () => {
    expect(applyChange("Body", setFrontmatterField("Body", "title", "A"))).toBe("---\ntitle: A\n---\nBody");
  });

  test("keeps a CR LF text's line ends", () => {
    const crlf = "---\r\ntitle: A\r\n---\r\nBody";
    expect(applyChange(crlf, setFrontmatterField(crlf, "b", "c"))).toBe("---\r\ntitle: A\r\nb: c\r\n---\r\nBody");
  });

  test.each([
    ["one field of several", doc, "author", "---\ntitle: A\n---\nBody\n"],
    ["the only field takes the block", "---\ntitle: A\n\n---\nBody", "title", "Body"],
    ["the only field at the end of the text", "---\ntitle: A\n---", "title", ""],
  ])("removes %s", (_, text, name, expected) => {
    expect(applyChange(text, removeFrontmatterField(text, name))).toBe(expected);
  });

  test("removing or renaming a missing field gives no change", () => {
    expect(removeFrontmatterField(doc, "client")).toBeNull();
    expect(renameFrontmatterField(doc, "client", "customer")).toBeNull();
  });

  test("renames the key only", () => {
    expect(applyChange(doc, renameFrontmatterField(doc, "author", "writer"))).toBe("---\ntitle: A\nwriter: B\n---\nBody\n");
  });
});
