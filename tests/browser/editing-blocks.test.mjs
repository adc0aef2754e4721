// The block keys with real keys in Chromium: Enter, Backspace, Delete, Tab and Shift-Tab on the
// cases that matter, and the list and headings they leave read back with cmark-gfm.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { openStatePage, placeCaret } from "./state-page.mjs";

const state = (page) => page.evaluate(() => [window.__fmt.text(), window.__fmt.view.state.selection.main.head]);
const cmark = (text) => execFileSync("cmark-gfm", ["-e", "table", "-t", "xml"], { input: text, encoding: "utf8" });

// [case, text with the caret at ‸, keys, text after]
const cases = [
  ["Enter on an empty top-level item ends the list", "- one\n- ‸", ["Enter"], "- one\n\n"],
  ["Enter at item 3's content start numbers it and the items after from 4", "1. a\n2. b\n3. ‸c", ["Enter"], "1. a\n2. b\n3.\n4. c"],
  [
    "Backspace at a paragraph's start after a table selects the table",
    "| a | b |\n| --- | --- |\n| c | d |\n\n‸after",
    ["Backspace"],
    null,
  ],
  ["Backspace at the start of an empty fenced block's content deletes the block", "a\n\n```\n‸\n```\n\nb", ["Backspace"], "a\n\nb"],
  ["Tab on the second item nests it; Shift-Tab brings it back", "- one\n- ‸two", ["Tab", "Shift+Tab"], "- one\n- two"],
  ["Tab on the first item does nothing", "- ‸one\n- two", ["Tab"], "- one\n- two"],
  ["Delete at a paragraph's end before a heading takes the heading marks", "one‸\n\n## Two", ["Delete"], "oneTwo"],
];

for (const [name, marked, keys, after] of cases) {
  test(name, async (t) => {
    const caret = marked.indexOf("‸");
    const { page } = await openStatePage(t, marked.replace("‸", ""));
    await placeCaret(page, caret);
    for (const key of keys) await page.keyboard.press(key);
    const [text] = await state(page);
    if (after !== null) assert.equal(text, after);
    else {
      // The table is selected from this line's start back to the table's start; nothing is joined.
      const [anchor, head] = await page.evaluate(() => ((main) => [main.anchor, main.head])(window.__fmt.view.state.selection.main));
      assert.deepEqual([anchor, head], [caret, 0]);
      assert.equal(text, marked.replace("‸", ""));
    }
  });
}

test("a list typed with Enter and ended with Enter on an empty item is one list in cmark-gfm", async (t) => {
  const { page } = await openStatePage(t, "- ");
  await placeCaret(page, 2);
  await page.keyboard.type("one");
  await page.keyboard.press("Enter");
  await page.keyboard.type("two");
  await page.keyboard.press("Enter");
  await page.keyboard.press("Enter");
  await page.keyboard.type("after");
  const [text] = await state(page);
  const xml = cmark(text);
  assert.equal((xml.match(/<list /g) ?? []).length, 1, text);
  assert.equal((xml.match(/<item>/g) ?? []).length, 2, text);
  assert.match(xml, /<\/list>\s*<paragraph>/, text);
});

test("Backspace at a heading's start joins it to the paragraph above, and no heading is left", async (t) => {
  const { page } = await openStatePage(t, "Intro\n\n# Title");
  await placeCaret(page, 9);
  await page.keyboard.press("Backspace");
  const [text, head] = await state(page);
  assert.equal(text, "IntroTitle");
  assert.equal(head, 5);
  assert.doesNotMatch(cmark(text), /<heading/);
});
