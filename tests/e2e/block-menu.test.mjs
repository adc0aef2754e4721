// The block menu and the running row editor in the real program: the running header edited in
// place and through its menu in the page view, and a table row's menu adding a row; each saved.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startOnFile, visibleWindows, waitFor, clickInWindow } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const cmark = (text) => execFileSync("cmark-gfm", ["-e", "table", "-t", "xml"], { input: text, encoding: "utf8" });
const fileText = (program, name) => readFileSync(join(program.home, "work", name), "utf8");
const view = "document.querySelector('.cm-content').cmTile.root.view";
const docText = (program) => program.run(`return ${view}.state.doc.toString()`);

/// The cell texts of every table cmark-gfm reads, row by row.
const cmarkCells = (text) =>
  [...cmark(text).matchAll(/<table_(?:header|row)>([\s\S]*?)<\/table_(?:header|row)>/g)].map((row) =>
    [...row[1].matchAll(/<table_cell[^>]*>([\s\S]*?)<\/table_cell>|<table_cell[^>]*\/>/g)].map((cell) =>
      (cell[1] ?? "").replace(/<[^>]+>/g, "").trim(),
    ),
  );

// The middle of an element of the page, in window coordinates.
const middleOf = (program, selector) =>
  waitFor(`${selector} shown`, () =>
    program.run(
      `const element = document.querySelector(arguments[0]);
       if (!element) return null;
       const r = element.getBoundingClientRect();
       return r.width > 0 ? [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)] : null;`,
      selector,
    ),
  );

// A click at a point, waited for until the page has had the given event of it. A press on a
// running row opens the editor over it before the release, so such a click is no "click" event.
async function clickAt(program, id, [x, y], { button = 1, event = "mousedown" } = {}) {
  const seen = await program.run(
    `const name = arguments[0];
     window.__seen ??= {};
     if (!window.__seen[name]) { window.__seen[name] = { count: 0 }; addEventListener(name, () => window.__seen[name].count++, true); }
     return window.__seen[name].count;`,
    event,
  );
  xdotool("mousemove", "--window", String(id), String(x), String(y), "click", String(button));
  await waitFor(
    `the ${event} to reach the page`,
    async () => (await program.run("return window.__seen[arguments[0]].count", event)) > seen,
  );
}

const rightClick = (program, id, at) => clickAt(program, id, at, { button: 3, event: "contextmenu" });

// Chooses a block menu item by its title.
async function choose(program, id, title) {
  await waitFor("the block menu placed", () => program.run("return document.querySelector('.block-menu.placed') !== null"));
  const at = await program.run(
    `const item = [...document.querySelectorAll('.block-menu .item')].find((row) => row.querySelector('.title')?.textContent === arguments[0]);
     const r = item.getBoundingClientRect();
     return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`,
    title,
  );
  await clickInWindow(program, id, at[0], at[1]);
  await waitFor("the block menu closed", () => program.run("return document.querySelector('.block-menu') === null"));
}

// With LUMISORIA_SHOTS set, the screen and the page are photographed there once the page has drawn.
async function shot(program, name) {
  const folder = process.env.LUMISORIA_SHOTS;
  if (!folder) return;
  await program.run("return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))");
  await waitFor("the menu faded in", () =>
    program.run("return [...document.querySelectorAll('.popover')].every((p) => getComputedStyle(p).opacity === '1')"),
  );
  writeFileSync(join(folder, `page-${name}`), Buffer.from(await program.client.takeScreenshot(), "base64"));
  execFileSync("import", ["-window", "root", join(folder, name)]);
}

async function openOn(t, name, text) {
  const program = await startOnFile(t, name, text);
  await waitFor("the text in the editor", async () => (await docText(program)) === text);
  const [id] = await waitFor("the window", () => (visibleWindows(name).length === 1 ? visibleWindows(name) : null));
  xdotool("windowfocus", "--sync", id);
  await waitFor("the page to have the focus", () => program.run("return document.hasFocus()"));
  await program.run(`${view}.focus()`);
  return { program, id };
}

const settingsLine = (header) => `<!-- lumisoria v1\npage:{ header:{ content:"${header}" } }\n-->\n\n`;
const header = (text) => /header:\{ content:"((?:[^"\\]|\\.)*)"/.exec(text)?.[1] ?? null;

// Waits for the document's header row to read as given, showing the settings line when it does not.
const headerWritten = (program, what, row) =>
  waitFor(what, async () => header(await docText(program)) === row).catch(async (error) => {
    throw new Error(`${error.message}; the text starts ${JSON.stringify((await docText(program)).slice(0, 120))}`);
  });

test("the running header is edited in place and through its menu in the page view, and saved", async (t) => {
  const body = "# Notes\n\nThe first paragraph of the notes.\n";
  const { program, id } = await openOn(t, "running.md", settingsLine("| {{title}} |\\n|---|") + body);
  xdotool("key", "ctrl+equal");
  await waitFor("the pages shown", () =>
    program.run("return document.querySelector('.editor.page') !== null && document.querySelector('.pages-waiting') === null"),
  );
  const row = await middleOf(program, ".cm-running.header .cell");

  // A click opens the editor over the row, its field focused at the end; Enter writes the row.
  await clickAt(program, id, row);
  await waitFor("the running editor focused", () =>
    program.run("return document.activeElement?.matches('.cm-running-layer .running-editor.header input') === true"),
  );
  await shot(program, "running-editor.png");
  xdotool("type", "--delay", "30", " Draft");
  await waitFor("the typing in the field", () =>
    program.run("return document.querySelector('.running-editor input').value === '{{title}} Draft'"),
  );
  xdotool("key", "Return");
  await headerWritten(program, "the settings line written", "| {{title}} Draft |\\n| --- |");
  await waitFor("the editor gone and the text focused", () =>
    program.run("return document.querySelector('.running-editor') === null && document.activeElement?.classList.contains('cm-content')"),
  );

  // A right click on the drawn row opens its menu; the page number goes to the end of its cell.
  await rightClick(program, id, await middleOf(program, ".cm-running.header .cell"));
  await waitFor("the running menu", () => program.run("return document.querySelector('.block-menu.placed') !== null"));
  await shot(program, "running-menu.png");
  const titles = await program.run("return [...document.querySelectorAll('.block-menu .item .title')].map((title) => title.textContent)");
  assert.deepEqual(titles.slice(0, 3), ["Page Number", "Page Count", "Modification Date"]);
  await choose(program, id, "Page Number");
  await headerWritten(program, "the placeholder inserted", "| {{title}} Draft{{page.number}} |\\n| --- |");

  // In the open editor the menu's placeholder goes in at the caret.
  await clickAt(program, id, await middleOf(program, ".cm-running.header .cell"));
  await waitFor("the running editor", () => program.run("return document.activeElement?.matches('.running-editor input') === true"));
  // A right click may move the caret to the pointer: the caret is placed once the menu is open.
  await rightClick(program, id, await middleOf(program, ".running-editor input"));
  await program.run("document.querySelector('.running-editor input').setSelectionRange(9, 9);");
  await choose(program, id, "Page Count");
  await waitFor("the count at the caret", () =>
    program.run("return document.querySelector('.running-editor input').value === '{{title}}{{page.count}} Draft{{page.number}}'"),
  ).catch(async (error) => {
    throw new Error(
      `${error.message}: ${await program.run("return document.querySelector('.running-editor input')?.value ?? 'no field'")}`,
    );
  });
  xdotool("key", "Return");
  const written = "| {{title}}{{page.count}} Draft{{page.number}} |\\n| --- |";
  await headerWritten(program, "the row written", written);
  xdotool("key", "ctrl+s");
  await waitFor("the file saved", () => header(fileText(program, "running.md")) === written);
  assert.ok(fileText(program, "running.md").endsWith(body));
});

test("a right click on a table row opens the table menu, whose row below adds a row that is saved", async (t) => {
  const text = "Intro\n\n| Name | Count |\n|---|---|\n| pears | 4 |\n| plums | 9 |\n";
  const { program, id } = await openOn(t, "table.md", text);
  const cell = await waitFor("the first body row drawn", () =>
    program.run(
      `const line = [...document.querySelectorAll('.cm-table-row')].find((row) => row.textContent.includes('pears'));
       if (!line) return null;
       const r = line.getBoundingClientRect();
       return [Math.round(r.left + 20), Math.round(r.top + r.height / 2)];`,
    ),
  );
  await rightClick(program, id, cell);
  await waitFor("the table menu", () => program.run("return document.querySelector('.block-menu.placed') !== null"));
  await shot(program, "table-menu.png");
  const titles = await program.run("return [...document.querySelectorAll('.block-menu .item .title')].map((title) => title.textContent)");
  assert.deepEqual(titles.slice(0, 3), ["Insert Row Above", "Insert Row Below", "Make Header Row"]);
  // The menu takes the keys: Down twice reaches the row below, Enter chooses it, and the text
  // under the menu sees none of them.
  const highlighted = () => program.run("return document.querySelector('.block-menu .item.highlighted .title')?.textContent ?? null");
  const caret = await program.run(`return ${view}.state.selection.main.head`);
  xdotool("key", "Down");
  await waitFor("the first item highlighted", async () => (await highlighted()) === "Insert Row Above");
  xdotool("key", "Down");
  await waitFor("the row below highlighted", async () => (await highlighted()) === "Insert Row Below");
  assert.equal(await program.run(`return ${view}.state.selection.main.head`), caret);
  xdotool("key", "Return");
  await waitFor("the block menu closed", () => program.run("return document.querySelector('.block-menu') === null"));
  await waitFor("the row added", async () => (await docText(program)).split("\n").filter((line) => line.startsWith("|")).length === 5);
  assert.equal(await program.run("return document.activeElement?.classList.contains('cm-content') === true"), true);
  await waitFor("the edit drawn", () => program.run("return document.querySelectorAll('.cm-table-row').length === 4"));
  xdotool("key", "ctrl+s");
  await waitFor("the file saved", () => fileText(program, "table.md") !== text);
  assert.deepEqual(cmarkCells(fileText(program, "table.md")), [
    ["Name", "Count"],
    ["pears", "4"],
    ["", ""],
    ["plums", "9"],
  ]);
});
