import { describe, expect, test } from "vitest";
import { marked, replaceSelection, typeInto, viewOf } from "../format/cases";

describe("list indentation filters", () => {
  test.each<[string, string, string, string]>([
    ["spaces at a continuation line's start never nest it deeper", "- a\n  - b\n\n  ‸more", "  ", "- a\n  - b\n\n   ‸more"],
    ["spaces that would make indented code are not taken", "para\n\n   ‸text", " ", "para\n\n   ‸text"],
    ["a space that changes no nesting is typed", "- one\n  ‸more", " ", "- one\n   ‸more"],
  ])("%s", (_name, before, typed, after) => {
    const view = viewOf(before);
    typeInto(view, typed);
    expect(marked(view)).toBe(after);
  });

  test("the spaces after a continued marker go", () => {
    const view = viewOf("- one‸  two");
    view.dispatch({ changes: { from: 5, insert: "\n- " }, selection: { anchor: 8 }, userEvent: "input" });
    expect(marked(view)).toBe("- one\n- ‸two");
  });
});

describe("typing over code fences", () => {
  test.each<[string, string, string, string]>([
    ["a selection over a whole block and more takes the fences", "«a\n\n```\ncode\n```»\n\nb", "", "‸\n\nb"],
    ["a selection into a block from above leaves its fences", "«a\n\n```\nco»de\n```", "x", "x‸\n\n```\nde\n```"],
    ["a selection out of a block leaves its fences", "```\nco«de\n```\n\nb»c", "x", "```\ncox‸\n```\n\nc"],
    ["a selection inside the content is ordinary", "```\n«co»de\n```", "x", "```\nx‸de\n```"],
  ])("%s", (_name, before, typed, after) => {
    const view = viewOf(before);
    replaceSelection(view, typed);
    expect(marked(view)).toBe(after);
  });
});
