// The format sidebar beside the editor in Chromium: a colour picked by dragging is one step of the
// history, and a row's revert button brings the factory look back.
import { test } from "node:test";
import assert from "node:assert/strict";
import { fileURLToPath } from "node:url";
import { bundleEntry } from "./editor-page.mjs";
import { openUiPage } from "./ui-page.mjs";

const root = fileURLToPath(new URL("../../", import.meta.url));
const entryCode = `
import { mount } from "svelte";
import OutlineBody from "${root}tests/browser/OutlineBody.svelte";
import Toolbar from "${root}web/ui/toolbar/Toolbar.svelte";
import { editorStore } from "${root}web/editor/editor.svelte";
import { provideEditorHost } from "${root}web/editor/host.svelte";
import { windowStore } from "${root}web/window/window.svelte";
import { documentStore } from "${root}web/files/document.svelte";
import { settingsStore } from "${root}web/settings/settings.svelte";
import { startMotion } from "${root}web/ui/titlebar/motion";
import { createFoldMotion } from "${root}web/ui/format/motion";
import { setCurrentLanguage } from "${root}web/words";
window.__setLanguage = setCurrentLanguage;
// Every script animation is logged with the row it moves, so its course can be read however soon it ends.
window.__motions = [];
const animate = Element.prototype.animate;
Element.prototype.animate = function (keyframes, options) {
  const frames = Array.isArray(keyframes) ? keyframes : [];
  window.__motions.push({ key: this.dataset?.key ?? this.id ?? "", label: this.classList.contains("label") ? this.textContent : null, from: frames[0] ?? null, to: frames.at(-1) ?? null, delay: options?.delay ?? 0 });
  return animate.call(this, keyframes, options);
};
startMotion();
window.__foldMotion = createFoldMotion;
const documents = documentStore.use();
provideEditorHost({ document: () => documents });
window.__ui = { editor: editorStore.use(), window: windowStore.use(), settings: settingsStore.use(), documents };
mount(Toolbar, { target: document.getElementById("top") });
mount(OutlineBody, { target: document.getElementById("app"), props: { hasFormat: true, hasVariables: true } });
`;
let bundled = null;
const bundle = () => (bundled ??= bundleEntry(entryCode, "format"));

const line = (body) => `<!-- lumisoria v1\n${body}\n-->\n\n`;
const colourRow = ".sidebar.format .section.style .param[data-key='block:color']";

async function open(t, text, shown = colourRow) {
  const opened = await openUiPage(t, { width: 1400, height: 900, bundle: bundle() });
  const { page } = opened;
  page.setDefaultTimeout(60000);
  await page.evaluate((text) => {
    window.__ui.window.setShown({ isOutlineShown: false, isFormatShown: true, isSettingsShown: false });
    window.__ui.editor.load(text);
    // As opening a file does, the settings line is read once the text is in.
    window.__ui.settings.readDocumentSettings();
  }, text);
  await page.waitForFunction((text) => window.__ui.editor.getText() === text, text);
  // The caret goes into the heading, whose level group is then the block group.
  await page.click(".cm-content .cm-line:has(.cm-heading)");
  await page.waitForSelector(shown);
  return opened;
}

const textOf = (page) => page.evaluate(() => window.__ui.editor.getText());

test("a colour picked by dragging in the picker goes back to the old colour with one Ctrl+Z", async (t) => {
  const text = `${line("heading:{ 1:{ color:blue } }")}# One\n\nText.\n`;
  const { page, failures } = await open(t, text);
  await page.click(`${colourRow} .select`);
  await page.click(".popover .item:has-text('Other')");
  const square = await page.waitForSelector(".picker .square");
  const box = await square.boundingBox();
  await page.mouse.move(box.x + box.width * 0.2, box.y + box.height * 0.2);
  await page.mouse.down();
  // Each move waits for its preview to reach the text, as a slow drag does.
  for (const step of [0.4, 0.6, 0.8]) {
    const before = await textOf(page);
    await page.mouse.move(box.x + box.width * step, box.y + box.height * 0.3);
    await page.waitForFunction((before) => window.__ui.editor.getText() !== before, before);
  }
  await page.mouse.up();
  await page.waitForFunction(() => /heading:\{ 1:\{ color:#[0-9a-f]{6} \} \}/.test(window.__ui.editor.getText()));
  const picked = await textOf(page);
  await page.keyboard.press("Escape");
  await page.click(".cm-content .cm-line:has(.cm-heading)");
  await page.keyboard.press("Control+z");
  await page.waitForFunction((text) => window.__ui.editor.getText() === text, text).catch(() => {});
  assert.equal(await textOf(page), text, `after the pick: ${picked}`);
  assert.deepEqual(failures, []);
});

test("a changed row's revert button brings the factory look back", async (t) => {
  const text = `${line("heading:{ 1:{ color:red } }")}# One\n\nText.\n`;
  const { page, failures } = await open(t, text);
  const colours = () =>
    page.evaluate(() =>
      [...document.querySelectorAll(".cm-content .cm-line")]
        .filter((element) => element.innerText.trim() !== "")
        .map((element) => getComputedStyle(element.querySelector(".cm-heading") ?? element).color),
    );
  const [red, plain] = await colours();
  assert.notEqual(red, plain);
  // While the group shows what the heading uses, its revert undoes changes since selecting;
  // showing every parameter makes the revert go back to the defaults.
  assert.equal(await page.$(`${colourRow} .revert`), null);
  const filter = ".sidebar.format .section.style .group:has(.param[data-key='block:color']) .group-filter";
  assert.equal(await page.getAttribute(filter, "title"), "Show all settings");
  await page.click(filter);
  // Once every setting shows, the button offers to show only the used ones again.
  await page.waitForFunction((filter) => document.querySelector(filter)?.title === "Show only the settings in use", filter);
  await page.click(`${colourRow} .revert`);
  await page.waitForFunction(() => window.__ui.editor.getText() === "# One\n\nText.\n");
  await page.waitForFunction(() => !document.querySelector(".sidebar.format .section.style .param[data-key='block:color'] .revert"));
  const [heading, text2] = await colours();
  assert.equal(heading, text2);
  assert.deepEqual(failures, []);
});

// A colour list's rows: each title with its swatch's kind, "|" for a separator.
const listOf = async (page, row) => {
  await page.click(`${row} .select`);
  await page.waitForSelector(".popover .menu .item");
  const rows = await page.evaluate(() =>
    [...document.querySelector(".popover .menu").children].map((child) => {
      if (child.classList.contains("separator")) return "|";
      const swatch = child.querySelector(".swatch");
      const kind = ["ring", "fill", "none"].find((name) => swatch?.classList.contains(name)) ?? "-";
      // A filled swatch is drawn in the colour it names.
      const isDrawn = kind !== "fill" || getComputedStyle(swatch).backgroundColor !== "rgba(0, 0, 0, 0)";
      return `${child.querySelector(".title")?.textContent}:${kind}${isDrawn ? "" : " (blank)"}`;
    }),
  );
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => !document.querySelector(".popover .menu"));
  return rows;
};

test("colour lists show their swatches: ink with primary and secondary as rings, highlights after none", async (t) => {
  const { page, failures } = await open(
    t,
    `${line("heading:{ 1:{ color:blue } }")}# One\n\nSome [hi]{background:{ color:yellow }} text.\n`,
  );
  const ink = await listOf(page, colourRow);
  assert.deepEqual(ink.slice(0, 4), ["Primary:ring", "Secondary:ring", "|", "Blue:fill"]);
  assert.equal(ink.filter((row) => row.endsWith(":fill")).length, ink.length - 5, ink.join(", "));
  assert.equal(ink.at(-1), "Other:-");
  await page.click(".cm-content .cm-line:has-text('Some')");
  await page.keyboard.press("Home");
  for (let step = 0; step < 6; step++) await page.keyboard.press("ArrowRight");
  const background = ".sidebar.format .section.override .param[data-key='span:background.color']";
  await page.waitForSelector(background);
  const highlights = await listOf(page, background);
  assert.deepEqual(highlights.slice(0, 3), ["None:none", "|", "Primary:fill"], highlights.join(", "));
  assert.equal(highlights.filter((row) => row.endsWith(":fill")).length, highlights.length - 4, highlights.join(", "));
  assert.deepEqual(failures, []);
});

const px = (length) => Math.round(parseFloat(length));

// Motions of the rows with these keys that change their height.
const heightMotions = (page, keys) =>
  page.evaluate((keys) => window.__motions.filter((m) => keys.includes(m.key) && m.from?.height !== undefined), keys);

test("a row replaced in the same task grows from the old row's height; one beside a stable row folds", async (t) => {
  const { page, failures } = await open(t, "# One\n\nText.\n", ".sidebar.format .section.style");
  const moved = await page.evaluate(async () => {
    const list = document.createElement("div");
    list.style.position = "relative";
    list.innerHTML = `<div id="kept" style="height:20px"></div><div id="old" style="height:30px"></div><div id="gone" style="height:10px"></div>`;
    document.body.append(list);
    const motion = window.__foldMotion(() => false);
    window.__motions.length = 0;
    const old = list.querySelector("#old");
    motion.close(old);
    const next = document.createElement("div");
    next.id = "new";
    next.style.height = "60px";
    old.after(next);
    motion.open(next);
    // The second batch: a row beside stable ones only closes.
    await new Promise((resolve) => setTimeout(resolve, 0));
    const before = window.__motions.slice();
    motion.close(list.querySelector("#gone"));
    await new Promise((resolve) => setTimeout(resolve, 0));
    return { before, after: window.__motions.slice(before.length), oldStyle: old.style.position };
  });
  const grow = moved.before.find((m) => m.key === "new" && m.from?.height);
  assert.deepEqual([px(grow?.from.height), px(grow?.to.height)], [30, 60], JSON.stringify(moved.before));
  assert.ok(
    moved.before.some((m) => m.key === "new" && m.from?.["--animate--fade"] === "0"),
    "the new row fades in",
  );
  assert.ok(
    moved.before.some((m) => m.key === "old" && m.to?.["--animate--fade"] === "0"),
    "the old row fades out",
  );
  assert.equal(moved.oldStyle, "absolute", "the old row leaves the flow where it stood");
  assert.ok(!moved.before.some((m) => m.key === "old" && m.from?.height), "the old row does not fold");
  const folded = moved.after.find((m) => m.key === "gone" && m.from?.height);
  assert.deepEqual([px(folded?.from.height), px(folded?.to.height)], [10, 0], JSON.stringify(moved.after));
  assert.deepEqual(failures, []);
});

test("showing every colour folds the rows in; a theme switch swaps the shade rows in place", async (t) => {
  const { page, failures } = await open(t, "# One\n\nText.\n", ".sidebar.format .section.style");
  await page.click(".cm-content .cm-line:has-text('Text')");
  const colours = ".sidebar.format .section.style .group.colors";
  // The paragraph's selection is taken once the heading's groups have gone.
  await page.waitForFunction(
    (colours) =>
      document.querySelector(`${colours} .group-filter`) && !document.querySelector(".sidebar.format .section.style .group.heading"),
    colours,
  );
  await page.evaluate(() => (window.__motions.length = 0));
  await page.click(`${colours} .group-filter`);
  await page.waitForSelector(`${colours} .param[data-key='colors:primary.light']`);
  const shownKeys = await page.$$eval(`${colours} .param`, (rows) => rows.map((row) => row.dataset.key));
  await page.waitForFunction(
    (keys) => keys.every((key) => window.__motions.some((m) => m.key === key && parseFloat(m.from?.height) < 1)),
    shownKeys,
  );
  // Rows still folding in would be measured at their height of the moment.
  await page.waitForFunction(
    (colours) =>
      [...document.querySelectorAll(`${colours} .param`)].every((row) =>
        row.getAnimations({ subtree: true }).every((animation) => animation.playState === "finished"),
      ),
    colours,
  );
  // The light shades give way to the dark ones at the same place and height: nothing folds.
  await page.evaluate(() => (window.__motions.length = 0));
  await page.evaluate(() => window.__ui.settings.setEditor("text.theme", "dark"));
  await page.waitForSelector(`${colours} .param[data-key='colors:primary.dark']`);
  await page.waitForFunction((colours) => !document.querySelector(`${colours} .param[data-key='colors:primary.light']`), colours);
  const shades = ["colors:primary.dark", "colors:secondary.dark", "colors:primary.light", "colors:secondary.light"];
  assert.deepEqual(await heightMotions(page, shades), []);
  assert.deepEqual(failures, []);
});

test("staging folds the format sidebar's groups by name at once and hears the names it did not find", async (t) => {
  const { page, failures } = await open(t, `${line("heading:{ 1:{ color:blue } }")}# One\n\nText.\n`);
  const header = ".sidebar.format .section.style .group.heading .press";
  await page.waitForSelector(header);
  const missing = await page.evaluate(() =>
    window.__ui.window.connected("format").foldForShot({ open: ["style.nothing"], close: ["style.heading", "override"] }),
  );
  assert.deepEqual(missing, ["style.nothing"]);
  assert.equal(await page.getAttribute(header, "aria-expanded"), "false");
  assert.deepEqual(failures, []);
});

test("a group's label that changes cross-fades: the old one fades out where it stood, the new one in", async (t) => {
  const { page, failures } = await open(t, "# One\n\nText.\n", ".sidebar.format .section.style .group.heading .label");
  await page.evaluate(() => (window.__motions.length = 0));
  await page.evaluate(() => window.__setLanguage("de"));
  await page.waitForFunction(
    () => document.querySelector(".sidebar.format .section.style .group.heading .label")?.textContent !== "Headings",
  );
  const german = await page.textContent(".sidebar.format .section.style .group.heading .label");
  await page.waitForFunction(
    (german) =>
      window.__motions.some((m) => m.label === "Headings" && m.to?.["--animate--fade"] === "0") &&
      window.__motions.some((m) => m.label === german && m.from?.["--animate--fade"] === "0"),
    german,
  );
  assert.deepEqual(failures, []);
});

test("a variable's value keeps the blanks typed at its ends, while a new name is cleaned", async (t) => {
  const text = "---\nclient: Acme\n---\n\n# One\n\nText.\n";
  const value = ".sidebar.format .section.variables .variable:not(.adding) .value input";
  const { page, failures } = await open(t, text, value);
  await page.fill(value, "  Acme & Co ");
  await page.press(value, "Enter");
  await page.waitForFunction(() => window.__ui.editor.getText().startsWith('---\nclient: "  Acme & Co "\n'));
  await page.fill(".sidebar.format .section.variables .adding input", "  my title ");
  await page.press(".sidebar.format .section.variables .adding input", "Enter");
  await page.waitForFunction(() => window.__ui.editor.getText().includes("\nmy-title:\n"));
  assert.equal(await textOf(page), '---\nclient: "  Acme & Co "\nmy-title:\n---\n\n# One\n\nText.\n');
  assert.deepEqual(failures, []);
});

test("a group the user opened stays open when the page view comes on", async (t) => {
  const { page, failures } = await open(t, `${line("heading:{ 1:{ color:blue } }")}# One\n\nText.\n`);
  const filter = ".sidebar.format .section.style .group.text .group-filter";
  await page.click(filter);
  await page.waitForSelector(`${filter}:not(.kept)`);
  await page.evaluate(() => window.__ui.window.switchView("page"));
  await page.waitForFunction(() => window.__ui.window.view === "page");
  // Effects run before the next frames are drawn.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  assert.equal(await page.locator(`${filter}.kept`).count(), 0);
  assert.deepEqual(failures, []);
});
