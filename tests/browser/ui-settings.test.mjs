// The settings controls, sections and sidebar in Chromium: the stepping button's repeat under an
// installed clock, the list search from sixteen items, accent-blind search, remembered folds and
// the shortcuts entered by pressing them.
import { test } from "node:test";
import assert from "node:assert/strict";
import { fileURLToPath } from "node:url";
import { launchBrowser } from "./harness.mjs";
import { bundleEntry } from "./editor-page.mjs";

const root = fileURLToPath(new URL("../../", import.meta.url));
const entryCode = `
import { mount } from "svelte";
import SettingsControls from "${root}tests/browser/SettingsControls.svelte";
import Settings from "${root}tests/browser/SettingsWithAbout.svelte";
import { settingsStore } from "${root}web/settings/settings.svelte";
import { setMenuSources, wireMenu } from "${root}web/commands/dispatch.svelte";
import { windowStore } from "${root}web/window/window.svelte";
// What the sidebar offers the window store, reachable as staging reaches it.
const win = windowStore.use();
const connect = win.connect.bind(win);
window.__parts = {};
window.__store = { settings: settingsStore.use(), window: win };
// Every row's fold is logged, so its course can be read however soon it ends on a busy machine.
window.__folds = [];
const animate = Element.prototype.animate;
Element.prototype.animate = function (keyframes, options) {
  if (this.classList.contains("param") && Array.isArray(keyframes) && keyframes[0]?.height !== undefined)
    window.__folds.push({
      key: this.dataset.key,
      from: Math.round(parseFloat(keyframes[0].height)),
      to: Math.round(parseFloat(keyframes[keyframes.length - 1].height)),
    });
  return animate.call(this, keyframes, options);
};
win.connect = (key, part) => {
  window.__parts[key] = part;
  connect(key, part);
};
// The shortcut rows follow the stored shortcuts as the program's menu wiring makes them.
setMenuSources({ storedShortcuts: () => settingsStore.use().app.shortcuts ?? {}, isShown: () => true });
wireMenu();
mount(SettingsControls, { target: document.getElementById("controls") });
mount(Settings, { target: document.getElementById("settings") });
`;
let bundled = null;
const bundle = () => (bundled ??= bundleEntry(entryCode, "settings"));

async function openPage(t, { clock = false } = {}) {
  const [browser, made] = await Promise.all([launchBrowser(), bundle()]);
  t.after(() => browser.close());
  const page = await browser.newPage({ viewport: { width: 900, height: 900 } });
  // A machine busy with builds can take long over a bundle's first run.
  page.setDefaultTimeout(60000);
  const failures = [];
  page.on("pageerror", (error) => failures.push(error.message));
  if (clock) await page.clock.install();
  const html = `<!doctype html><html><head><meta charset="utf-8"><style>${made.css}
    html, body { margin: 0; height: 100%; } body { display: flex; } #controls { width: 400px; } #settings { width: 320px; height: 100%; }</style></head>
    <body><div id="controls"></div><div id="settings"></div><script type="module" src="/settings.js"></script></body></html>`;
  await page.route("http://settings.test/**", (route) => {
    const name = new URL(route.request().url()).pathname.slice(1);
    if (name === "settings.js") return route.fulfill({ body: made.script, contentType: "text/javascript" });
    route.fulfill({ body: html, contentType: "text/html" });
  });
  await page.goto("http://settings.test/", { timeout: 60000 });
  await page.waitForSelector("#settings .section.appearance", { timeout: 60000 });
  return { page, failures };
}

test("a stepping button held for one second steps at once, after 400 ms, then every 60 ms: twelve times", async (t) => {
  const { page, failures } = await openPage(t, { clock: true });
  const steps = () => page.textContent("#controls .steps");
  // An installed clock still follows the real one until paused: on a busy machine the wait for
  // the first step could let real time fire repeats of its own before the clock is run.
  await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 10);
  // The press must land on the button: a page still settling (faces loading on a busy machine)
  // can move it between reading its place and pressing. The first step comes at once, with no
  // time passed, so a press that missed is seen and made again.
  for (let attempt = 1; ; attempt++) {
    const [x, y] = await (
      await page.waitForFunction(() => {
        const rect = document.querySelector("#controls .step").getBoundingClientRect();
        const [x, y] = [rect.left + rect.width / 2, rect.top + rect.height / 2];
        return document.elementFromPoint(x, y)?.closest("#controls .step") ? [x, y] : null;
      })
    ).jsonValue();
    await page.mouse.move(x, y);
    await page.mouse.down();
    const isPressed = await page
      .waitForFunction(() => document.querySelector("#controls .steps").textContent === "1", null, { timeout: 10000 })
      .then(() => true)
      .catch(() => false);
    if (isPressed) break;
    await page.mouse.up();
    assert.equal(await steps(), "0", "a press that missed stepped nothing");
    assert.ok(attempt < 5, "the stepping button takes a press");
  }
  await page.clock.runFor(1000);
  await page.mouse.up();
  await page.waitForFunction(() => document.querySelector("#controls .steps").textContent === "12", null, { timeout: 30000 });
  // Released, it steps no more.
  await page.clock.runFor(1000);
  assert.equal(await page.textContent("#controls .steps"), "12");
  assert.deepEqual(failures, []);
});

test("icon choices show as buttons where three fit and as a list in a narrower row", async (t) => {
  const { page, failures } = await openPage(t);
  const shown = (width) =>
    page.evaluate((width) => {
      const align = document.querySelector(`.align-${width} .align`);
      return { buttons: align.querySelectorAll(".choice").length, lists: align.querySelectorAll(".list").length };
    }, width);
  await page.waitForFunction(() => document.querySelector(".align-40 .align .list") !== null, null, { timeout: 60000 });
  assert.deepEqual(await shown(40), { buttons: 0, lists: 1 });
  assert.deepEqual(await shown(200), { buttons: 3, lists: 0 });
  assert.deepEqual(failures, []);
});

test("a list shows its search field from sixteen items, not fifteen, and a typed letter opens it searching", async (t) => {
  const { page } = await openPage(t);
  for (const [count, hasSearch] of [
    [15, false],
    [16, true],
  ]) {
    await page.click(`#controls .list-${count} .select`);
    await page.waitForSelector(".popover .item", { timeout: 30000 });
    assert.equal((await page.$$(".popover .query")).length, hasSearch ? 1 : 0, `${count} items`);
    await page.keyboard.press("Escape");
    await page.waitForSelector(".popover", { state: "detached", timeout: 30000 });
  }
  await page.focus("#controls .list-16 .select");
  await page.keyboard.press("1");
  await page.waitForSelector(".popover .query", { timeout: 30000 });
  assert.equal(await page.inputValue(".popover .query"), "1");
  const shown = await page.$$eval(".popover .item .title", (titles) => titles.map((title) => title.textContent));
  assert.deepEqual(shown, ["Item 1", "Item 10", "Item 11", "Item 12", "Item 13", "Item 14", "Item 15"]);
});

test("a list opens with its current choice highlighted and scrolled into its box, the page left where it was", async (t) => {
  const { page } = await openPage(t);
  await page.click("#controls .list-far .select");
  const seen = await (
    await page.waitForFunction(
      () => {
        const item = document.querySelector(".popover .item.highlighted");
        const box = document.querySelector(".popover .box");
        if (!item || !box || box.scrollTop === 0) return null;
        const [outer, inner] = [box.getBoundingClientRect(), item.getBoundingClientRect()];
        return { title: item.querySelector(".title").textContent, isInside: inner.top >= outer.top && inner.bottom <= outer.bottom };
      },
      null,
      { timeout: 30000 },
    )
  ).jsonValue();
  assert.deepEqual(seen, { title: "Item 35", isInside: true });
  assert.equal(await page.evaluate(() => document.scrollingElement.scrollTop), 0);
  // Typing moves the highlight to the first match; a blank query brings back the current choice.
  await page.keyboard.type("2");
  await page.waitForFunction(() => document.querySelector(".popover .item.highlighted .title")?.textContent === "Item 2", null, {
    timeout: 30000,
  });
  await page.keyboard.press("Backspace");
  await page.waitForFunction(() => document.querySelector(".popover .item.highlighted .title")?.textContent === "Item 35", null, {
    timeout: 30000,
  });
});

test("staging folds sections and groups by name, a group as section.group, and hears which names were unknown", async (t) => {
  const { page } = await openPage(t);
  const isOpen = (selector) => page.$eval(selector, (element) => element.querySelector(":scope > .drawer > .content") !== null);
  await page.click("#settings .section.functionality .group.functionality-files .header .press");
  await page.click("#settings .section.functionality .header .press");
  await page.waitForFunction(() => document.querySelector("#settings .section.functionality .content") === null, null, { timeout: 30000 });

  const missing = await page.evaluate(() =>
    window.__parts.settings.foldForShot({
      open: ["functionality.files", "nowhere"],
      close: ["appearance.topBars", "shortcuts", "appearance.nothing"],
    }),
  );
  assert.deepEqual(missing, ["nowhere", "appearance.nothing"]);
  await page.waitForSelector("#settings .group.functionality-files .param", { timeout: 30000 });
  assert.equal(await isOpen("#settings .section.functionality"), true, "the group's section opened with it");
  await page.waitForFunction(() => document.querySelector("#settings .section.shortcuts > .drawer > .content") === null, null, {
    timeout: 30000,
  });
  assert.equal(await page.$("#settings .group.topBars .param"), null);
  assert.ok(await page.$("#settings .group.tones .param"), "groups not named stay as they were");
});

test("the value table's names take the widest name measured in their font, and its values line up", async (t) => {
  const { page } = await openPage(t);
  await page.click("#settings .section.about .header .press");
  const measured = await (
    await page.waitForFunction(
      () => {
        const sidebar = document.querySelector("#settings .settings-sections");
        const width = sidebar.style.getPropertyValue("--param--names-width");
        return width === "" ? null : width;
      },
      null,
      { timeout: 30000 },
    )
  ).jsonValue();
  const seen = await page.evaluate(() => {
    const names = [...document.querySelectorAll("#settings .param.value .name")];
    const style = getComputedStyle(names[0]);
    const context = document.createElement("canvas").getContext("2d");
    context.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const widest = Math.max(...names.map((name) => context.measureText(name.textContent).width));
    return {
      expected: `${Math.ceil(widest + parseFloat(style.paddingLeft))}px`,
      widths: [...new Set(names.map((name) => Math.round(name.getBoundingClientRect().width)))],
      values: [...new Set(names.map((name) => Math.round(name.nextElementSibling.getBoundingClientRect().left)))],
      rows: names.length,
    };
  });
  assert.equal(measured, seen.expected);
  assert.ok(seen.rows >= 2, "a table of several rows");
  assert.deepEqual(seen.widths, [parseInt(measured)], "every name takes the measured width");
  assert.equal(seen.values.length, 1, "the values start at one line");
});

test("a row that comes or goes in its group folds in and out, and a leaving row stays until its fold ends", async (t) => {
  const { page, failures } = await openPage(t);
  const key = "app.appearance.topBar.iconsContrast";
  const setButtons = (value) =>
    page.evaluate((value) => {
      const { settings, window: win } = window.__store;
      settings.setSetting("app.appearance.topBar.buttons", value, win.shownTheme);
    }, value);
  assert.equal(await page.$(`#settings .param[data-key="${key}"]`), null);
  await setButtons("accent");
  await page.waitForFunction((key) => window.__folds.some((fold) => fold.key === key), key, { timeout: 30000 });
  assert.deepEqual(await page.evaluate(() => window.__folds.map(({ key, from }) => ({ key, from }))), [{ key, from: 0 }]);
  await page.waitForFunction((key) => document.querySelector(`#settings .param[data-key="${key}"]`)?.getAnimations().length === 0, key, {
    timeout: 30000,
  });

  await setButtons("soft");
  await page.waitForFunction((key) => window.__folds.length === 2, key, { timeout: 30000 });
  const leaving = await page.evaluate(() => window.__folds[1]);
  assert.equal(leaving.key, key);
  assert.equal(leaving.to, 0);
  await page.waitForSelector(`#settings .param[data-key="${key}"]`, { state: "detached", timeout: 30000 });
  assert.deepEqual(failures, []);
});

test("the search ignores accents and takes every word: Ubersicht finds the Übersicht group with its rows", async (t) => {
  const { page } = await openPage(t);
  const shownRows = () =>
    page.$$eval("#controls .param", (rows) => rows.filter((row) => !row.hidden).map((row) => row.querySelector(".name").textContent));
  await page.fill("#controls .own-search", "Ubersicht");
  await page.waitForFunction(() => document.querySelectorAll("#controls .param:not([hidden])").length === 1, null, { timeout: 30000 });
  assert.deepEqual(await shownRows(), ["Harbour"]);
  await page.fill("#controls .own-search", "font size");
  await page.waitForFunction(() => document.querySelectorAll("#controls .param:not([hidden])").length === 1, null, { timeout: 30000 });
  assert.deepEqual(await shownRows(), ["Font size"]);
  // A group none of whose rows match shows not even its header.
  const shownHeaders = () =>
    page.$$eval("#controls .group .header", (headers) =>
      headers.filter((header) => header.checkVisibility()).map((header) => header.textContent.trim()),
    );
  assert.deepEqual(await shownHeaders(), ["Other"]);
  await page.fill("#controls .own-search", "Übersicht");
  await page.waitForFunction(() => document.querySelectorAll("#controls .param:not([hidden])").length === 1, null, { timeout: 30000 });
  assert.deepEqual(await shownHeaders(), ["Übersicht"], "a matching title shows its group");
});

test("sections and groups folded in the settings sidebar stay folded after a reload, and opening them forgets them", async (t) => {
  const { page } = await openPage(t);
  const isOpen = (selector) => page.$eval(selector, (element) => element.querySelector(":scope > .drawer > .content") !== null);
  const folded = () => page.evaluate(() => [localStorage.getItem("settings.sections"), localStorage.getItem("settings.groups")]);
  assert.equal(await isOpen("#settings .section.functionality"), true);
  await page.click("#settings .section.functionality .header .press");
  await page.click("#settings .section.appearance .group.topBars .header .press");
  await page.waitForFunction(() => document.querySelector("#settings .section.functionality .content") === null, null, { timeout: 30000 });
  assert.deepEqual(await folded(), ['{"functionality":true}', '{"topBars":true}']);

  await page.reload();
  await page.waitForSelector("#settings .section.appearance", { timeout: 60000 });
  assert.equal(await isOpen("#settings .section.functionality"), false);
  assert.equal(await page.$("#settings .group.topBars .param"), null, "the folded group builds no rows");
  assert.ok(await page.$("#settings .group.tones .param"), "the other groups are open");

  await page.click("#settings .section.functionality .header .press");
  await page.waitForSelector("#settings .section.functionality .content", { timeout: 30000 });
  assert.deepEqual(await folded(), ["{}", '{"topBars":true}']);
});

test("a shortcut entered by pressing it takes the keys from their holder with a note; refused keys change nothing", async (t) => {
  const { page, failures } = await openPage(t);
  const row = (id) => `#settings .section.shortcuts .param[data-key="${id}"]`;
  const shown = async (id) => (await page.textContent(`${row(id)} .shortcut`)).trim();
  const waitForShown = (id, text) =>
    page.waitForFunction(
      ([selector, want]) => document.querySelector(selector).textContent.trim() === want,
      [`${row(id)} .shortcut`, text],
      {
        timeout: 30000,
      },
    );
  const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem("app.settings") ?? "{}").shortcuts ?? {});
  // The note with the class of the group it stands under.
  const note = () =>
    page.evaluate(() => {
      const note = document.querySelector("#settings .shortcut-note");
      return note && [note.textContent, note.previousElementSibling.classList[2]];
    });
  const waitForNote = (text) =>
    page.waitForFunction((want) => document.querySelector("#settings .shortcut-note")?.textContent === want, text, { timeout: 30000 });
  const reverts = () =>
    page.$$eval("#settings .section.shortcuts .revert", (buttons) =>
      buttons.map((button) => button.closest(".param")?.dataset.key ?? button.closest(".group").classList[2]).sort(),
    );
  const waitForNoReverts = () =>
    page.waitForFunction(() => document.querySelector("#settings .section.shortcuts .revert") === null, null, { timeout: 30000 });
  async function enter(id, keys) {
    await page.click(`${row(id)} .shortcut`);
    await waitForShown(id, "Press the keys…");
    await page.keyboard.press(keys);
  }

  assert.deepEqual(
    await page.$$eval("#settings .section.shortcuts .group", (groups) => groups.map((group) => group.classList[2])),
    ["file", "edit", "find", "view", "zoom", "headings", "structures", "styles", "inserts", "blocks", "tables"].map(
      (name) => `shortcuts-${name}`,
    ),
  );
  assert.equal(await shown("italic"), "Ctrl+I");

  await enter("italic", "Control+B");
  await waitForNote("Ctrl+B is now Italic’s. Bold has none.");
  assert.deepEqual(await note(), ["Ctrl+B is now Italic’s. Bold has none.", "shortcuts-styles"]);
  assert.equal(await shown("italic"), "Ctrl+B");
  assert.equal(await shown("bold"), "no shortcut");
  assert.deepEqual(await stored(), { styles: { italic: "Mod+B", bold: "" } });
  assert.deepEqual(await reverts(), ["bold", "italic", "shortcuts-styles"]);

  for (const [keys, text] of [
    ["Shift+A", "These keys would type. Add Cmd or Ctrl."],
    ["Control+C", "Ctrl+C is the system’s, for Copy."],
  ]) {
    await enter("bold", keys);
    await waitForNote(text);
    assert.deepEqual(await stored(), { styles: { italic: "Mod+B", bold: "" } }, keys);
  }

  // The group's revert gives both their factory keys back, neither taking from the other.
  await page.click("#settings .group.shortcuts-styles .header .revert");
  await waitForNoReverts();
  assert.deepEqual([await shown("bold"), await shown("italic"), await note()], ["Ctrl+B", "Ctrl+I", null]);
  assert.deepEqual(await stored(), {});

  // Backspace while entering removes the combination, which is then the user's own value.
  await enter("underline", "Backspace");
  await waitForShown("underline", "no shortcut");
  assert.deepEqual(await reverts(), ["shortcuts-styles", "underline"]);
  await page.click(`${row("underline")} .revert`);
  await waitForNoReverts();
  assert.deepEqual(await stored(), {});
  assert.deepEqual(failures, []);
});
