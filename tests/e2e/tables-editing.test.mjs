// Tables in the real program, made and filled with real keys and saved: cmark-gfm reads back
// the cells typed, and a table in a quote stays in it when a row is added.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { startOnFile, visibleWindows, waitFor, clickInWindow } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const cmark = (text) => execFileSync("cmark-gfm", ["-e", "table", "-t", "xml"], { input: text, encoding: "utf8" });

/// The cell texts of every table cmark-gfm reads, row by row.
const cmarkCells = (text) =>
  [...cmark(text).matchAll(/<table_(?:header|row)>([\s\S]*?)<\/table_(?:header|row)>/g)].map((row) =>
    [...row[1].matchAll(/<table_cell[^>]*>([\s\S]*?)<\/table_cell>|<table_cell[^>]*\/>/g)].map((cell) =>
      (cell[1] ?? "").replace(/<[^>]+>/g, "").trim(),
    ),
  );

const rowCount = async (program) => (await docText(program)).split("\n").filter((line) => line.includes("|")).length;
const docText = (program) => program.run("return document.querySelector('.cm-content').cmTile.root.view.state.doc.toString()");
const caretCell = (program) =>
  program.run(`const view = document.querySelector('.cm-content').cmTile.root.view;
    const { head } = view.state.selection.main;
    const line = view.state.doc.lineAt(head);
    return [line.number, line.text.slice(0, head - line.from).split('|').length - 2];`);

async function focusEditor(program, title) {
  const [id] = visibleWindows(title);
  xdotool("windowfocus", "--sync", id);
  await clickInWindow(program, id, 500, 300);
}

// Presses keys until the page shows it took them; a key pressed under a loaded display can be lost.
async function pressUntil(what, keys, condition, program) {
  for (let attempt = 1; ; attempt++) {
    xdotool("key", ...keys);
    try {
      return await waitFor(what, condition, { timeout: 4000 });
    } catch (error) {
      if (attempt === 4) throw new Error(`${error.message} in ${JSON.stringify(program ? await docText(program) : "")}`);
    }
  }
}

// Types a cell's text key by key, each waited for, until the document holds it.
async function typeCell(program, text) {
  for (let i = 1; i <= text.length; i++) {
    const sofar = text.slice(0, i);
    await pressUntil(`"${sofar}" typed`, [text[i - 1]], async () => (await docText(program)).includes(`| ${sofar} |`), program);
  }
}

async function openEditor(t, name, text) {
  const program = await startOnFile(t, name, text);
  await waitFor("the text in the editor", async () => (await docText(program)) === text);
  await waitFor("the window", () => visibleWindows(name).length === 1);
  await focusEditor(program, name);
  await waitFor("the editor focused", () => program.run("return document.activeElement?.classList.contains('cm-content') === true"));
  return program;
}

test("a table made by its shortcut and filled with Tab between cells saves the cells cmark-gfm reads", async (t) => {
  const program = await openEditor(t, "fruit.md", "Fruit\tCount\n\nEnd.\n");
  const path = join(program.home, "work", "fruit.md");
  await program.run(
    "const view = document.querySelector('.cm-content').cmTile.root.view; view.dispatch({ selection: { anchor: view.state.doc.line(1).to } });",
  );
  await pressUntil(
    "the table made",
    ["ctrl+0"],
    async () => (await docText(program)).startsWith("| Fruit | Count |\n| --- | --- |"),
    program,
  );
  await waitFor("the drawn table", () => program.run("return document.querySelectorAll('.cm-table-row').length === 1"));
  // Tab after the last cell adds a row and moves into its first cell.
  await pressUntil("a new row", ["Tab"], async () => (await rowCount(program)) === 3, program);
  await typeCell(program, "apple");
  await pressUntil("the next cell", ["Tab"], async () => (await caretCell(program)).join() === "3,1");
  await typeCell(program, "3");
  await pressUntil("another row", ["Tab"], async () => (await rowCount(program)) === 4);
  await typeCell(program, "pear");
  await pressUntil("the next cell", ["Tab"], async () => (await caretCell(program)).join() === "4,1");
  await typeCell(program, "5");
  xdotool("key", "ctrl+s");
  await waitFor("the file on disk", () => readFileSync(path, "utf8").includes("| pear | 5 |"));
  assert.deepEqual(cmarkCells(readFileSync(path, "utf8")), [
    ["Fruit", "Count"],
    ["apple", "3"],
    ["pear", "5"],
  ]);
});

test("a table inside a quote stays inside it after a row is added", async (t) => {
  const text = "> Quoted:\n>\n> | a | b |\n> | --- | --- |\n> | 1 | 2 |\n\nAfter.\n";
  const program = await openEditor(t, "quoted.md", text);
  const path = join(program.home, "work", "quoted.md");
  await waitFor("the drawn table", () => program.run("return document.querySelectorAll('.cm-table-row').length === 2"));
  await program.run(`const view = document.querySelector('.cm-content').cmTile.root.view;
    view.dispatch({ selection: { anchor: view.state.doc.toString().indexOf('2 |') } });`);
  // Tab in the last cell of the last row adds a row below.
  await pressUntil("a new row", ["Tab"], async () => (await docText(program)).includes("> | 1 | 2 |\n> |  |  |"), program);
  xdotool("key", "ctrl+s");
  await waitFor("the file on disk", () => readFileSync(path, "utf8").includes("> |  |  |"));
  const saved = readFileSync(path, "utf8");
  assert.equal(saved, "> Quoted:\n>\n> | a | b |\n> | --- | --- |\n> | 1 | 2 |\n> |  |  |\n\nAfter.\n");
  // The quote holds the table, with its new row, and nothing leaves the quote.
  const xml = cmark(saved);
  assert.match(
    xml,
    /<block_quote>\s*<paragraph>[\s\S]*<\/paragraph>\s*<table>(?:(?!<\/table>)[\s\S])*(?:<table_row>(?:(?!<\/table>)[\s\S])*){2}<\/table>\s*<\/block_quote>/,
  );
});

test("at the edge of a cell whose text begins or ends in hidden marks the browser's caret stands in the cell's text", async (t) => {
  const text = "Intro\n\n| **Bold** | [link](http://x.test) |\n| --- | --- |\n| `code` | *it* |\n\nEnd.\n";
  const program = await openEditor(t, "marked.md", text);
  await waitFor("the drawn table", () => program.run("return document.querySelectorAll('.cm-table-row').length === 2"));
  // The editor's caret, and the text node and offset of the browser's.
  const carets = () =>
    program.run(`const view = document.querySelector('.cm-content').cmTile.root.view;
      const s = document.getSelection();
      const node = s.anchorNode;
      return [view.state.selection.main.head, node?.nodeType === 3 ? node.nodeValue : null, s.anchorOffset];`);
  const expect = (what, head, node, offset) =>
    waitFor(what, async () => (await carets()).join() === [head, node, offset].join(), { timeout: 60000 });
  await program.run(`const view = document.querySelector('.cm-content').cmTile.root.view;
    view.dispatch({ selection: { anchor: ${text.indexOf("**Bold")} } });`);
  await expect("the caret at the first cell's start", text.indexOf("**Bold"), "Bold", 0);
  // Tab goes to the end of each next cell's text: after the hidden closing marks, drawn at the text's end.
  await pressUntil("the second cell", ["Tab"], async () => (await caretCell(program)).join() === "3,1", program);
  await expect("the caret at the link's end", text.indexOf("x.test)") + 7, "link", 4);
  await pressUntil("the next row", ["Tab"], async () => (await caretCell(program)).join() === "5,0", program);
  await expect("the caret at the code's end", text.indexOf("` |") + 1, "code", 4);
  await pressUntil("the last cell", ["Tab"], async () => (await caretCell(program)).join() === "5,1", program);
  const end = text.indexOf("it*") + 3;
  await expect("the caret at the italic's end", end, "it", 2);
  // The editor's caret stayed after the marks: what is typed goes there, not into the italic.
  await pressUntil("a letter typed", ["q"], async () => (await docText(program)).includes("| *it*q |"), program);
});

test("End and Home beside hidden marks in a row go to the row's last and first cell", async (t) => {
  const text = "# Title\n\nIntro\n\n| **Bold** | [link](http://x.test) |\n| --- | --- |\n| `code` | *it* |\n\nEnd.\n";
  const program = await openEditor(t, "rows.md", text);
  await waitFor("the drawn table", () => program.run("return document.querySelectorAll('.cm-table-row').length === 2"));
  const head = () => program.run("return document.querySelector('.cm-content').cmTile.root.view.state.selection.main.head");
  // The caret right before the hidden closing marks of the first cell.
  const start = text.indexOf("Bold**") + 4;
  await program.run(`document.querySelector('.cm-content').cmTile.root.view.dispatch({ selection: { anchor: ${start} } });`);
  await waitFor("the caret placed", async () => (await head()) === start);
  const rowEnd = text.indexOf(") |") + 1;
  await pressUntil("the row's end", ["End"], async () => (await head()) === rowEnd, program);
  await pressUntil("the row's start", ["Home"], async () => (await head()) === text.indexOf("**Bold"), program);
  await pressUntil("a letter typed", ["q"], async () => (await docText(program)).includes("| q**Bold** |"), program);
});
