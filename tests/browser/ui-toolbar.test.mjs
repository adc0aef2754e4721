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

test("a screenshot's active record presses or releases the group menu buttons, and letting go gives them back", async (t) => {
  const { page } = await openUiPage(t, { width: 1400 });
  await page.evaluate(() => window.__ui.editor.load("### Third\n\ntext\n"));
  await page.setViewportSize({ width: 720, height: 500 });
  await page.waitForSelector(".button.headings-menu.active");
  await page.waitForSelector(".button.inlines-menu");
  const record = { headingsMenu: false, structuresMenu: true, inlinesMenu: true, insertsMenu: true, viewsMenu: true };
  const pressed = () =>
    Object.fromEntries(
      ["headings", "structures", "inlines", "inserts", "views"].flatMap((group) => {
        const button = document.querySelector(`.toolbar .button.${group}-menu`);
        return button ? [[`${group}Menu`, button.classList.contains("active")]] : [];
      }),
    );
  await page.evaluate((active) => (window.__ui.window.shotBarActive = active), record);
  await page.waitForFunction(() => !document.querySelector(".button.headings-menu").classList.contains("active"), null, {
    timeout: 30000,
  });
  const shown = await page.evaluate(pressed);
  assert.ok("inlinesMenu" in shown, JSON.stringify(shown));
  for (const [name, isOn] of Object.entries(shown)) assert.equal(isOn, record[name], name);
  // Without the record the heading menu is on again for the folded level at the caret.
  await page.evaluate(() => (window.__ui.window.shotBarActive = null));
  await page.waitForSelector(".button.headings-menu.active", { timeout: 30000 });
  assert.equal((await page.evaluate(pressed)).inlinesMenu, false);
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

// Each group's capsule marks: the names of its first and last shown buttons, its glyph offsets,
// and the capsule's box against the group's.
function readCapsules() {
  const row = document.querySelector(".toolbar .buttons");
  return Object.fromEntries(
    [...row.querySelectorAll(".section .group")].map((group) => {
      const name = (selector) => group.querySelector(`.button[${selector}]`)?.dataset.name ?? null;
      const box = group.getBoundingClientRect();
      const capsule = getComputedStyle(group, "::before");
      return [
        group.dataset.group,
        {
          start: name("data-capsule-start"),
          end: name("data-capsule-end"),
          marks: group.querySelectorAll("[data-capsule-start], [data-capsule-end]").length,
          startX: group.style.getPropertyValue("--start-x"),
          capsule: capsule.content === "none" ? null : { left: parseFloat(capsule.left), width: parseFloat(capsule.width), box: box.width },
        },
      ];
    }),
  );
}

test("the capsule marks hug each group's first and last shown button, following folds and glyph offsets", async (t) => {
  const { page, failures } = await openUiPage(t, { width: 1400 });
  await page.evaluate(() => document.documentElement.setAttribute("data-buttons", "soft"));
  const wide = await page.evaluate(readCapsules);
  assert.deepEqual(
    [wide.headings.start, wide.headings.end, wide.headings.marks],
    ["heading1", "heading6", 2],
    "six heading buttons: the first and the last",
  );
  assert.deepEqual([wide.files.start, wide.files.end], ["new", "saveCopy"]);
  for (const [name, group] of Object.entries(wide)) {
    assert.ok(group.capsule, `${name} has a capsule`);
    assert.ok(Math.abs(group.capsule.width - (group.capsule.box - 2)) < 1, `${name}'s capsule spans the group`);
  }
  // A glyph nudged sideways moves its capsule's edge with it.
  await page.evaluate(() => document.querySelector(".toolbar .button.outline .glyph").style.setProperty("--x", "2px"));
  // Folded headings end in their menu button, not in a hidden heading.
  await page.setViewportSize({ width: 900, height: 500 });
  await page.waitForSelector(".toolbar .button.headings-menu");
  const folded = await page.waitForFunction(() => {
    const group = document.querySelector('.toolbar [data-group="headings"]');
    return group.querySelector(".button[data-capsule-end]")?.dataset.name === "headings-menu";
  });
  assert.ok(folded);
  const narrow = await page.evaluate(readCapsules);
  assert.equal(narrow["sidebars-left"].startX, "2px");
  assert.ok(Math.abs(narrow["sidebars-left"].capsule.left - 3) < 0.5, "the capsule starts 2 px further in");
  // Only soft and contrast draw capsules.
  for (const look of ["color", "colorful", "accent", "accentful", "minimal"]) {
    await page.evaluate((value) => document.documentElement.setAttribute("data-buttons", value), look);
    const capsules = await page.evaluate(readCapsules);
    assert.equal(capsules.headings.capsule, null, `no capsule with ${look}`);
  }
  assert.deepEqual(failures, []);
});

test("each button look draws the on button's plate and the glyphs in its group's tone or the accent", async (t) => {
  const { page } = await openUiPage(t, { width: 1400 });
  // The end colours, not a moment of the hover fade.
  await page.addStyleTag({ content: "*, *::before { transition: none !important; }" });
  await page.evaluate(() => {
    document.documentElement.style.setProperty("--color--accent", "rgb(1, 2, 3)");
    window.__ui.editor.load("### Third\n\ntext\n");
  });
  await page.waitForSelector(".toolbar .button.heading3.active");
  // The colours as the page resolves them: the on plate and glyph, an off glyph, and the
  // expected texts resolved inside the same group.
  const read = (look) =>
    page.evaluate((value) => {
      document.documentElement.setAttribute("data-buttons", value);
      const group = document.querySelector('.toolbar [data-group="headings"]');
      const resolve = (css) => {
        const probe = document.createElement("i");
        probe.style.color = css;
        group.append(probe);
        const colour = getComputedStyle(probe).color;
        probe.remove();
        return colour;
      };
      const on = group.querySelector(".button.heading3");
      const off = group.querySelector(".button.heading1");
      return {
        plate: getComputedStyle(on.querySelector(".plate")).backgroundColor,
        glyph: getComputedStyle(on).color,
        off: getComputedStyle(off).color,
        offPlate: getComputedStyle(off.querySelector(".plate")).backgroundColor,
        tone: resolve("var(--tone)"),
        toneSoft: resolve("color-mix(in srgb, var(--tone) 16%, transparent)"),
        accent: resolve("rgb(1, 2, 3)"),
        accentSoft: resolve("color-mix(in srgb, rgb(1, 2, 3) 16%, transparent)"),
      };
    }, look);
  const cases = [
    ["soft", (c) => [c.plate === "rgb(255, 255, 255)", c.glyph === c.tone]],
    ["contrast", (c) => [c.plate === c.tone, c.glyph === "rgb(255, 255, 255)"]],
    ["color", (c) => [c.plate === c.tone, c.glyph === "rgb(255, 255, 255)", c.off !== c.tone]],
    ["colorful", (c) => [c.plate === c.toneSoft, c.off === c.tone]],
    ["accent", (c) => [c.plate === c.accent, c.glyph === "rgb(255, 255, 255)"]],
    ["accentful", (c) => [c.plate === c.accentSoft, c.off === c.accent]],
    ["minimal", (c) => [c.plate === "rgba(0, 0, 0, 0)", c.off !== c.tone && c.off !== c.accent]],
  ];
  for (const [look, expect] of cases) {
    const colours = await read(look);
    assert.deepEqual(
      expect(colours).map(Boolean),
      expect(colours).map(() => true),
      `${look}: ${JSON.stringify(colours)}`,
    );
    assert.equal(colours.offPlate, "rgba(0, 0, 0, 0)", `${look}: an off button has no plate`);
  }
});
