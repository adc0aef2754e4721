import { test } from "node:test";
import assert from "node:assert/strict";
import { openUiPage } from "./ui-page.mjs";

const order = ["headings", "inlines", "files", "views", "inserts", "structures"];

// What the row shows: plain buttons per group, its menus, and whether anything leaves the row
// or runs into its neighbour.
function readRow() {
  const row = document.querySelector(".toolbar .buttons");
  const box = row.getBoundingClientRect();
  const plain = (group) => row.querySelectorAll(`.section [data-group="${group}"] .button:not([aria-haspopup])`).length;
  const menu = (group) => row.querySelector(`.section .button.${group}-menu`) !== null;
  const sections = [...row.querySelectorAll(".section")].map((s) => s.getBoundingClientRect());
  const buttons = [...row.querySelectorAll(".section .button")].map((b) => b.getBoundingClientRect());
  const outside = buttons.filter((b) => b.left < box.left - 0.5 || b.right > box.right + 0.5).length;
  const overlaps = sections.slice(1).filter((s, i) => s.left < sections[i].right - 0.5).length;
  return {
    fold: Number(row.dataset.fold),
    shown: {
      headings: plain("headings"),
      structures: plain("structures"),
      inlines: plain("inlines"),
      inserts: plain("inserts"),
      files: row.querySelector(".button.new") ? 1 : 0,
      views: plain("views"),
    },
    menus: { headings: menu("headings"), structures: menu("structures"), inlines: menu("inlines"), inserts: menu("inserts") },
    outside,
    overlaps,
  };
}

test("narrowing the window from 1400 px to 360 px folds the groups in order and nothing overflows", async (t) => {
  const { page, failures } = await openUiPage(t, { width: 1400 });
  const full = await page.evaluate(readRow);
  assert.equal(full.fold, 0);
  assert.ok(full.shown.views > 0, "the view buttons take part");
  const counts = full.shown;
  let last = full;
  for (let width = 1400; width >= 360; width -= 10) {
    await page.setViewportSize({ width, height: 500 });
    // The fit follows the resize within a frame or two.
    await page.waitForFunction((w) => document.querySelector(".toolbar .buttons").clientWidth === w, width);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const now = await page.evaluate(readRow);
    assert.equal(now.outside, 0, `a button leaves the row at ${width} px`);
    assert.equal(now.overlaps, 0, `sections run into each other at ${width} px`);
    assert.ok(now.fold >= last.fold, `narrowing unfolded at ${width} px`);
    // A later group folds only once every earlier group is folded away.
    for (const [i, group] of order.entries()) {
      if (now.shown[group] === counts[group]) continue;
      for (const earlier of order.slice(0, i)) assert.equal(now.shown[earlier], 0, `${group} folds before ${earlier} at ${width} px`);
    }
    // Never a menu holding a single button.
    for (const group of ["headings", "inlines", "inserts", "structures"]) {
      assert.notEqual(counts[group] - now.shown[group], 1, `${group} has one folded button at ${width} px`);
    }
    last = now;
  }
  assert.ok(last.fold > 15, "the narrowest row folds nearly everything");
  assert.equal(last.menus.inserts, false, "inserts merge into the inline menu at the end");
  assert.deepEqual(failures, []);
});

test("widening by 3 px after a fold keeps it; 4 px more than the room of the fold unfolds", async (t) => {
  const { page } = await openUiPage(t, { width: 1400 });
  const foldAt = async (width) => {
    await page.setViewportSize({ width, height: 500 });
    await page.waitForFunction((w) => document.querySelector(".toolbar .buttons").clientWidth === w, width);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    return page.evaluate(() => Number(document.querySelector(".toolbar .buttons").dataset.fold));
  };
  // Find the widest width that folds: coarsely, then pixel by pixel.
  let width = 1400;
  while ((await foldAt(width)) === 0) width -= 20;
  // Each try comes from the wide row, as the fold remembers where it was made.
  for (let w = width + 19; w > width; w--) {
    await foldAt(1400);
    if ((await foldAt(w)) !== 0) {
      width = w;
      break;
    }
  }
  const folded = await foldAt(width);
  assert.ok(folded > 0);
  assert.equal(await foldAt(width + 3), folded);
  // Unfolding asks the width the row needs plus 4 px; back to that width and beyond it unfolds.
  let wider = width + 4;
  while ((await foldAt(wider)) !== 0 && wider < width + 12) wider++;
  assert.equal(await foldAt(wider), 0);
  assert.ok(wider >= width + 4);
});

test("a heading level folded and active shows its icon on the heading menu, which is on", async (t) => {
  const { page } = await openUiPage(t, { width: 1400 });
  // The caret stands in the heading, which the editor's formats tell the toolbar.
  await page.evaluate(() => window.__ui.editor.load("### Third\n\ntext\n"));
  await page.setViewportSize({ width: 720, height: 500 });
  const menu = await page.waitForSelector(".button.headings-menu");
  assert.equal(await menu.evaluate((b) => b.classList.contains("active")), true);
  assert.equal(await menu.evaluate((b) => b.querySelector("svg").dataset.icon), "heading-3");
});

test("the highlight menu names the catalogue's colours beside their swatches", async (t) => {
  const { page } = await openUiPage(t, { width: 1400, height: 700 });
  await page.click(".toolbar .button.highlight");
  await page.waitForSelector(".highlight-popover .choice");
  const choices = await page.evaluate(() =>
    [...document.querySelectorAll(".highlight-popover .column.background .choice")].map((choice) => [
      choice.textContent.trim(),
      getComputedStyle(choice.querySelector(".swatch")).backgroundColor,
    ]),
  );
  assert.deepEqual(choices.slice(0, 4), [
    ["None", "rgba(0, 0, 0, 0)"],
    ["Primary", "rgb(29, 29, 31)"],
    ["Secondary", "rgb(225, 225, 226)"],
    ["Blue", "rgb(47, 123, 255)"],
  ]);
  assert.deepEqual(
    choices.slice(4).map(([name]) => name),
    ["Purple", "Pink", "Red", "Orange", "Yellow", "Green", "Grey"],
  );
  const rings = await page.evaluate(() =>
    [...document.querySelectorAll(".highlight-popover .column.color .choice .swatch.ring")].map((s) => getComputedStyle(s).borderTopColor),
  );
  assert.equal(rings[5], "rgb(215, 0, 21)");
});

test("the note button's context menu offers the reset of the note window's size", async (t) => {
  const { page } = await openUiPage(t, { width: 1400 });
  await page.evaluate(() => {
    window.__reset = 0;
    window.__ui.window.resetNoteWindow = async () => void window.__reset++;
  });
  await page.click(".toolbar .button.note", { button: "right" });
  const item = await page.waitForSelector(".context-menu-styled .item");
  // A plain tab may place its window, so the item resets the whole note window.
  assert.equal((await item.textContent()).trim(), "Reset Note Window");
  await item.click();
  await page.waitForFunction(() => window.__reset === 1 && !document.querySelector(".context-menu-styled"));
});

test("the outline button acts on the pointer's press, before the release", async (t) => {
  const { page } = await openUiPage(t, { width: 1400 });
  const before = await page.evaluate(() => window.__ui.window.isOutlineShown);
  const box = await (await page.$(".toolbar .button.outline")).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.waitForFunction((was) => window.__ui.window.isOutlineShown !== was, before);
  await page.mouse.up();
  assert.equal(await page.evaluate(() => window.__ui.window.isOutlineShown), !before, "the release does not toggle it back");
});
