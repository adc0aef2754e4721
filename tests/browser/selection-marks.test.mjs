// Selected blank lines and line breaks in Chromium with real keys, in the formatted and the
// Markdown view: the marks appear where the selection runs and go with it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openStatePage, placeCaret } from "./state-page.mjs";

const openPage = (t, text, view) => openStatePage(t, text, { view });

// Per drawn line: its text and the selection marks on it, e.g. "Intro|break" or "|empty,mark".
const drawnMarks = (page) =>
  page.evaluate(() =>
    [...window.__fmt.view.contentDOM.querySelectorAll(".cm-line")].map((line) => {
      const marks = [];
      if (line.classList.contains("cm-selected-empty")) marks.push("empty");
      if (line.classList.contains("cm-selected-blank")) marks.push("blank");
      for (const widget of line.querySelectorAll(".cm-selected-empty-mark, .cm-selected-break"))
        marks.push(widget.classList.contains("cm-selected-break") ? "break" : "mark");
      const text = [...line.childNodes]
        .filter((node) => !(node instanceof HTMLElement && node.matches(".cm-selected-empty-mark, .cm-selected-break")))
        .map((node) => node.textContent)
        .join("");
      return `${text}|${marks.join(",")}`;
    }),
  );

test("Ctrl+A in the formatted view marks the empty paragraph and the break before it", async (t) => {
  const { page, failures } = await openPage(t, "Intro\n\n\n\nOutro", "text");
  await placeCaret(page, 0);
  await page.keyboard.press("Control+A");
  // The separating blank lines are hidden, so only the empty paragraph's line shows between the texts.
  assert.deepEqual(await drawnMarks(page), ["Intro|break", "|empty,mark", "Outro|"]);
  await page.keyboard.press("ArrowRight");
  assert.deepEqual(await drawnMarks(page), ["Intro|", "|", "Outro|"]);
  assert.deepEqual(failures, []);
});

test("Shift+ArrowDown over the break before a blank code line marks it inside the selection", async (t) => {
  const doc = "Before\n\n```\nalpha\n\nbeta\n```";
  const { page, failures } = await openPage(t, doc, "text");
  await placeCaret(page, doc.indexOf("alpha") + "alpha".length);
  await page.keyboard.press("Shift+ArrowDown");
  const head = await page.evaluate(() => window.__fmt.view.state.selection.main.head);
  assert.equal(head, doc.indexOf("alpha") + "alpha\n".length);
  const lines = await drawnMarks(page);
  assert.deepEqual(
    lines.filter((line) => !line.endsWith("|")),
    ["alpha|break", "|empty,mark"],
  );
  // The mark stands before the selection's end, so the native selection takes it in.
  const isSelected = await page.evaluate(() => window.getSelection().containsNode(document.querySelector(".cm-selected-empty-mark"), true));
  assert.equal(isSelected, true);
  assert.deepEqual(failures, []);
});

test("Shift+ArrowDown in the Markdown view marks the blank line and both breaks", async (t) => {
  const { page, failures } = await openPage(t, "One\n\nTwo\n\nThree", "markdown");
  await placeCaret(page, 0);
  await page.keyboard.press("Shift+ArrowDown");
  await page.keyboard.press("Shift+ArrowDown");
  assert.deepEqual(await drawnMarks(page), ["One|break", "|blank,break", "Two|", "|", "Three|"]);
  await page.keyboard.press("Shift+ArrowUp");
  await page.keyboard.press("Shift+ArrowUp");
  assert.deepEqual(await drawnMarks(page), ["One|", "|", "Two|", "|", "Three|"]);
  assert.deepEqual(failures, []);
});

test("Ctrl+A in the Markdown view marks a blank code line as an empty line", async (t) => {
  const { page, failures } = await openPage(t, "```\nalpha\n\nbeta\n```", "markdown");
  await placeCaret(page, 0);
  await page.keyboard.press("Control+A");
  assert.deepEqual(await drawnMarks(page), ["```|break", "alpha|break", "|empty,mark,break", "beta|break", "```|"]);
  assert.deepEqual(failures, []);
});
