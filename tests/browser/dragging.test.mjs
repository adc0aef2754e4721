// Drag and drop in Chromium with a real pointer: a block dragged by its handle lands where
// Alt+ArrowDown takes it; Escape during a drag changes nothing; a border drag keeps the table's
// dash total; a column dragged to the front moves its cells in every row (read by cmark-gfm);
// a click on the column handle opens that column's menu.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { openStatePage, placeCaret } from "./state-page.mjs";

const text = (page) => page.evaluate(() => window.__fmt.text());

/// The cell texts of every row of the first table cmark-gfm reads.
const cmarkCells = (markdown) =>
  [
    ...execFileSync("cmark-gfm", ["-e", "table", "-t", "xml"], { input: markdown, encoding: "utf8" }).matchAll(
      /<table_(?:header|row)>([\s\S]*?)<\/table_(?:header|row)>/g,
    ),
  ].map((row) =>
    [...row[1].matchAll(/<table_cell[^>]*>([\s\S]*?)<\/table_cell>|<table_cell[^>]*\/>/g)].map((cell) =>
      (cell[1] ?? "").replace(/<[^>]+>/g, "").trim(),
    ),
  );

// The box of the line holding a position.
const lineBox = (page, pos) =>
  page.evaluate((at) => {
    const { view } = window.__fmt;
    const { node } = view.domAtPos(at);
    const line = (node.nodeType === 1 ? node : node.parentElement).closest(".cm-line");
    const r = line.getBoundingClientRect();
    return { left: r.left, top: r.top, bottom: r.bottom, height: r.height };
  }, pos);

// Hovers left of a line until its block handle shows; the handle's middle.
async function blockHandle(page, pos) {
  const box = await lineBox(page, pos);
  await page.mouse.move(box.left + 2, box.top + box.height / 2);
  await page.waitForFunction(() => document.querySelector(".cm-dnd-handle.is-visible:not(.cm-dnd-column-handle)"));
  return page.evaluate(() => {
    const r = document.querySelector(".cm-dnd-handle.is-visible:not(.cm-dnd-column-handle)").getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
}

// Moves the pointer in small steps, as a hand does.
async function glide(page, from, to, steps = 12) {
  for (let i = 1; i <= steps; i++) await page.mouse.move(from.x + ((to.x - from.x) * i) / steps, from.y + ((to.y - from.y) * i) / steps);
}

const paragraphs = "One line here\n\nTwo line here\n\nThree line here\n\nFour line here";

test("a block dragged one place down by its handle equals Alt+ArrowDown, and Escape during a drag restores", async (t) => {
  const { page, failures } = await openStatePage(t, paragraphs);
  await placeCaret(page, 2);
  await page.keyboard.press("Alt+ArrowDown");
  const expected = await text(page);
  assert.equal(expected, "Two line here\n\nOne line here\n\nThree line here\n\nFour line here");

  await page.evaluate((value) => window.__fmt.load(value), paragraphs);
  const handle = await blockHandle(page, 0);
  const two = await lineBox(page, paragraphs.indexOf("Two"));
  const three = await lineBox(page, paragraphs.indexOf("Three"));
  await page.mouse.down();
  // Past the middle of the second block, short of the third's.
  const target = { x: handle.x, y: handle.y + (two.bottom - handle.y) + (three.top - two.bottom) / 4 };
  await glide(page, handle, target);
  await page.waitForFunction(() => document.documentElement.classList.contains("is-dragging") && document.querySelector(".cm-dnd-preview"));
  await page.mouse.up();
  await page.waitForFunction(() => !document.documentElement.classList.contains("is-dragging"));
  assert.equal(await text(page), expected);
  assert.equal(await page.evaluate(() => document.querySelector(".cm-dnd-preview")), null);

  // Escape in the middle of a drag: nothing changes and the drag is over.
  await page.evaluate((value) => window.__fmt.load(value), paragraphs);
  const again = await blockHandle(page, 0);
  await page.mouse.down();
  await glide(page, again, { x: again.x, y: three.bottom });
  await page.waitForFunction(() => document.querySelectorAll(".cm-dnd-line, .cm-dnd-gap").length > 0);
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => !document.documentElement.classList.contains("is-dragging"));
  await page.mouse.up();
  assert.equal(await text(page), paragraphs);
  assert.equal(await page.evaluate(() => document.querySelectorAll(".cm-dnd-line, .cm-dnd-gap, .cm-dnd-preview").length), 0);
  assert.deepEqual(failures, []);
});

const dashes = (n) => "-".repeat(n);
const table = `Before\n\n| a | b | c |\n| ${dashes(20)} | ${dashes(20)} | ${dashes(20)} |\n| 1 | 2 | 3 |\n| 4 | 5 | 6 |\n\nAfter`;

// The edges of a column's cells in the first row.
const columnEdges = (page, column) =>
  page.evaluate((c) => {
    const boxes = [...document.querySelector(".cm-table-row").querySelectorAll(`.cm-col-${c}`)].map((e) => e.getBoundingClientRect());
    return {
      left: Math.min(...boxes.map((b) => b.left)),
      right: Math.max(...boxes.map((b) => b.right)),
      top: boxes[0].top,
      bottom: boxes[0].bottom,
    };
  }, column);

const delimiterCodes = (markdown) =>
  markdown
    .split("\n")
    .find((line) => /^\|[ :|-]+\|$/.test(line))
    .split("|")
    .slice(1, -1)
    .map((cell) => (cell.match(/-/g) ?? []).length);

test("dragging a table's inner border changes the two columns' dashes and keeps the total", async (t) => {
  const { page, failures } = await openStatePage(t, table);
  const first = await columnEdges(page, 0);
  const y = first.top + (first.bottom - first.top) / 2;
  await page.mouse.move(first.right - 10, y);
  await page.mouse.move(first.right, y);
  await page.waitForFunction(() => document.querySelector(".cm-table-resize"));
  await page.mouse.down();
  await page.waitForFunction(() => document.documentElement.classList.contains("is-resizing"));
  await glide(page, { x: first.right, y }, { x: first.right + 80, y });
  await page.mouse.up();
  await page.waitForFunction(() => !document.documentElement.classList.contains("is-resizing"));
  const codes = delimiterCodes(await text(page));
  assert.equal(codes[0] + codes[1], 40, `the pair keeps its total: ${codes}`);
  assert.ok(codes[0] > 20, `the left column grew: ${codes}`);
  assert.equal(codes[2], 20);
  assert.deepEqual(failures, []);
});

test("a column dragged by its handle to the front moves its cells in every row; a click opens its menu", async (t) => {
  const { page, failures } = await openStatePage(t, table);
  const last = await columnEdges(page, 2);
  const front = await columnEdges(page, 0);
  const at = { x: (last.left + last.right) / 2, y: last.top + 4 };
  await page.mouse.move(at.x, at.y);
  await page.waitForFunction(() => document.querySelector(".cm-dnd-column-handle.is-visible"));
  const handle = await page.evaluate(() => {
    const r = document.querySelector(".cm-dnd-column-handle").getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });

  // A click without moving opens the column's menu.
  await page.evaluate(() => {
    window.__menus = [];
    window.__fmt.view.dom.addEventListener("tablemenu", (e) => window.__menus.push(e.detail));
  });
  await page.mouse.move(handle.x, handle.y);
  await page.mouse.down();
  await page.mouse.up();
  await page.waitForFunction(() => window.__menus.length === 1);
  const menu = await page.evaluate(() => window.__menus[0]);
  assert.equal(menu.kind, "column");
  assert.equal(menu.column, 2);
  assert.equal(menu.columns, 3);

  await page.mouse.move(at.x, at.y);
  await page.waitForFunction(() => document.querySelector(".cm-dnd-column-handle.is-visible"));
  await page.mouse.move(handle.x, handle.y);
  await page.mouse.down();
  await glide(page, handle, { x: front.left - 10, y: handle.y });
  await page.waitForFunction(() => document.querySelector(".cm-dnd-preview--frame"));
  await page.mouse.up();
  await page.waitForFunction(() => !document.documentElement.classList.contains("is-dragging"));
  assert.deepEqual(cmarkCells(await text(page)), [
    ["c", "a", "b"],
    ["3", "1", "2"],
    ["6", "4", "5"],
  ]);
  assert.deepEqual(failures, []);
});

test("a click on a table row's handle opens that row's menu; on a paragraph's handle nothing happens", async (t) => {
  const { page, failures } = await openStatePage(t, table);
  await page.evaluate(() => {
    window.__menus = [];
    window.__fmt.view.dom.addEventListener("tablemenu", (e) => window.__menus.push(e.detail));
  });
  const paragraph = await blockHandle(page, 0);
  await page.mouse.move(paragraph.x, paragraph.y);
  await page.mouse.down();
  await page.mouse.up();
  const row = await blockHandle(page, table.indexOf("| 4 |"));
  await page.mouse.move(row.x, row.y);
  await page.mouse.down();
  await page.mouse.up();
  await page.waitForFunction(() => window.__menus.length > 0);
  const menus = await page.evaluate(() => window.__menus);
  assert.equal(menus.length, 1, "only the row's handle opened a menu");
  assert.equal(menus[0].kind, "row");
  assert.equal(menus[0].row, 2);
  assert.equal(await text(page), table);
  assert.deepEqual(failures, []);
});
