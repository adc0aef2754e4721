import { test } from "node:test";
import assert from "node:assert/strict";
import { fileURLToPath } from "node:url";
import { bundleEntry } from "./editor-page.mjs";
import { openUiPage } from "./ui-page.mjs";

const root = fileURLToPath(new URL("../../", import.meta.url));

// Every script animation the page starts is logged with the element it moves, so its course can
// be read however soon it ends on a busy machine.
const logAnimations = `
window.__motions = [];
const animate = Element.prototype.animate;
Element.prototype.animate = function (keyframes, options) {
  const name = this.closest("[data-sidebar]")?.dataset.sidebar ?? "";
  const part = this.classList.contains("inside") ? "content" : this.classList.contains("surface") ? "surface" : this.classList.contains("sidebar") ? "frame" : "other";
  window.__motions.push({ name, part, from: keyframes[0], to: keyframes[keyframes.length - 1], duration: options.duration, isLeaving: this.closest(".sidebar")?.classList.contains("leaving") ?? false });
  return animate.call(this, keyframes, options);
};
`;

const entryCode = `
import { mount } from "svelte";
import OutlineBody from "${root}tests/browser/OutlineBody.svelte";
import Toolbar from "${root}web/ui/toolbar/Toolbar.svelte";
import { editorStore } from "${root}web/editor/editor.svelte";
import { provideEditorHost } from "${root}web/editor/host.svelte";
import { windowStore } from "${root}web/window/window.svelte";
import { documentStore } from "${root}web/files/document.svelte";
${logAnimations}
const documents = documentStore.use();
provideEditorHost({ document: () => documents });
window.__ui = { editor: editorStore.use(), window: windowStore.use(), documents };
mount(Toolbar, { target: document.getElementById("top") });
mount(OutlineBody, { target: document.getElementById("app"), props: { isRightShared: true } });
// What the first frame holds, read just before it is drawn.
requestAnimationFrame(() => {
  window.__firstFrame = {
    frame: document.querySelectorAll('[data-sidebar="format"].shown').length,
    content: document.querySelectorAll(".format-content").length,
  };
});
`;

const motionsOf = (page, name, part) =>
  page.evaluate(([name, part]) => window.__motions.filter((m) => m.name === name && m.part === part), [name, part]);
const shiftOf = (transform) => parseFloat(/translateX\((-?[\d.]+)px\)/.exec(transform)[1]);

// The sidebars, their contents and the centre at rest, with nothing leaving or swapping.
const settled = (page) =>
  page.waitForFunction(
    () =>
      [...document.querySelectorAll(".sidebar, .sidebar .inside, .centre")].every((element) => element.getAnimations().length === 0) &&
      !document.querySelector(".sidebar.leaving, .surface"),
  );

async function open(t) {
  const opened = await openUiPage(t, { width: 1400, bundle: bundleEntry(entryCode, "sidebars") });
  const { page } = opened;
  await page.evaluate(() => window.__ui.editor.load("# One\n\nText.\n"));
  await page.waitForSelector(".cm-content");
  await page.evaluate(() => window.__ui.window.setShown({ isOutlineShown: false, isFormatShown: false, isSettingsShown: false }));
  await settled(page);
  await page.evaluate(() => (window.__motions.length = 0));
  return opened;
}

test("a sidebar slides in from its side with its content fading in, and slides out as its content fades", async (t) => {
  const { page, failures } = await open(t);
  const width = await page.evaluate(() => window.__ui.window.outlineWidth);
  await page.evaluate(() => window.__ui.window.toggleOutline());
  await page.waitForFunction(() => window.__motions.some((m) => m.name === "outline" && m.part === "content"));
  const [slideIn] = await motionsOf(page, "outline", "frame");
  assert.equal(slideIn.duration, 275);
  const distance = -shiftOf(slideIn.from.transform);
  assert.ok(distance >= 120 && distance <= width, `slides ${distance} px of ${width}`);
  assert.equal(shiftOf(slideIn.to.transform), 0);
  const [fadeIn] = await motionsOf(page, "outline", "content");
  assert.deepEqual([fadeIn.duration, fadeIn.from.opacity, fadeIn.to.opacity], [150, 0, 1]);
  await settled(page);
  assert.equal(await page.$eval('.sidebar[data-sidebar="outline"]', (e) => e.getBoundingClientRect().width), width);

  await page.evaluate(() => (window.__motions.length = 0));
  await page.evaluate(() => window.__ui.window.toggleOutline());
  await page.waitForFunction(() => window.__motions.some((m) => m.name === "outline" && m.part === "content"));
  const [slideOut] = await motionsOf(page, "outline", "frame");
  assert.equal(slideOut.isLeaving, true, "drawn while it leaves");
  assert.equal(shiftOf(slideOut.from.transform), 0);
  assert.ok(shiftOf(slideOut.to.transform) <= -120);
  const [fadeOut] = await motionsOf(page, "outline", "content");
  assert.deepEqual([fadeOut.duration, fadeOut.to.opacity], [220, 0]);
  await settled(page);
  assert.equal(await page.$eval('.sidebar[data-sidebar="outline"] .panel', (e) => getComputedStyle(e).visibility), "hidden");
  assert.deepEqual(failures, []);
});

test("opening the format sidebar while the settings sidebar is open swaps them on a shared surface within 120 ms", async (t) => {
  const { page, failures } = await open(t);
  await page.evaluate(() => window.__ui.window.toggleSettings());
  await settled(page);
  await page.evaluate(() => (window.__motions.length = 0));
  await page.evaluate(() => window.__ui.window.toggleFormat());
  await page.waitForFunction(() => window.__motions.some((m) => m.part === "surface"));
  const [surface] = await page.evaluate(() => window.__motions.filter((m) => m.part === "surface"));
  // From the going width to the coming one, both the right sidebars' width here.
  assert.deepEqual([surface.duration, surface.from.width, surface.to.width], [120, "240px", "240px"]);
  const [coming] = await motionsOf(page, "format", "content");
  const [going] = await motionsOf(page, "settings", "content");
  assert.deepEqual([coming.duration, coming.to.opacity], [120, 1]);
  assert.deepEqual([going.duration, going.to.opacity, going.isLeaving], [120, 0, true]);
  assert.deepEqual(await motionsOf(page, "format", "frame"), [], "the coming one does not slide");
  await settled(page);
  assert.equal(await page.$eval('.sidebar[data-sidebar="format"]', (e) => e.classList.contains("shown")), true);
  assert.deepEqual(failures, []);
});

test("the body slides to its new top when the toolbar hides, its bottom reaching down meanwhile", async (t) => {
  const { page, failures } = await open(t);
  const top = await page.$eval(".body", (e) => e.getBoundingClientRect().top);
  await page.evaluate(() => window.__ui.window.toggleToolbar());
  await page.waitForFunction(() => window.__motions.some((m) => m.part === "other" && String(m.from.transform).startsWith("translateY")));
  const [slide] = await page.evaluate(() => window.__motions.filter((m) => String(m.from.transform).startsWith("translateY")));
  // Where the layout puts it, whatever the slide's transform shows meanwhile.
  const now = await page.$eval(".body", (e) => e.getBoundingClientRect().top - new DOMMatrix(getComputedStyle(e).transform).m42);
  assert.ok(now < top);
  const from = parseFloat(/translateY\((-?[\d.]+)px\)/.exec(slide.from.transform)[1]);
  assert.deepEqual([slide.duration, Math.round(from), slide.to.transform], [275, Math.round(top - now), "none"]);
  await page.waitForFunction(() => document.querySelector(".body").style.marginBottom === "0px");
  assert.deepEqual(failures, []);
});

test("a sidebar's content is made only when it first shows, and kept while it is hidden again", async (t) => {
  const { page, failures } = await open(t);
  const contents = () => page.evaluate(() => document.querySelectorAll(".settings-content").length);
  assert.equal(await contents(), 0, "a sidebar never shown has no content yet");
  await page.evaluate(() => window.__ui.window.toggleSettings());
  await page.waitForFunction(() => document.querySelectorAll(".settings-content").length === 1, null, { timeout: 30000 });
  await settled(page);
  await page.evaluate(() => window.__ui.window.toggleSettings());
  await settled(page);
  assert.equal(await contents(), 1, "hiding keeps what was made");
  assert.deepEqual(failures, []);
});

test("a sidebar shown at start is in the first frame without its content, which is made just after", async (t) => {
  const { page, failures } = await openUiPage(t, { width: 1400, bundle: bundleEntry(entryCode, "sidebars") });
  await page.waitForFunction(() => window.__firstFrame !== undefined, null, { timeout: 30000 });
  assert.deepEqual(await page.evaluate(() => window.__firstFrame), { frame: 1, content: 0 });
  await page.waitForFunction(() => document.querySelectorAll(".format-content").length === 1, null, { timeout: 30000 });
  assert.deepEqual(failures, []);
});
