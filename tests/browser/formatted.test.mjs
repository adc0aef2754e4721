// The formatted view in Chromium with real keys: no markup shows, the caret never stops inside
// hidden markup, blank lines stay as typed, and the Markdown written back parses as intended.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { openStatePage as openPage, placeCaret } from "./state-page.mjs";
import { drawnMarkers, expectedMarkers, listsText } from "../fixtures/lists.mjs";

const docText = (page) => page.evaluate(() => window.__fmt.text());
const head = (page) => page.evaluate(() => window.__fmt.view.state.selection.main.head);
const shown = (page) => page.evaluate(() => window.__fmt.view.contentDOM.innerText);
/// The cmark-gfm XML of a Markdown text.
const cmark = (text) =>
  execFileSync("cmark-gfm", ["-e", "table", "-e", "strikethrough", "-e", "tasklist", "-t", "xml"], { input: text, encoding: "utf8" });

const everyMark =
  'Some **bold** and *it* and ~~gone~~ and <u>under</u> and `code` and [link](https://x.test "t") and [red]{color:red} and \\* and <!-- note --> end';

test("no markup is visible in the formatted view", async (t) => {
  const doc = [
    "---",
    "title: T",
    "---",
    "",
    "# Heading #",
    "",
    everyMark,
    "",
    "> quoted",
    ">",
    "> more",
    "",
    "- one",
    "- [ ] task",
    "- [x] done",
    "",
    "1. first",
    "2. second",
    "",
    "<!-- hidden\ncomment -->",
    "",
    "```js",
    "let a;",
    "```",
    "",
    "***",
  ].join("\n");
  const { page, failures } = await openPage(t, doc);
  const markups = ["**", "~~", "<u>", "</u>", "`", "](", "{color", "<!--", "title:", "# ", "> ", "- ", "[ ]", "[x]", "***"];
  // The parser may finish the lower blocks after the first drawing; wait for it, then look.
  await page
    .waitForFunction((all) => !all.some((markup) => window.__fmt.view.contentDOM.innerText.includes(markup)), markups, { timeout: 5000 })
    .catch(() => {});
  const text = await shown(page);
  for (const markup of markups) {
    assert.ok(!text.includes(markup), `${JSON.stringify(markup)} is visible in ${JSON.stringify(text)}`);
  }
  assert.match(text, /Some bold and it and gone and under and code and link and red and \* and {2}end/);
  const boxes = await page.evaluate(
    () => [...document.querySelectorAll(".cm-task-checkbox")].filter((b) => !b.closest(".cm-list-indent")).length,
  );
  assert.equal(boxes, 2);
  assert.deepEqual(failures, []);
});

test("an ArrowRight sweep over every inline mark never stops inside an atomic range", async (t) => {
  const { page } = await openPage(t, everyMark + "\n\nNext.");
  await placeCaret(page, 0);
  const stops = [];
  for (let i = 0; i < everyMark.length + 5; i++) {
    await page.keyboard.press("ArrowRight");
    stops.push(await head(page));
  }
  const inside = await page.evaluate((positions) => {
    const { view } = window.__fmt;
    const sets = view.state.facet(window.__fmt.view.constructor.atomicRanges).map((get) => get(view));
    return positions.filter((pos) =>
      sets.some((set) => {
        let hit = false;
        set.between(pos, pos, (from, to) => {
          if (from < pos && pos < to) hit = true;
        });
        return hit;
      }),
    );
  }, stops);
  assert.deepEqual(inside, []);
  // Every press moves on, over the line's end straight to the next paragraph.
  const total = everyMark.length + "\n\nNext.".length;
  const moving = stops.filter((pos, i) => pos < total || stops[i - 1] !== total);
  assert.ok(
    moving.every((pos, i) => i === 0 || pos > moving[i - 1]),
    `stops ${stops}`,
  );
  assert.ok(stops.includes(everyMark.length + 2));
});

test("Backspace after a bold word deletes its last letter, not a star", async (t) => {
  const { page } = await openPage(t, "A **bold** word");
  await placeCaret(page, "A **bold**".length);
  await page.keyboard.press("Backspace");
  assert.equal(await docText(page), "A **bol** word");
  assert.match(cmark(await docText(page)), /<strong>\s*<text[^>]*>bol<\/text>\s*<\/strong>/);
});

test("blank runs of 1, 3 and 5 lines show 0, 1 and 2 empty paragraphs", async (t) => {
  const { page } = await openPage(t, "A\n\nB\n\n\n\nC\n\n\n\n\n\nD");
  await placeCaret(page, 0);
  const empties = await page.evaluate(() =>
    [...document.querySelectorAll(".cm-line")]
      .map((line) => (line.classList.contains("cm-empty-paragraph") ? "_" : line.textContent))
      .join(""),
  );
  assert.equal(empties, "AB_C__D");
});

test("Enter, moving away and saving keeps the blank lines as typed", async (t) => {
  const { page } = await openPage(t, "One.\n\nTwo.");
  await placeCaret(page, 4);
  // Enter opens a new paragraph: one empty paragraph between the two, with the caret in it.
  await page.keyboard.press("Enter");
  assert.equal(await head(page), 6);
  await page.keyboard.press("ArrowUp");
  const saved = await docText(page);
  assert.equal(saved, "One.\n\n\n\nTwo.");
  assert.equal(await page.locator(".cm-empty-paragraph").count(), 1);
  const xml = cmark(saved);
  assert.equal((xml.match(/<paragraph>/g) ?? []).length, 2);
});

test("bullets cycle by depth and the nesting survives in the Markdown", async (t) => {
  const doc = "- one\n  - two\n    - three\n      - four";
  const { page } = await openPage(t, doc);
  const levels = await page.evaluate(() =>
    [...document.querySelectorAll(".cm-bullet")].filter((b) => !b.closest(".cm-list-indent")).map((b) => b.className),
  );
  assert.deepEqual(levels, ["cm-bullet cm-bullet--1", "cm-bullet cm-bullet--2", "cm-bullet cm-bullet--3", "cm-bullet cm-bullet--1"]);
  assert.equal((cmark(await docText(page)).match(/<list type="bullet"/g) ?? []).length, 4);
});

test("mixed nested lists draw the markers cmark-gfm reads, each line's text at its hang", async (t) => {
  const { page } = await openPage(t, listsText);
  const { lines, faults } = await page.evaluate(`(${drawnMarkers})()`);
  assert.deepEqual(faults, []);
  assert.deepEqual(lines, expectedMarkers(listsText));
});

test("clicking a task box checks it and the Markdown says so", async (t) => {
  const { page } = await openPage(t, "- [ ] task\n- [ ] other");
  await page.locator(".cm-task-checkbox").first().click();
  const saved = await docText(page);
  assert.equal(saved, "- [x] task\n- [ ] other");
  assert.match(cmark(saved), /<tasklist completed="true">\s*<paragraph>\s*<text[^>]*>task</);
});

test("ArrowLeft at a list item's text start goes to the end of the previous item's text", async (t) => {
  const { page } = await openPage(t, "- first\n\n\n- second");
  await placeCaret(page, "- first\n\n\n- ".length);
  await page.keyboard.press("ArrowLeft");
  assert.equal(await head(page), "- first".length);
  await page.keyboard.press("ArrowRight");
  assert.equal(await head(page), "- first\n\n\n- ".length);
});

test("Shift+ArrowLeft at a list item's text start selects the hidden marker, then reaches the previous item's text", async (t) => {
  const { page } = await openPage(t, "- first\n- second");
  const start = "- first\n- ".length;
  await placeCaret(page, start);
  const selection = () =>
    page.evaluate(() => {
      const { anchor, head } = window.__fmt.view.state.selection.main;
      return [anchor, head];
    });
  await page.keyboard.press("Shift+ArrowLeft");
  assert.deepEqual(await selection(), [start, "- first\n".length]);
  await page.keyboard.press("Shift+ArrowLeft");
  assert.deepEqual(await selection(), [start, "- first".length]);
});

test("a click below the text puts the caret at the end of the last paragraph, or on the last empty paragraph", async (t) => {
  for (const [doc, expected] of [
    ["One.\n\nTwo.\n\n", "One.\n\nTwo.".length],
    ["One.\n\nTwo.\n\n\n", "One.\n\nTwo.\n\n".length],
  ]) {
    const { page } = await openPage(t, doc);
    await page.mouse.click(400, 600);
    assert.equal(await head(page), expected, JSON.stringify(doc));
  }
});

test("after a font change the hanging indents are measured in the new font", async (t) => {
  const { page } = await openPage(t, "1. one\n2. two");
  const hang = () => page.evaluate(() => document.querySelector(".cm-hanging").style.getPropertyValue("--hang"));
  const before = await hang();
  await page.addStyleTag({ content: ".cm-content { font-family: monospace; letter-spacing: 2px; }" });
  await page.evaluate(() => window.__fmt.refresh());
  assert.notEqual(await hang(), before);
});

test("arrows and deletions at a line's edge step over the marks there and go on", async (t) => {
  const cases = [
    // [text, caret, key, caret after or null, text after]
    ["first\n\n**bold** text", 9, "ArrowLeft", 5, null],
    ["text **bold**\n\nnext", 11, "ArrowRight", 15, null],
    ["text **bold**\n\nnext", 11, "Delete", null, "text **bold**next"],
    ["first\n\n## **bold** x", 12, "Backspace", null, /\*\*bold\*\* x$/],
  ];
  for (const [doc, caret, key, expectedHead, expectedText] of cases) {
    const { page } = await openPage(t, doc);
    await placeCaret(page, caret);
    await page.keyboard.press(key);
    const what = `${key} at ${caret} in ${JSON.stringify(doc)}`;
    if (expectedHead !== null) assert.equal(await head(page), expectedHead, what);
    if (typeof expectedText === "string") assert.equal(await docText(page), expectedText, what);
    else if (expectedText) assert.match(await docText(page), expectedText, what);
  }
});
