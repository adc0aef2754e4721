// Bracketed text in the formatted view: a link hides its brackets, a bracketed text with neither a
// destination nor a definition is plain text and shows them, as CommonMark reads it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openStatePage as openPage, placeCaret } from "./state-page.mjs";

const shown = (page) => page.evaluate(() => window.__fmt.view.contentDOM.innerText);

test("brackets without a link show, a link's and a defined reference's do not", async (t) => {
  const doc = [
    "### fn(a, [options])",
    "",
    "See [options].",
    "",
    "A [real](https://x.test) link, a [Defined] one, [x][nope] and [y][defined].",
    "",
    "Call [fn(a[, cb])](#fn) now.",
    "",
    "[defined]: https://d.test",
  ].join("\n");
  const { page, failures } = await openPage(t, doc);
  const expected = ["fn(a, [options])", "See [options].", "A real link, a Defined one, [x][nope] and y.", "Call fn(a[, cb]) now."];
  await page
    .waitForFunction((lines) => lines.every((line) => window.__fmt.view.contentDOM.innerText.includes(line)), expected, { timeout: 5000 })
    .catch(() => {});
  const text = await shown(page);
  for (const line of expected) assert.ok(text.includes(line), `${JSON.stringify(line)} is not shown in ${JSON.stringify(text)}`);
  // Only real links look like links.
  const linked = await page.evaluate(() => [...window.__fmt.view.contentDOM.querySelectorAll(".cm-link")].map((link) => link.textContent));
  assert.equal(linked.join(""), "realDefinedyfn(a[, cb])");
  assert.deepEqual(failures, []);
});

test("the caret steps over shown brackets one character at a time, and Delete takes a bracket", async (t) => {
  const { page } = await openPage(t, "See [options] now.");
  await placeCaret(page, 3);
  const stops = [];
  for (let i = 0; i < 11; i++) {
    await page.keyboard.press("ArrowRight");
    stops.push(await page.evaluate(() => window.__fmt.view.state.selection.main.head));
  }
  assert.deepEqual(stops, [4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14]);
  await placeCaret(page, 4);
  await page.keyboard.press("Delete");
  assert.equal(await page.evaluate(() => window.__fmt.text()), "See options] now.");
});
