import { test } from "node:test";
import assert from "node:assert/strict";
import { openUiPage } from "./ui-page.mjs";

const fixture = [
  "# Words and **wo**rds",
  "",
  "A wo**rd**s run, *words* in italics, and [words](https://words.example/words).",
  "",
  "- [ ] words in a task ![words](words.png)",
  "",
  "| words | other |",
  "|---|---|",
  "| a | swords |",
  "",
].join("\n");

const countText = (page) => page.$eval(".find .count", (e) => e.textContent.trim());

test("the find bar counts matches in the visible text and replaces them all keeping the marks around", async (t) => {
  const { page, failures } = await openUiPage(t);
  await page.evaluate((text) => window.__ui.editor.load(text), fixture);
  await page.evaluate(() => window.__ui.window.openFind());
  await page.waitForSelector(".find .field.query input");
  await page.waitForFunction(() => document.activeElement?.closest(".field.query") !== null);
  await page.keyboard.type("words");
  // Heading (2), the bold-middle word, italics, the link text, the task, the cell and "swords":
  // the picture's alt text and the link's target are not searched.
  await page.waitForFunction(
    () => /of 8/.test(document.querySelector(".find .count").textContent) && document.querySelector(".cm-find-current"),
  );
  assert.match(await countText(page), /8/);
  assert.equal(await page.$$eval(".cm-find-match", (list) => list.length >= 7), true);

  // Whole words leave out "swords".
  await page.click(".find-options");
  await page.click(".popover .item:nth-child(2)");
  await page.waitForFunction(() => /7/.test(document.querySelector(".find .count").textContent));

  await page.click(".find .check button");
  const replace = await page.waitForSelector(".find .field.replace input");
  await replace.fill("terms");
  await page.click(".text-button.replace-all");
  const text = await page.evaluate(() => window.__ui.editor.getText());
  assert.equal(
    text,
    [
      "# terms and **terms**",
      "",
      "A terms run, *terms* in italics, and [terms](https://words.example/words).",
      "",
      "- [ ] terms in a task ![words](words.png)",
      "",
      "| terms | other |",
      "|---|---|",
      "| a | swords |",
      "",
    ].join("\n"),
  );
  await page.waitForFunction(() => /No matches/.test(document.querySelector(".find .count").textContent));
  assert.deepEqual(failures, []);
});

test("Enter steps to the next match, Escape closes the bar and gives the text the focus", async (t) => {
  const { page } = await openUiPage(t);
  await page.evaluate(() => window.__ui.editor.load("one two one\n\none three\n"));
  await page.evaluate(() => window.__ui.window.openFind());
  await page.waitForFunction(() => document.activeElement?.closest(".field.query") !== null);
  await page.keyboard.type("one");
  // The typed word's own search done: its three matches marked, one of them current.
  await page.waitForFunction(
    () => document.querySelectorAll(".cm-find-match").length === 3 && document.querySelector(".cm-find-current") !== null,
  );
  const current = () => page.$eval(".find .count", (e) => e.textContent);
  const before = await current();
  await page.keyboard.press("Enter");
  await page.waitForFunction((b) => document.querySelector(".find .count").textContent !== b, before);
  assert.match(await current(), /of 3/);
  await page.keyboard.press("Escape");
  await page.waitForSelector(".find", { state: "detached" });
  await page.waitForSelector(".toolbar .buttons");
  assert.equal(await page.evaluate(() => document.activeElement?.classList.contains("cm-content")), true);
  assert.equal(await page.$$eval(".cm-find-match", (list) => list.length), 0);
});

test("typing maps the shown matches at once; replace without a current match only selects the next one", async (t) => {
  const { page } = await openUiPage(t);
  await page.evaluate(() => window.__ui.editor.load("cat one\n\ncat two\n\ncat three\n"));
  await page.evaluate(() => window.__ui.window.openFind());
  await page.waitForFunction(() => document.activeElement?.closest(".field.query") !== null);
  await page.keyboard.type("cat");
  await page.waitForFunction(() => document.querySelectorAll(".cm-find-match").length === 3);
  const matchTexts = () => page.$$eval(".cm-find-match", (list) => list.map((m) => m.textContent));
  // An edit moves the shown matches with the text at once, dropping the one it touches; the
  // search that follows finds it again.
  const marked = await page.evaluate(() => {
    const view = window.__ui.editor.view();
    view.dispatch({ changes: { from: 0, insert: "A " }, selection: { anchor: 0 } });
    return [...document.querySelectorAll(".cm-find-match")].map((m) => m.textContent);
  });
  assert.deepEqual(marked, ["cat", "cat"]);
  await page.waitForFunction(() => document.querySelectorAll(".cm-find-match").length === 3);
  assert.deepEqual(await matchTexts(), ["cat", "cat", "cat"]);
  // With the caret and no match selected, replace selects the next match and changes nothing.
  await page.evaluate(() => {
    const view = window.__ui.editor.view();
    view.dispatch({ selection: { anchor: view.state.doc.line(3).from } });
    window.__ui.editor.controllers.find.replace("dog");
  });
  const state = await page.evaluate(() => {
    const view = window.__ui.editor.view();
    const { from, to } = view.state.selection.main;
    return { text: view.state.doc.toString(), selected: view.state.sliceDoc(from, to), line: view.state.doc.lineAt(from).number };
  });
  assert.equal(state.text, "A cat one\n\ncat two\n\ncat three\n");
  assert.deepEqual([state.selected, state.line], ["cat", 3]);
  // Now it replaces the current match and moves on to the next.
  await page.evaluate(() => window.__ui.editor.controllers.find.replace("dog"));
  const after = await page.evaluate(() => {
    const view = window.__ui.editor.view();
    const { from } = view.state.selection.main;
    return { text: view.state.doc.toString(), line: view.state.doc.lineAt(from).number };
  });
  assert.equal(after.text, "A cat one\n\ndog two\n\ncat three\n");
  assert.equal(after.line, 5);
});
