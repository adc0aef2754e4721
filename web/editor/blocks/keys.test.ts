import { describe, expect, test, vi } from "vitest";
import type { Command } from "@codemirror/view";
import { chain } from "../commands/keymaps";
import { marked, run, viewOf } from "../format/cases";
import { textOf } from "../core/fileText";
import { formattedBackspace, formattedDelete } from "./backspace";
import { formattedEnter, formattedShiftEnter } from "./enter";
import { enterMakesParagraph } from "../core/facets";
import { formattedShiftTab, formattedTab } from "./tab";

const keys: Record<string, Command> = {
  Enter: chain(...formattedEnter),
  "Shift-Enter": chain(...formattedShiftEnter),
  Backspace: chain(...formattedBackspace),
  Delete: chain(...formattedDelete),
  Tab: formattedTab,
  "Shift-Tab": formattedShiftTab,
};

// [case, text before, key, text after]; "unclaimed" after means the rules step aside.
const cases: [string, string, string, string][] = [
  ["Enter ends a paragraph with a blank line", "one‸\n\ntwo", "Enter", "one\n\n‸\n\ntwo"],
  ["Enter at the document's end adds one more line break", "one‸", "Enter", "one\n\n‸\n"],
  ["Enter in the middle of bold splits into two bold runs", "**bo‸ld**", "Enter", "**bo**\n\n‸**ld**"],
  ["Enter keeps spaces before the split out of the new paragraph", "**a ‸b**", "Enter", "**a** \n\n‸**b**"],
  ["Enter at a run's end closes it on its line", "The ~~old bridge.‸~~", "Enter", "The ~~old bridge.~~\n\n‸\n"],
  [
    "Enter at a highlight's end closes it on its line",
    "Some [words here‸]{background:{ color:yellow }}\n\nnext",
    "Enter",
    "Some [words here]{background:{ color:yellow }}\n\n‸\n\nnext",
  ],
  ["Enter in a highlight splits it in two", "[one ‸two]{color:red}", "Enter", "[one]{color:red} \n\n‸[two]{color:red}"],
  ["Enter after a link's text leaves the link whole", "see [here‸](http://x.test)", "Enter", "see [here](http://x.test)\n\n‸\n"],
  ["Enter in a list item after a run continues the list empty", "- **bold‸**", "Enter", "- **bold**\n- ‸"],
  [
    "Enter repeats a paragraph's own style comment",
    "<!-- align:center -->\nsome‸",
    "Enter",
    "<!-- align:center -->\nsome\n\n<!-- align:center -->\n‸\n",
  ],
  ["Enter on an empty top-level item ends the list", "- one\n- ‸", "Enter", "- one\n\n‸"],
  ["Enter on an empty item between items stands apart", "- one\n- ‸\n- two", "Enter", "- one\n\n‸\n\n- two"],
  ["Enter continues a bullet list", "- one‸", "Enter", "- one\n- ‸"],
  ["Enter continues a numbered list", "1. one‸\n2. two", "Enter", "1. one\n2. ‸\n3. two"],
  ["Enter at item 3's content start adds an item 3 above", "1. a\n2. b\n3. ‸c\n4. d", "Enter", "1. a\n2. b\n3.\n4. ‸c\n5. d"],
  ["Enter at a task item's start adds an empty task above", "- [ ] ‸task", "Enter", "- [ ] \n- [ ] ‸task"],
  ["Enter in a numbered task item continues the task", "1. [ ] one‸", "Enter", "1. [ ] one\n2. [ ] ‸"],
  ["Enter at a heading's text start opens a paragraph above", "# ‸Title", "Enter", "\n\n# ‸Title"],
  ["Enter in a quote makes a new quote paragraph", "> one‸ two", "Enter", "> one\n>\n> ‸two"],
  ["Enter at a nested quote's end makes a new paragraph of it", "> > one‸\n\nnext", "Enter", "> > one\n> >\n> > ‸\n\nnext"],
  ["Enter on an empty quote paragraph ends the quote", "> one\n>\n> ‸", "Enter", "> one\n\n‸\n"],
  ["Enter on an empty quote paragraph before more quote", "> one\n>\n> ‸\n>\n> two", "Enter", "> one\n\n‸\n>\n> two"],
  ["Shift-Enter in a paragraph breaks the line", "one‸ two", "Shift-Enter", "one\n‸ two"],
  ["Shift-Enter in a list item indents to its content", "- one‸ two", "Shift-Enter", "- one\n   ‸two"],
  ["Shift-Enter in a quote repeats its marks", "> one‸ two", "Shift-Enter", "> one\n> ‸ two"],
  ["Shift-Enter in fenced code leaves it below", "```\nco‸de\n```", "Shift-Enter", "```\ncode\n```\n\n‸\n"],
  ["Backspace at a paragraph's start joins the one above", "one\n\n‸two", "Backspace", "one‸two"],
  ["Backspace at a heading's start joins it to the paragraph above", "one\n\n# ‸Title", "Backspace", "one‸Title"],
  ["Backspace at the first heading's start is taken without change", "# ‸Title", "Backspace", "# ‸Title"],
  ["Backspace on an empty heading removes it", "one\n\n# ‸", "Backspace", "one‸"],
  ["Backspace after a table selects it", "| a |\n| --- |\n\n‸para", "Backspace", "«| a |\n| --- |\n\n»para"],
  ["Backspace after fenced code goes into it", "```\ncode\n```\n\n‸para", "Backspace", "```\ncode‸\n```\n\npara"],
  ["Backspace in an empty fenced block removes it", "a\n\n```\n‸\n```\n\nb", "Backspace", "a\n\n‸b"],
  ["Backspace with three blank lines between removes one empty paragraph", "one\n\n\n\n‸two", "Backspace", "one\n\n‸two"],
  ["Backspace at an item's content start takes its marker", "- one\n- ‸two", "Backspace", "- one\n‸two"],
  ["Backspace on an empty lone item ends the list", "- ‸", "Backspace", "‸"],
  ["Backspace at a continuation line's indent joins it up", "- one\n  ‸more", "Backspace", "- one‸more"],
  ["Backspace after quote marks joins the quote line above", "> one\n> ‸two", "Backspace", "> one‸two"],
  ["Backspace at a later quote paragraph's start joins it up", "> one\n>\n> ‸two", "Backspace", "> one‸two"],
  ["Backspace on a new empty quote paragraph takes it back", "> one\n>\n> ‸", "Backspace", "> one‸"],
  ["Backspace after the first quote marks unquotes the paragraph", "> ‸one\n> two", "Backspace", "‸one\ntwo"],
  ["Delete at a paragraph's end joins the next one", "one‸\n\ntwo", "Delete", "one‸two"],
  ["Delete before a heading takes its marks", "one‸\n\n## Two", "Delete", "one‸Two"],
  ["Tab nests the second item under the first", "- one\n- ‸two", "Tab", "- one\n  - ‸two"],
  ["Tab on the first item does nothing", "- ‸one\n- two", "Tab", "- ‸one\n- two"],
  ["Shift-Tab unnests an item", "- one\n  - ‸two", "Shift-Tab", "- one\n- ‸two"],
  ["Shift-Tab unnests a later nested numbered item", "1. one\n   1. two\n   2. ‸three", "Shift-Tab", "1. one\n   1. two\n2. ‸three"],
  ["a number growing to two digits takes its item's further lines along", "8. a\n9. ‸b\n   more", "Enter", "8. a\n9.\n10. ‸b\n    more"],
  ["Tab on a nested numbered item renumbers", "1. one\n2. ‸two\n3. three", "Tab", "1. one\n   1. ‸two\n2. three"],
  ["Tab quotes a paragraph, Shift-Tab unquotes it", "one‸\ntwo", "Tab", "> one‸\n> two"],
  ["Shift-Tab unquotes", "> one‸", "Shift-Tab", "one‸"],
  ["Tab in code inserts an indentation unit", "```\n‸x\n```", "Tab", "```\n  ‸x\n```"],
  ["Tab in a heading is taken", "# Ti‸tle", "Tab", "# Ti‸tle"],
];

describe("block keys in the formatted view", () => {
  test.each(cases)("%s", (_name, before, key, after) => {
    expect(run(before, keys[key])).toBe(after);
  });
});

test("Backspace in the empty paragraph Enter made after a styled one takes its style comment with it", () => {
  const view = viewOf("<!-- align:center -->\nsome‸");
  keys.Enter(view);
  const tr = view.state;
  keys.Backspace(view);
  expect(marked(view)).toBe("<!-- align:center -->\nsome‸\n");
  expect(view.state.doc.length).toBeLessThan(tr.doc.length);
});

test("Enter twice at a quote's end leaves it with one blank line before the new paragraph", () => {
  const view = viewOf("> quote‸");
  keys.Enter(view);
  keys.Enter(view);
  expect(marked(view)).toBe("> quote\n\n‸\n");
});

test("in a CRLF file Enter's new paragraph takes the caret, and the file keeps CRLF", () => {
  const view = viewOf("one‸\r\n\r\ntwo");
  keys.Enter(view);
  expect(marked(view)).toBe("one\n\n‸\n\ntwo");
  expect(textOf(view.state)).toBe("one\r\n\r\n\r\n\r\ntwo");
});

describe("Enter without new paragraphs, and before a picture", () => {
  const lineBreaks = { view: "text" as const, extensions: enterMakesParagraph.of(false) };
  test.each([
    ["a line break inside a paragraph", "one‸ two", "one\n‸ two"],
    ["a quote's own line break in a quote with text", "> one‸ two", "> one\n> ‸ two"],
  ])("%s", (_name, before, after) => {
    const view = viewOf(before, lineBreaks);
    const isClaimed = keys.Enter(view);
    expect(isClaimed ? marked(view) : "unclaimed").toBe(after);
  });

  test("Enter twice: a line break, then on the blank line after the paragraph a new paragraph", () => {
    const view = viewOf("one‸", lineBreaks);
    keys.Enter(view);
    expect(marked(view)).toBe("one\n‸");
    keys.Enter(view);
    expect(marked(view)).toBe("one\n\n‸\n");
  });

  test.each([
    ["at a picture's start: the caret in the empty paragraph above it", "Text\n\n‸![](a.png)", "Text\n\n‸\n\n![](a.png)"],
    [
      "at a picture's start with its settings comment: both move down",
      "Text\n\n<!-- align:left -->\n‸![](a.png)",
      "Text\n\n‸\n\n<!-- align:left -->\n![](a.png)",
    ],
  ])("%s", (_name, before, after) => {
    expect(run(before, keys.Enter)).toBe(after);
  });
});

test("Tab renumbers the rest of the list even when the parse of its own edit ran out of time", () => {
  const view = viewOf("1. one\n2. ‸two\n3. three\n4. four\n5. five");
  // Every clock read a little later: the edit's parse stops at its first time check, as on a
  // machine too busy to give it its slice.
  let now = Date.now();
  const clock = vi.spyOn(Date, "now").mockImplementation(() => (now += 30));
  try {
    formattedTab(view);
  } finally {
    clock.mockRestore();
  }
  expect(marked(view)).toBe("1. one\n   1. ‸two\n2. three\n3. four\n4. five");
});
