import { test } from "node:test";
import assert from "node:assert/strict";
import { openUiPage } from "./ui-page.mjs";

const highlighted = (page) => page.evaluate(() => document.querySelector(".popover .item.highlighted .title")?.textContent ?? null);

test("a toolbar menu opens inside the window, takes the keyboard through its items and closes on Escape", async (t) => {
  // Narrow enough that new and the copy formats move into the open menu.
  const { page, failures } = await openUiPage(t, { width: 480 });
  await page.waitForFunction(() => document.querySelector(".toolbar .button.new") === null);
  await page.click(".toolbar .button.open");
  const popover = await page.waitForSelector(".popover.placed");
  // The button's tooltip would stand over the menu's first items.
  assert.equal(await page.getAttribute(".toolbar .button.open", "title"), null);
  const box = await popover.boundingBox();
  assert.ok(box.x >= 4 && box.y >= 4 && box.x + box.width <= 480 - 4, `placed at ${JSON.stringify(box)}`);
  assert.equal(await highlighted(page), null);
  await page.keyboard.press("ArrowDown");
  assert.equal(await highlighted(page), "New");
  await page.keyboard.press("ArrowDown");
  assert.equal(await highlighted(page), "Open");
  // The copy formats follow, each one usable; End goes to the last of them.
  await page.keyboard.press("ArrowDown");
  assert.equal(await highlighted(page), "Markdown");
  const last = await page.evaluate(() => [...document.querySelectorAll(".popover .item .title")].at(-1)?.textContent ?? null);
  await page.keyboard.press("End");
  assert.equal(await highlighted(page), last);
  await page.keyboard.press("Home");
  assert.equal(await highlighted(page), "New");
  await page.keyboard.press("Escape");
  await page.waitForSelector(".popover", { state: "detached" });
  assert.deepEqual(failures, []);
});

test("a press outside a menu closes it; the highlight popover of folded inline buttons hangs under their menu", async (t) => {
  const { page } = await openUiPage(t, { width: 700 });
  await page.waitForSelector(".toolbar .button.inlines-menu");
  await page.click(".toolbar .button.inlines-menu");
  await page.waitForSelector(".popover.placed .item");
  await page.mouse.click(600, 400);
  await page.waitForSelector(".popover", { state: "detached" });

  await page.click(".toolbar .button.inlines-menu");
  await page.click(".popover .item:has-text('Highlight')");
  const popover = await page.waitForSelector(".highlight-popover.placed");
  const [menu, placed] = [await (await page.$(".toolbar .button.inlines-menu")).boundingBox(), await popover.boundingBox()];
  assert.ok(Math.abs(placed.y - (menu.y + menu.height + 4 - 4)) <= 1, `popover at ${placed.y}, menu bottom ${menu.y + menu.height}`);
  assert.ok(Math.abs(placed.x - (menu.x - 5)) <= 1);
  assert.equal(await page.$$eval(".highlight-popover .column", (list) => list.length), 2);
});
