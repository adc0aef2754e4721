import { describe, expect, test } from "vitest";
import { applyChange } from "./frontmatter";
import { findSettingsLine, readSettingsLine, settingsLineStart, writeSettingsLine } from "./settingsLine";
import { findSettingsLineIn, settingsLineChange } from "./settingsLinePlace";

const find = (text: string) => {
  const lines = text.split("\n");
  return findSettingsLine((n) => lines[n - 1], lines.length);
};

describe("finding the line", () => {
  test.each([
    ["on line 1", "<!-- lumisoria v1 -->\nText", { first: 1, last: 1 }],
    ["mark word in capitals", "<!-- LUMISORIA -->", { first: 1, last: 1 }],
    ["after frontmatter", "---\ntitle: A\n---\n<!--lumisoria\ntext:{ align:center }\n-->", { first: 4, last: 6 }],
    ["after frontmatter with blanks on its dashes", "--- \ntitle: A\n--- \n<!-- lumisoria -->", { first: 4, last: 4 }],
    ["mark word running on", "<!-- lumisorias -->", null],
    ["after a blank line", "\n<!-- lumisoria -->", null],
    ["on line 2 without frontmatter", "Text\n<!-- lumisoria -->", null],
    ["text after the closing", "<!-- lumisoria\n--> x", null],
    ["never closed", "<!-- lumisoria\ntext:{ }", null],
    ["closing on the 100th line after it", "<!-- lumisoria\n" + "\n".repeat(99) + "-->", { first: 1, last: 101 }],
    ["closing on the 101st line after it", "<!-- lumisoria\n" + "\n".repeat(100) + "-->", null],
  ])("%s", (_, text, expected) => {
    const found = find(text);
    expect(found && { first: found.first, last: found.last }).toEqual(expected);
  });

  test("a long frontmatter does not hide the line", () => {
    const front = "---\ntitle: A\n" + "note: x\n".repeat(400) + "---\n";
    const text = front + "<!-- lumisoria v1\ntext:{ align:center }\n-->\n\nBody";
    expect(findSettingsLineIn(text)?.first).toBe(404);
    // Writing again replaces that line instead of adding a second one before the frontmatter.
    const next = applyChange(text, settingsLineChange(text, "<!-- lumisoria v1 -->"));
    expect(next).toBe(front + "<!-- lumisoria v1 -->\n\nBody");
  });

  test("an unclosed frontmatter lets the line begin on line 1", () => {
    const lines = ["---", "title: A", "x"];
    expect(settingsLineStart((n) => lines[n - 1], lines.length)).toBe(1);
  });
});

describe("reading", () => {
  test("accepts settings by role and page, keeps the rest in order", () => {
    const record = readSettingsLine(
      [
        "<!-- lumisoria v2",
        "text:{ font:{ family:Inter size:12 } }",
        "heading:{ font:{ size:2 } 1:{ font:{ size:2 } } }",
        "  Some prose the user wrote.  ",
        "table:{ column:{ 1:{ color:red } } } unknown:{ thing:1 } empty:{ }",
        "page:{ size:letter orientation:landscape margin:{ top:999 } }",
        "text:{ font:{ size:99 } } quote:{ }",
        "-->",
      ].join("\n"),
    );
    expect(record).toEqual({
      version: 2,
      settings: {
        text: { font: { family: "Inter", size: 12 } },
        heading: { 1: { font: { size: 2 } } },
        page: { size: "letter", orientation: "landscape" },
        quote: {},
      },
      rest: [
        ["heading.font.size", "2"],
        [null, "Some prose the user wrote."],
        ["table.column.1.color", "red"],
        ["unknown.thing", "1"],
        ["empty", null],
        ["page.margin.top", "999"],
        ["text.font.size", "99"],
      ],
    });
  });

  test.each([
    [
      "block-only image parameters stay unread",
      "<!-- lumisoria image:{ wrap:text width:200 } -->",
      [
        ["image.wrap", "text"],
        ["image.width", "200"],
      ],
    ],
    ["a quoted family decodes", '<!-- lumisoria text:{ font:{ family:"Source Code Pro" } } -->', []],
    ["a role path with a value", "<!-- lumisoria text:big -->", [["text", "big"]]],
  ])("%s", (_, text, rest) => {
    expect(readSettingsLine(text)?.rest).toEqual(rest);
  });

  test.each([
    [
      "left then right",
      "page:{ size:144x144 margin:{ left:72 right:72 } }",
      { size: "144x144", margin: { left: 72 } },
      [["page.margin.right", "72"]],
    ],
    [
      "the paper last",
      "page:{ margin:{ left:100 right:100 } size:144x300 }",
      { margin: { left: 100, right: 100 } },
      [["page.size", "144x300"]],
    ],
    ["room left", "page:{ size:144x144 margin:{ left:72 right:68 } }", { size: "144x144", margin: { left: 72, right: 68 } }, []],
  ])("margins that leave no text width are refused and kept as written: %s", (_, pairs, page, rest) => {
    const record = readSettingsLine(`<!-- lumisoria v1 ${pairs} -->`)!;
    expect([record.settings.page, record.rest]).toEqual([page, rest]);
    expect(readSettingsLine(writeSettingsLine(record))).toEqual(record);
  });

  test.each([["<!-- other -->"], ["<!-- lumisoria --> x"], ["<!-- lumisoriax -->"], ["lumisoria -->"]])(
    "%j is not a settings line",
    (text) => {
      expect(readSettingsLine(text)).toBeNull();
    },
  );

  test("an empty line reads as an empty record", () => {
    expect(readSettingsLine("<!-- Lumisoria -->")).toEqual({ version: 1, settings: {}, rest: [] });
  });
});

describe("writing", () => {
  test("roles in role order, page keys, retained pairs and lines, always v1", () => {
    const text = writeSettingsLine({
      settings: {
        page: { orientation: "landscape", size: "letter" },
        heading: { 1: { font: { size: 2 } } },
        text: { font: { size: 12, family: "Inter" } },
        quote: {},
      },
      rest: [
        [null, "prose"],
        ["text.font.size", "99"],
        ["text.letter.spacing", "999x"],
        ["zz", null],
      ],
    });
    expect(text).toBe(
      [
        "<!-- lumisoria v1",
        "text:{ font:{ family:Inter size:12 } letter:{ spacing:999x } }",
        "heading:{ 1:{ font:{ size:2 } } }",
        "quote:{ }",
        "page:{ size:letter orientation:landscape }",
        "zz:{ }",
        "prose",
        "-->",
      ].join("\n"),
    );
  });

  test("nothing to write gives the single empty line", () => {
    expect(writeSettingsLine({ settings: {}, rest: [] })).toBe("<!-- lumisoria v1 -->");
    expect(writeSettingsLine(null)).toBe("<!-- lumisoria v1 -->");
  });

  test("a family with '>' cannot close the comment", () => {
    const text = writeSettingsLine({ settings: { text: { font: { family: "A --> B" } } }, rest: [] });
    expect(text.indexOf("-->")).toBe(text.length - 3);
    expect(readSettingsLine(text)?.settings).toEqual({ text: { font: { family: "A --> B" } } });
  });

  test("write(read(write(x))) is write(x)", () => {
    const source = "<!-- LUMISORIA v7\ntext:{ font:{ size:99 } align:center }\nprose line\nimage:{ wrap:text } page:{ size:600x800 }\n-->";
    const once = writeSettingsLine(readSettingsLine(source)!);
    expect(writeSettingsLine(readSettingsLine(once)!)).toBe(once);
    expect(once).toBe(
      "<!-- lumisoria v1\ntext:{ align:center font:{ size:99 } }\npage:{ size:600x800 }\nimage:{ wrap:text }\nprose line\n-->",
    );
  });
});

describe("placing the line", () => {
  const line = "<!-- lumisoria v1 -->";
  test.each([
    ["new at line 1 before text", "Body", line, `${line}\n\nBody`],
    ["new at line 1 before a blank line", "\nBody", line, `${line}\n\nBody`],
    ["new in an empty text", "", line, `${line}\n`],
    ["new after frontmatter", "---\na: b\n---\nBody", line, `---\na: b\n---\n${line}\n\nBody`],
    ["new after a frontmatter that fills the text", "---\na: b\n---", line, `---\na: b\n---\n${line}`],
    ["replaced, keeping a blank line after it", "<!-- lumisoria\n-->\nBody", line, `${line}\n\nBody`],
    ["replaced as the last line", "<!-- lumisoria\n-->", line, line],
    ["removed with one blank line", `${line}\n\n\nBody`, null, "\nBody"],
    ["removed before text", `${line}\nBody`, null, "Body"],
    ["removed as the last line", `---\na: b\n---\n${line}`, null, "---\na: b\n---"],
    ["nothing to remove", "Body", null, "Body"],
  ])("%s", (_, text, lineText, expected) => {
    expect(applyChange(text, settingsLineChange(text, lineText))).toBe(expected);
  });
});
