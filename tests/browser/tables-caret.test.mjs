// Drawn tables in Chromium with a real pointer and real keys: clicks land in cells, never on a
// pipe; edits across a table's edge keep the rows that cmark-gfm reads; the store's column
// alignment reaches cmark-gfm as `align`.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { openStatePage, placeCaret } from "./state-page.mjs";
import { openEditorPage } from "./editor-page.mjs";

const cmark = (text) => execFileSync("cmark-gfm", ["-e", "table", "-t", "xml"], { input: text, encoding: "utf8" });

/// Rows of the first table cmark-gfm reads: the cell count of each, and the column alignments.
function cmarkTable(text) {
  const xml = cmark(text);
  const table = /<table>([\s\S]*?)<\/table>/.exec(xml);
  if (!table) return null;
  const rows = [...table[1].matchAll(/<table_(?:header|row)>([\s\S]*?)<\/table_(?:header|row)>/g)].map(
    (m) => (m[1].match(/<table_cell/g) ?? []).length,
  );
  const aligns = [
    ...(/<table_header>([\s\S]*?)<\/table_header>/.exec(table[1])?.[1] ?? "").matchAll(/<table_cell(?: align="(\w+)")?/g),
  ].map((m) => m[1] ?? "");
  return { rows, aligns };
}

// The caret spans of every row of a table text: [start, end] of each cell.
function spansOf(text) {
  const spans = [];
  let offset = 0;
  for (const line of text.split("\n")) {
    if (!/^\|[ :-]+\|/.test(line) || /[a-z0-9]/i.test(line)) {
      for (const match of line.matchAll(/\|( *)([^|]*?)( ?)(?=\|)/g)) {
        const start = offset + match.index + 1 + match[1].length;
        const empty = match[2] === "";
        spans.push(empty ? [offset + match.index + 2, offset + match.index + 2] : [start, start + match[2].length + (match[3] ? 0 : 0)]);
      }
    }
    offset += line.length + 1;
  }
  return spans;
}

const doc =
  "Before the table.\n\n| Name | Amount | Note |\n| --- | --- | --- |\n| apples |  | fresh ones |\n| pears | 12 | x |\n\nAfter the table here.";

test("clicking anywhere along a row puts the caret in a cell, never on a pipe or its padding", async (t) => {
  const { page, failures } = await openStatePage(t, doc);
  const spans = spansOf(doc);
  const rows = await page.evaluate(() =>
    [...document.querySelectorAll(".cm-table-row")].map((line) => {
      const box = line.getBoundingClientRect();
      return { left: box.left, right: box.right, top: box.top, height: box.height };
    }),
  );
  assert.equal(rows.length, 3);
  const wrong = [];
  for (const row of rows) {
    for (let x = Math.floor(row.left) + 1; x < row.right - 1; x += 4) {
      await page.mouse.click(x, row.top + row.height / 2);
      const head = await page.evaluate(() => window.__fmt.view.state.selection.main.head);
      if (!spans.some(([start, end]) => head >= start && head <= end)) wrong.push([x, head, JSON.stringify(doc.slice(head - 2, head + 2))]);
    }
  }
  assert.deepEqual(wrong, []);
  assert.deepEqual(failures, []);
});

test("typing over a selection across a table's edge keeps every row cmark-gfm reads", async (t) => {
  const before = cmarkTable(doc);
  const cases = [
    // From inside the last row into the paragraph after the table.
    [doc.indexOf("12") + 1, doc.indexOf("table here")],
    // From the paragraph before into the header row.
    [doc.indexOf("the table."), doc.indexOf("Amount") + 3],
    // From the middle of one row into the middle of the next.
    [doc.indexOf("fresh") + 2, doc.indexOf("pears") + 2],
  ];
  for (const [from, to] of cases) {
    const { page } = await openStatePage(t, doc);
    await placeCaret(page, from);
    await page.evaluate(([anchor, head]) => window.__fmt.view.dispatch({ selection: { anchor, head } }), [from, to]);
    await page.keyboard.type("Q");
    const text = await page.evaluate(() => window.__fmt.text());
    const after = cmarkTable(text);
    assert.ok(after, `no table left in ${JSON.stringify(text)}`);
    assert.ok(
      after.rows.every((count) => count === before.rows[0]),
      `rows ${JSON.stringify(after.rows)} in ${JSON.stringify(text)}`,
    );
    assert.ok(text.includes("Q"), text);
  }
});

test("the store's column alignment shows in cmark-gfm's align attributes", async (t) => {
  const { page, failures } = await openEditorPage(t);
  const text = "| a | b | c |\n| --- | --- | --- |\n| 1 | 2 | 3 |\n";
  await page.evaluate((value) => window.__editor.store.load(value), text);
  await page.waitForSelector(".cm-table-row");
  for (const [cell, align] of [
    ["2", "right"],
    ["3", "center"],
    ["1", "left"],
  ]) {
    await page.evaluate(
      ([at, value]) => {
        const view = window.__editor.store.view();
        view.focus();
        view.dispatch({ selection: { anchor: view.state.doc.toString().lastIndexOf(at) } });
        window.__editor.store.setColumnAlign(value);
      },
      [cell, align],
    );
  }
  const written = await page.evaluate(() => window.__editor.store.view().state.doc.toString());
  assert.deepEqual(cmarkTable(written).aligns, ["left", "right", "center"]);
  assert.deepEqual(failures, []);
});

test("a table made by its shortcut and filled with Tab between cells holds the cells cmark-gfm reads", async (t) => {
  const { page, failures } = await openStatePage(t, "Fruit\tCount\n\nEnd.");
  await placeCaret(page, "Fruit\tCount".length);
  await page.keyboard.press("Control+0");
  await page.waitForFunction(() => window.__fmt.text().startsWith("| Fruit | Count |\n| --- | --- |"));
  for (const key of ["Tab", "apple", "Tab", "3", "Tab", "pear", "Tab", "5"]) {
    if (key === "Tab") await page.keyboard.press("Tab");
    else await page.keyboard.type(key);
  }
  const text = await page.evaluate(() => window.__fmt.text());
  const cells = [...cmark(text).matchAll(/<table_(?:header|row)>([\s\S]*?)<\/table_(?:header|row)>/g)].map((row) =>
    [...row[1].matchAll(/<table_cell[^>]*>([\s\S]*?)<\/table_cell>/g)].map((cell) => cell[1].replace(/<[^>]+>/g, "").trim()),
  );
  assert.deepEqual(cells, [
    ["Fruit", "Count"],
    ["apple", "3"],
    ["pear", "5"],
  ]);
  assert.deepEqual(failures, []);
});

test("a long table stays a grid while Find shows its matches in the cells", async (t) => {
  const { openUiPage } = await import("./ui-page.mjs");
  const { page } = await openUiPage(t, { width: 1200, height: 800 });
  const rows = Array.from({ length: 5000 }, (_, i) => `| words | ${i + 1} |`);
  await page.evaluate((text) => window.__ui.editor.load(text), ["| a | b |", "|---|---|", ...rows].join("\n") + "\n");
  await page.evaluate(() => window.__ui.window.openFind(false, false));
  await page.click(".find input");
  await page.keyboard.type("words");
  await page.waitForFunction(() => document.querySelectorAll(".cm-table-row .cm-find-match").length > 5);
  const drawn = await page.evaluate(() =>
    [...document.querySelectorAll(".cm-table-row:not(.cm-table-header)")].slice(0, 10).map((row) => {
      const box = row.getBoundingClientRect();
      const cells = [...row.children].filter((child) => child.classList.contains("cm-table-cell"));
      return {
        texts: cells.map((cell) => cell.textContent.replace(/[\u2060\u200b]/g, "")),
        isInside: cells.every((cell) => cell.getBoundingClientRect().right <= box.right + 1),
        lines: Math.round(cells[0].getBoundingClientRect().height / parseFloat(getComputedStyle(cells[0]).lineHeight)),
      };
    }),
  );
  assert.ok(drawn.length >= 5);
  for (const [i, row] of drawn.entries()) {
    assert.deepEqual(row, { texts: ["words", String(i + 1)], isInside: true, lines: 1 }, `row ${i + 1}`);
  }
});

test("Home and End beside hidden marks go to the row's first and last cell, Shift extending", async (t) => {
  const text =
    "# Title\n\nSome text.\n\n| **Name** | Amount | *Note* |\n| --- | --- | --- |\n| **apples** |  | **fresh** |\n| [pears](http://x.org/a) | 12 | ~~x~~ |\n\nAfter.";
  const { page, failures } = await openStatePage(t, text);
  // Each row's caret span: from after "| " to before " |", its marks included.
  const rows = ["| **Name", "| **apples", "| [pears"].map((start) => [text.indexOf(start) + 2, text.indexOf(" |\n", text.indexOf(start))]);
  // Carets right before a closing mark, right after an opening one, and inside link text and struck text.
  const carets = [
    [0, text.indexOf("Name**") + 4],
    [0, text.indexOf("Note*") + 4],
    [1, text.indexOf("apples**") + 6],
    [1, text.indexOf("fresh**") + 5],
    [1, text.indexOf("fresh")],
    [2, text.indexOf("pears]") + 5],
    [2, text.indexOf("x~~") + 1],
  ];
  const wrong = [];
  for (const [row, at] of carets) {
    for (const [key, expected] of [
      ["Home", { anchor: rows[row][0], head: rows[row][0] }],
      ["End", { anchor: rows[row][1], head: rows[row][1] }],
      ["Shift+Home", { anchor: at, head: rows[row][0] }],
      ["Shift+End", { anchor: at, head: rows[row][1] }],
    ]) {
      await placeCaret(page, at);
      await page.keyboard.press(key);
      const got = await page.evaluate(() => {
        const { anchor, head } = window.__fmt.view.state.selection.main;
        return { anchor, head };
      });
      if (got.anchor !== expected.anchor || got.head !== expected.head) wrong.push({ at, key, got, expected });
    }
  }
  assert.deepEqual(wrong, []);
  assert.deepEqual(failures, []);
});
