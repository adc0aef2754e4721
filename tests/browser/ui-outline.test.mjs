import { test } from "node:test";
import assert from "node:assert/strict";
import { fileURLToPath } from "node:url";
import { bundleEntry } from "./editor-page.mjs";
import { openUiPage } from "./ui-page.mjs";

const root = fileURLToPath(new URL("../../", import.meta.url));

// The body with the outline and the editor, the document store providing the editor's host.
const entryCode = `
import { mount } from "svelte";
import OutlineBody from "${root}tests/browser/OutlineBody.svelte";
import Toolbar from "${root}web/ui/toolbar/Toolbar.svelte";
import { editorStore } from "${root}web/editor/editor.svelte";
import { editorHost, provideEditorHost } from "${root}web/editor/host.svelte";
import { windowStore } from "${root}web/window/window.svelte";
import { documentStore } from "${root}web/files/document.svelte";
import { settingsStore } from "${root}web/settings/settings.svelte";
const documents = documentStore.use();
provideEditorHost({ document: () => documents });
window.__ui = { editor: editorStore.use(), window: windowStore.use(), host: editorHost, documents, settings: settingsStore.use() };
mount(Toolbar, { target: document.getElementById("top") });
mount(OutlineBody, { target: document.getElementById("app") });
`;

const text = ["# One", "", "Text one.", "", "# Two", "", "Text two.", "", "# Three", "", "Text three."].join("\n");

async function openOutline(t) {
  const opened = await openUiPage(t, { bundle: bundleEntry(entryCode, "outline") });
  const { page } = opened;
  await page.evaluate((markdown) => window.__ui.editor.load(markdown), text);
  await page
    .waitForFunction(() => document.querySelectorAll(".sidebar.outline .row").length === 3)
    .catch(async (e) => {
      throw e;
    });
  return opened;
}

const boxOf = (page, selector) => page.$eval(selector, (e) => e.getBoundingClientRect().toJSON());
const rowBox = (page, title) =>
  page.evaluate((wanted) => {
    const row = [...document.querySelectorAll(".sidebar.outline .row")].find((each) => each.textContent.trim() === wanted);
    return row.getBoundingClientRect().toJSON();
  }, title);

test("a press on an outline row that moves 3 px selects it; 4 px starts a drag", async (t) => {
  const { page, failures } = await openOutline(t);
  const two = await rowBox(page, "Two");
  const x = two.left + 40;
  const y = two.top + two.height / 2;

  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + 3, y, { steps: 3 });
  assert.equal(await page.$(".tree.dragging"), null);
  await page.mouse.up();
  await page.waitForFunction(() => document.querySelector(".sidebar.outline .row.active")?.textContent.trim() === "Two");
  assert.equal(await page.evaluate(() => window.__ui.editor.getText()), text, "a selection moves nothing");

  const three = await rowBox(page, "Three");
  await page.mouse.move(three.left + 40, three.top + three.height / 2);
  await page.mouse.down();
  await page.mouse.move(three.left + 40, three.top + three.height / 2 - 4, { steps: 4 });
  await page.waitForSelector(".tree.dragging");
  await page.mouse.up();
  await page.waitForFunction(() => document.querySelector(".tree.dragging") === null);
  assert.deepEqual(failures, []);
});

test("a sidebar's edge dragged past its limits stops at 160 and 560 px", async (t) => {
  const { page, failures } = await openOutline(t);
  const handle = await boxOf(page, ".sidebar.outline .handle");
  const y = handle.top + 200;
  await page.mouse.move(handle.left + handle.width / 2, y);
  await page.mouse.down();
  await page.mouse.move(40, y, { steps: 8 });
  await page.waitForFunction(() => window.__ui.window.outlineWidth === 160);
  await page.mouse.move(900, y, { steps: 12 });
  await page.waitForFunction(() => window.__ui.window.outlineWidth === 560);
  await page.mouse.move(400, y, { steps: 4 });
  await page.waitForFunction(() => window.__ui.window.outlineWidth === 402);
  await page.mouse.up();
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains("is-resizing")), false);
  await page.waitForFunction(() => Math.round(document.querySelector(".sidebar.outline").getBoundingClientRect().width) === 402);
  assert.deepEqual(failures, []);
});

const nested = ["# One", "", "# Two", "", "## Two a", "", "# Three", "", "Text three."].join("\n");
const shownTitles = (page) => page.$$eval(".sidebar.outline .row .title", (list) => list.map((each) => each.textContent));

test("the tree's keys move, fold and unfold; a drop onto a folded node opens it", async (t) => {
  const { page, failures } = await openOutline(t);
  await page.evaluate((markdown) => window.__ui.editor.load(markdown), nested);
  await page.waitForFunction(() => document.querySelectorAll(".sidebar.outline .row").length === 4);

  const one = await rowBox(page, "One");
  await page.mouse.click(one.left + 40, one.top + one.height / 2);
  await page.waitForFunction(() => document.activeElement?.classList.contains("tree"));
  await page.keyboard.press("ArrowDown");
  await page.waitForFunction(() => document.querySelector(".sidebar.outline .row.active")?.textContent.trim() === "Two");
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowLeft");
  await page.waitForFunction(() => document.querySelectorAll(".sidebar.outline .row").length === 3);
  await page.keyboard.press("ArrowLeft");
  assert.deepEqual(await shownTitles(page), ["One", "Two", "Three"]);

  // Three dropped onto the folded Two becomes its first sub-section, and Two opens.
  const two = await rowBox(page, "Two");
  const three = await rowBox(page, "Three");
  await page.mouse.move(three.left + 40, three.top + three.height / 2);
  await page.mouse.down();
  await page.mouse.move(two.left + 40, two.top + two.height / 2, { steps: 6 });
  await page.waitForSelector(".sidebar.outline .row.drop-onto");
  await page.mouse.up();
  await page.waitForFunction(() => document.querySelectorAll(".sidebar.outline .row").length === 4);
  assert.deepEqual(await shownTitles(page), ["One", "Two", "Three", "Two a"]);
  assert.equal(
    await page.evaluate(() => window.__ui.editor.getText()),
    ["# One", "", "# Two", "", "## Three", "", "Text three.", "", "## Two a"].join("\n"),
  );
  assert.deepEqual(failures, []);
});

test("in displace mode, steps to the right below a row make the node that row's child only when the depth allows", async (t) => {
  const { page, failures } = await openOutline(t);
  await page.evaluate(() => {
    window.__ui.settings.applySetting("app.isExperimental", true);
    window.__ui.settings.setApp("functionality.sidebars.outline.displace", "tooltip");
  });
  const deep = ["# One", "", "##### Five", "", "###### Six", "", "# Two", "", "Text two."].join("\n");
  await page.evaluate((markdown) => window.__ui.editor.load(markdown), deep);
  await page.waitForFunction(() => document.querySelectorAll(".sidebar.outline .row").length === 4);
  const drag = async (from, below, steps) => {
    const start = await rowBox(page, from);
    const under = await rowBox(page, below);
    const x = start.left + 60;
    await page.mouse.move(x, start.top + start.height / 2);
    await page.mouse.down();
    await page.mouse.move(x, under.bottom + 4, { steps: 6 });
    await page.mouse.move(x + steps * 20, under.bottom + 4, { steps: 4 });
    await page.waitForSelector(".sidebar.outline .gap");
  };

  // Below Six, three steps right: Six's child would be level 7, so there is no target.
  await drag("Two", "Six", 3);
  await page.mouse.up();
  await page.waitForFunction(() => document.querySelector(".sidebar.outline .gap") === null);
  assert.equal(await page.evaluate(() => window.__ui.editor.getText()), deep);

  // Below One, two steps right: Two becomes One's first sub-section, at the level of Five.
  await drag("Two", "One", 2);
  await page.mouse.up();
  await page.waitForFunction((text) => window.__ui.editor.getText() !== text, deep);
  assert.equal(
    await page.evaluate(() => window.__ui.editor.getText()),
    ["# One", "", "##### Two", "", "Text two.", "", "##### Five", "", "###### Six"].join("\n"),
  );
  assert.deepEqual(failures, []);
});

test("with the text not following the sidebars, the outline lies over the editor and the text column keeps clear of it", async (t) => {
  const { page, failures } = await openOutline(t);
  // Pushed aside, the column is centred in the room the sidebar leaves.
  await page.waitForFunction(() => {
    const r = document.querySelector(".cm-content").getBoundingClientRect();
    return Math.abs(r.left + r.width / 2 - (240 + 1160 / 2)) <= 1;
  });
  await page.evaluate(() => window.__ui.settings.setApp("functionality.centeredLayout.follow", false));
  await page.waitForFunction(() => getComputedStyle(document.querySelector(".sidebar.outline")).position === "absolute");
  await page.waitForFunction(() => document.querySelector(".body .centre").style.paddingLeft === "240px");
  // A wide window: the column is centred in the window, clear of the sidebar.
  await page.waitForFunction(() => {
    const r = document.querySelector(".cm-content").getBoundingClientRect();
    return Math.abs(r.left + r.width / 2 - 700) <= 1 && r.left >= 240;
  });
  // Hiding the outline gives the room back.
  await page.evaluate(() => window.__ui.window.toggleOutline());
  await page.waitForFunction(() => document.querySelector(".body .centre").style.paddingLeft === "0px");
  assert.deepEqual(failures, []);
});
