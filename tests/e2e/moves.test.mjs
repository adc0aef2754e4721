// Moves and the column menu in the real program: Alt+ArrowDown on a heading moves its whole
// section below the next one, and a column's alignment chosen from its handle's menu; both saved
// with Ctrl+S and read back from the file by cmark-gfm.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { clickInWindow, editorOn, visibleWindows, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const cmark = (text) => execFileSync("cmark-gfm", ["-e", "table", "-t", "xml"], { input: text, encoding: "utf8" });
const fileText = (program, name) => readFileSync(join(program.home, "work", name), "utf8");
const view = "document.querySelector('.cm-content').cmTile.root.view";

// The headings and paragraphs cmark-gfm reads, in order, as "h2 Title" and "p text".
const outline = (text) =>
  [...cmark(text).matchAll(/<(heading) level="(\d)">([\s\S]*?)<\/heading>|<(paragraph)>([\s\S]*?)<\/paragraph>/g)].map((m) =>
    m[1] ? `h${m[2]} ${m[3].replace(/<[^>]+>/g, "").trim()}` : `p ${m[5].replace(/<[^>]+>/g, "").trim()}`,
  );

test("Alt+ArrowDown on a heading moves its whole section below the next one, and the file shows it", async (t) => {
  const text = "# Plan\n\n## First\n\nFirst text.\n\n### Detail\n\nDetail text.\n\n## Second\n\nSecond text.\n\n## Third\n";
  const program = await editorOn(t, "sections.md", text, "First text.");
  await program.run(`${view}.dispatch({ selection: { anchor: arguments[0] } })`, text.indexOf("First"));
  xdotool("key", "alt+Down");
  await waitFor("the section moved", async () => (await program.run(`return ${view}.state.doc.toString()`)) !== text);
  xdotool("key", "ctrl+s");
  await waitFor("the file saved", () => fileText(program, "sections.md") !== text);
  assert.deepEqual(outline(fileText(program, "sections.md")), [
    "h1 Plan",
    "h2 Second",
    "p Second text.",
    "h2 First",
    "p First text.",
    "h3 Detail",
    "p Detail text.",
    "h2 Third",
  ]);
  // The caret went along with the heading.
  const head = await program.run(`return ${view}.state.selection.main.head`);
  assert.equal(fileText(program, "sections.md").slice(head, head + 5), "First");
});

test("a column's alignment set from its handle's menu is written in the file", async (t) => {
  const text = "Intro\n\n| Name | Count |\n|---|---|\n| pears | 4 |\n| plums | 9 |\n";
  const program = await editorOn(t, "columns.md", text, "pears");
  const [id] = visibleWindows("columns.md");
  // Over the second column's header cell the column handle shows above it.
  const cell = await waitFor("the header row drawn", () =>
    program.run(
      `const cell = document.querySelector('.cm-table-row .cm-col-1');
       if (!cell) return null;
       const r = cell.getBoundingClientRect();
       return [Math.round(r.left + r.width / 2), Math.round(r.top + 3)];`,
    ),
  );
  xdotool("mousemove", "--window", String(id), String(cell[0]), String(cell[1]));
  const handle = await waitFor("the column handle", () =>
    program.run(
      `const handle = document.querySelector('.cm-dnd-column-handle.is-visible');
       if (!handle) return null;
       const r = handle.getBoundingClientRect();
       return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`,
    ),
  );
  await clickInWindow(program, id, handle[0], handle[1]);
  await waitFor("the column menu", () => program.run("return document.querySelector('.block-menu.placed') !== null"));
  const titles = await program.run("return [...document.querySelectorAll('.block-menu .item .title')].map((title) => title.textContent)");
  assert.ok(titles.includes("Align Center") && titles.includes("Insert Column Right"), titles.join(", "));
  const item = await program.run(
    `const item = [...document.querySelectorAll('.block-menu .item')].find((row) => row.querySelector('.title')?.textContent === "Align Center");
     const r = item.getBoundingClientRect();
     return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`,
  );
  await clickInWindow(program, id, item[0], item[1]);
  await waitFor("the block menu closed", () => program.run("return document.querySelector('.block-menu') === null"));
  await waitFor("the column aligned", async () => (await program.run(`return ${view}.state.doc.toString()`)).includes(":---:"));
  xdotool("key", "ctrl+s");
  await waitFor("the file saved", () => fileText(program, "columns.md") !== text);
  const aligns = [
    ...(/<table_header>([\s\S]*?)<\/table_header>/.exec(cmark(fileText(program, "columns.md")))?.[1] ?? "").matchAll(
      /<table_cell(?: align="(\w+)")?/g,
    ),
  ].map((m) => m[1] ?? "");
  assert.deepEqual(aligns, ["", "center"]);
});
