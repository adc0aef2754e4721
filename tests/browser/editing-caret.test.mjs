// The drawn caret and the typing helpers with real keys in Chromium: typing before a code block
// or a table that opens the document and after a table that ends it, quotes typed over a selection, and
// Backspace in an empty pair of quotes.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openStatePage, placeCaret, selectRange } from "./state-page.mjs";

const text = (page) => page.evaluate(() => window.__fmt.text());
const selection = (page) => page.evaluate(() => ((main) => [main.anchor, main.head])(window.__fmt.view.state.selection.main));

test("typing before a code block that opens the document starts a paragraph above it", async (t) => {
  const { page } = await openStatePage(t, "```\ncode\n```\n");
  await placeCaret(page, 4);
  // Left from the code's first line reaches the place before the block, drawn as a caret there.
  await page.keyboard.press("ArrowLeft");
  assert.deepEqual(await selection(page), [0, 0]);
  await page.waitForSelector(".cm-outside-code--before .cm-drawn-caret");
  await page.keyboard.type("Hi");
  assert.equal(await text(page), "Hi\n\n```\ncode\n```\n");
  assert.deepEqual(await selection(page), [2, 2]);
});

test("Ctrl+Home and Enter before an opening code block open an empty paragraph above it", async (t) => {
  const { page } = await openStatePage(t, "```\ncode\n```\n");
  await placeCaret(page, 6);
  await page.keyboard.press("Control+Home");
  await page.keyboard.press("Enter");
  await page.keyboard.type("x");
  assert.equal(await text(page), "x\n\n```\ncode\n```\n");
});

test("typing after a table that ends the document starts a paragraph below it", async (t) => {
  const { page } = await openStatePage(t, "| a | b |\n| --- | --- |\n| 1 | 2 |");
  await placeCaret(page, 0);
  await page.keyboard.press("Control+End");
  await page.keyboard.type("after");
  assert.equal(await text(page), "| a | b |\n| --- | --- |\n| 1 | 2 |\n\nafter");
});

test("typing before a table that opens the document starts a paragraph above it", async (t) => {
  const table = "| a | b |\n| --- | --- |\n| 1 | 2 |\n";
  const { page } = await openStatePage(t, table);
  await placeCaret(page, 2);
  // Left from the first cell reaches the place before the table, drawn as a caret there.
  await page.keyboard.press("ArrowLeft");
  await page.waitForSelector(".cm-outside-table--before .cm-drawn-caret");
  assert.deepEqual(await selection(page), [0, 0]);
  // The browser's own caret stands in the drawn caret, not in the first cell.
  assert.equal(await page.evaluate(() => document.getSelection().anchorNode.parentElement.className), "cm-drawn-caret");
  await page.keyboard.type("Hi");
  assert.equal(await text(page), "Hi\n\n" + table);
  assert.deepEqual(await selection(page), [2, 2]);
  // Backspace there does nothing; Right goes back into the first cell.
  await page.evaluate(() => window.__fmt.load("| a | b |\n| --- | --- |\n"));
  await placeCaret(page, 2);
  await page.keyboard.press("ArrowLeft");
  await page.keyboard.press("Backspace");
  assert.equal(await text(page), "| a | b |\n| --- | --- |\n");
  await page.keyboard.press("ArrowRight");
  assert.deepEqual(await selection(page), [2, 2]);
  // Enter there opens an empty paragraph above.
  await page.keyboard.press("ArrowLeft");
  await page.keyboard.press("Enter");
  assert.equal(await text(page), "\n\n| a | b |\n| --- | --- |\n");
  assert.deepEqual(await selection(page), [0, 0]);
});

test("a quote typed over a word wraps it, typed again unwraps it", async (t) => {
  const { page } = await openStatePage(t, "say word now");
  await selectRange(page, 4, 8);
  await page.keyboard.type("“");
  assert.equal(await text(page), "say “word” now");
  assert.deepEqual(await selection(page), [5, 9]);
  await page.keyboard.type("“");
  assert.equal(await text(page), "say word now");
  // Over a bold word's whole text the quotes go outside the marks.
  await page.evaluate(() => window.__fmt.load("a **bold** b"));
  await selectRange(page, 4, 8);
  await page.keyboard.type('"');
  assert.equal(await text(page), 'a "**bold**" b');
});

test("Backspace between an empty pair of quotes removes both, but not a straight pair after a letter", async (t) => {
  const { page } = await openStatePage(t, "a  b");
  await placeCaret(page, 2);
  await page.keyboard.type("«»");
  await page.keyboard.press("ArrowLeft");
  await page.keyboard.press("Backspace");
  assert.equal(await text(page), "a  b");
  await page.evaluate(() => window.__fmt.load('x""'));
  await placeCaret(page, 2);
  await page.keyboard.press("Backspace");
  assert.equal(await text(page), 'x"');
});
