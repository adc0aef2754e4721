// The toolbar and the find bar in the real program.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { englishLocale, probeProgram, startOnFile, startProgram, visibleWindows, waitFor, clickInWindow } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

// Gives the window the keyboard and the editor a click, and waits until the page has the focus.
async function focusWindow(program, title) {
  await waitFor("the window titled by its file", () => visibleWindows(title).length === 1);
  const [id] = visibleWindows(title);
  xdotool("windowfocus", "--sync", id);
  await waitFor("the page to have the focus", () => program.run("return document.hasFocus()"));
  return id;
}

// Clicks the middle of an element of the page, in window coordinates.
async function clickOn(program, id, selector) {
  const box = await program.run(
    "const r = document.querySelector(arguments[0]).getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];",
    selector,
  );
  await clickInWindow(program, id, box[0], box[1]);
}

test("a first start shows the toolbar with its drawn buttons above the text", async (t) => {
  const program = await startProgram({ program: probeProgram, env: englishLocale });
  t.after(() => program.stop());
  const row = await waitFor("the toolbar's buttons", async () => {
    const state = await program.run(`
      const row = document.querySelector(".toolbar .buttons");
      if (!row) return null;
      const box = row.getBoundingClientRect();
      const buttons = [...row.querySelectorAll(".section .button")].filter((b) => b.getBoundingClientRect().width > 0);
      const drawn = buttons.filter((b) => b.querySelector("svg.icon path")).length;
      const editor = document.querySelector(".cm-content").getBoundingClientRect();
      return { height: box.height, top: box.top, buttons: buttons.length, drawn, editorTop: editor.top, names: buttons.map((b) => b.dataset.name) };
    `);
    return state && state.buttons > 0 ? state : null;
  });
  assert.equal(row.top, 0);
  assert.equal(row.height, 48);
  assert.ok(row.buttons >= 10, `only ${row.buttons} buttons`);
  assert.equal(row.drawn, row.buttons, "every button draws its icon");
  assert.ok(row.editorTop >= 48, "the text starts below the toolbar");
  for (const name of ["outline", "open", "save", "bold", "format", "settings"]) assert.ok(row.names.includes(name), `no ${name} button`);
});

test("Ctrl+F opens the find bar, a typed word shows its count, Escape closes the bar", async (t) => {
  const program = await startOnFile(t, "find.md", "# Finding\n\nA wo**rd** here, a word there, and words.\n");
  await waitFor("the text in the editor", async () =>
    (await program.run("return document.querySelector('.cm-content').innerText")).includes("Finding"),
  );
  const id = await focusWindow(program, "find.md");
  await clickOn(program, id, ".cm-content");
  xdotool("key", "ctrl+f");
  await waitFor("the find field to have the focus", () =>
    program.run("return document.activeElement?.closest('.find .field.query') != null"),
  );
  xdotool("type", "--delay", "30", "word");
  // The whole word typed, its count shown and its matches marked (while typing, shorter queries
  // show counts of their own).
  const found = await waitFor("the match count of the typed word", () =>
    program.run(`
      const value = document.querySelector(".find .field.query input")?.value;
      const count = document.querySelector(".find .count")?.textContent.trim() ?? "";
      const marks = document.querySelectorAll(".cm-find-match").length;
      return value === "word" && /3/.test(count) && marks >= 3 ? { count, marks } : null;
    `),
  );
  // "wo**rd**" is found by its visible text, and so is the "word" inside "words".
  assert.match(found.count, /of 3|3 matches/);
  xdotool("key", "Escape");
  await waitFor("the find bar to close", () => program.run("return document.querySelector('.find') === null"));
  assert.equal(await program.run("return document.querySelectorAll('.cm-find-match').length"), 0);
  assert.ok(await program.run("return document.querySelector('.toolbar .buttons') !== null"), "the buttons are back");
});

test("the toolbar's bold button makes the selection bold and the saved file shows it", async (t) => {
  const program = await startOnFile(t, "bold.md", "Make this bold.\n");
  const path = join(program.home, "work", "bold.md");
  await waitFor("the text in the editor", async () =>
    (await program.run("return document.querySelector('.cm-content').innerText")).includes("Make"),
  );
  const id = await focusWindow(program, "bold.md");
  await clickOn(program, id, ".cm-content");
  xdotool("key", "ctrl+Home");
  xdotool("key", "shift+ctrl+Right");
  await waitFor("the first word selected", () => program.run("return String(getSelection()).trim() === 'Make'"));
  await clickOn(program, id, ".toolbar .button.bold");
  await waitFor(
    "the bold button on",
    () => program.run("return document.querySelector('.toolbar .button.bold').classList.contains('active')"),
    { timeout: 30000 },
  );
  xdotool("key", "ctrl+s");
  await waitFor("the saved file", () => readFileSync(path, "utf8").startsWith("**Make**"));
});

test("a press on an empty part of the toolbar leaves the caret in the text, and the next keys type there", async (t) => {
  const program = await startOnFile(t, "keep.md", "Keep typing\n");
  const path = join(program.home, "work", "keep.md");
  await waitFor("the text in the editor", async () =>
    (await program.run("return document.querySelector('.cm-content').innerText")).includes("Keep"),
  );
  const id = await focusWindow(program, "keep.md");
  await clickOn(program, id, ".cm-content");
  xdotool("key", "ctrl+End", "Up", "End");
  await waitFor("the caret at the line's end", () =>
    program.run("return document.querySelector('.cm-content').cmTile.root.view.state.selection.main.head === 11"),
  );
  // A point of the toolbar that no control covers.
  const point = await program.run(`
    const box = document.querySelector(".toolbar").getBoundingClientRect();
    const y = Math.round(box.top + box.height / 2);
    for (let x = Math.round(box.right) - 2; x > box.left; x -= 3) {
      const hit = document.elementFromPoint(x, y);
      if (hit && hit.closest(".toolbar") && !hit.closest("button, input, [role=button]")) return [x, y];
    }
    return null;`);
  assert.ok(point, "the toolbar has room without controls");
  await clickInWindow(program, id, point[0], point[1]);
  assert.equal(await program.run("return document.activeElement?.classList.contains('cm-content') === true"), true);
  xdotool("type", "--delay", "30", " on");
  xdotool("key", "ctrl+s");
  await waitFor("the saved file", () => readFileSync(path, "utf8") === "Keep typing on\n");
});
