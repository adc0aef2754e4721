import { test } from "node:test";
import assert from "node:assert/strict";
import { fileURLToPath } from "node:url";
import { launchBrowser } from "./harness.mjs";
import { bundleEntry } from "./editor-page.mjs";
import { openUiPage } from "./ui-page.mjs";

const root = fileURLToPath(new URL("../../", import.meta.url));
const entryCode = `
import { OverlayScrollbar } from "${root}web/lib/scrollbar";
window.__Scrollbar = OverlayScrollbar;
`;

// A scroller 300 px high whose content is `height` px high, with its overlay bar.
async function openScrollerPage(t) {
  const [browser, made] = await Promise.all([launchBrowser(), bundleEntry(entryCode, "scrollbar")]);
  t.after(() => browser.close());
  const page = await browser.newPage({ viewport: { width: 600, height: 500 } });
  const failures = [];
  page.on("pageerror", (error) => failures.push(error.message));
  t.after(() => assert.deepEqual(failures, []));
  await page.route("http://scrollbar.test/**", (route) => {
    const isScript = route.request().url().endsWith("/scrollbar.js");
    const html = `<!doctype html><html class="linux"><head><style>${made.css}
      body { margin: 0; } #host { position: relative; width: 400px; height: 300px; }
      #scroller { height: 100%; overflow: auto; scrollbar-width: none; }</style></head>
      <body><div id="host"><div id="scroller"><div id="content"></div></div></div>
      <script type="module" src="/scrollbar.js"></script></body></html>`;
    route.fulfill({ body: isScript ? made.script : html, contentType: isScript ? "text/javascript" : "text/html" });
  });
  await page.goto("http://scrollbar.test/");
  await page.waitForFunction(() => typeof window.__Scrollbar === "function");
  return page;
}

// The bar measures itself with the frame after it is made.
async function withContent(page, height, isDriven) {
  await page.evaluate(
    ([height, isDriven]) => {
      document.getElementById("content").style.height = `${height}px`;
      window.__bar?.destroy();
      const scroller = document.getElementById("scroller");
      const options = { scroller, content: document.getElementById("content"), host: document.getElementById("host") };
      window.__bar = new window.__Scrollbar(isDriven === undefined ? options : { ...options, isDriven });
    },
    [height, isDriven],
  );
  await page.waitForFunction(() => window.__bar.bar.style.getPropertyValue("--thumb") !== "0px", null, { timeout: 30000 });
}

test("a content only 1 px taller than its scroller shows no scrollbar; 2 px taller does", async (t) => {
  const page = await openScrollerPage(t);
  for (const [height, isScrollable] of [
    [300, false],
    [301, false],
    [302, true],
  ]) {
    await withContent(page, height);
    await page.evaluate(() => document.getElementById("scroller").scrollBy(0, 1));
    const classes = await page.evaluate(() => document.querySelector(".scrollbar").className);
    assert.equal(classes.includes("scrollable"), isScrollable, `content ${height} px: ${classes}`);
  }
});

test("a scroll event that leaves the scroller where it stood does not show the bar; a scroll does", async (t) => {
  const page = await openScrollerPage(t);
  await withContent(page, 3000);
  const shownAfter = (move) =>
    page.evaluate((move) => {
      const scroller = document.getElementById("scroller");
      if (move) scroller.scrollTop += 100;
      // Delivered at once, as the web view delivers the one a long document's layout sets off.
      scroller.dispatchEvent(new Event("scroll"));
      return document.querySelector(".scrollbar").classList.contains("shown");
    }, move);
  assert.equal(await shownAfter(false), false);
  assert.equal(await shownAfter(true), true);
});

test("a very long content shows a 24 px thumb that the pointer drags, and a press on the track pages", async (t) => {
  const page = await openScrollerPage(t);
  await withContent(page, 300_000);
  const thumb = await page.evaluate(() => document.querySelector(".scrollbar .thumb").getBoundingClientRect().toJSON());
  assert.equal(Math.round(thumb.height), 24);
  // The bar shows when the pointer comes over it; then the thumb is dragged 100 px down.
  const x = thumb.x + thumb.width / 2;
  await page.mouse.move(x, thumb.y + 12);
  await page.waitForSelector(".scrollbar.shown");
  await page.mouse.down();
  for (let step = 1; step <= 10; step++) await page.mouse.move(x, thumb.y + 12 + step * 10);
  await page.mouse.up();
  const scrolled = await page.evaluate(() => document.getElementById("scroller").scrollTop);
  const expected = (100 * (300_000 - 300)) / (300 - 4 - 24);
  assert.ok(Math.abs(scrolled - expected) < 2, `scrolled ${scrolled}, expected ${expected}`);
  // A driven thumb moves with the web view's next frame.
  await page.waitForFunction(
    (y) => Math.abs(document.querySelector(".scrollbar .thumb").getBoundingClientRect().y - y) < 1.5,
    thumb.y + 100,
    { timeout: 30000 },
  );

  // A press below the thumb scrolls down by 0.9 of the visible height.
  const bar = await page.evaluate(() => document.querySelector(".scrollbar").getBoundingClientRect().toJSON());
  await page.mouse.click(x, bar.bottom - 5);
  const paged = await page.evaluate(() => document.getElementById("scroller").scrollTop);
  assert.ok(Math.abs(paged - (scrolled + 0.9 * 300)) < 1, `paged to ${paged}`);
});

test("the thumb stands at the scroll's share of its travel, driven by the scroll itself or placed by the script", async (t) => {
  const page = await openScrollerPage(t);
  const canDrive = await page.evaluate(() => CSS.supports("animation-timeline", "--a") && CSS.supports("timeline-scope", "--a"));
  for (const isDriven of canDrive ? [false, true] : [false]) {
    await withContent(page, 3000, isDriven);
    const bar = await page.evaluate(() => {
      const element = document.querySelector(".scrollbar");
      return { top: element.getBoundingClientRect().top, track: element.clientHeight, isDriven: element.classList.contains("driven") };
    });
    assert.equal(bar.isDriven, isDriven);
    const thumb = Math.round((bar.track * 300) / 3000);
    for (const share of [0.3, 1, 0]) {
      await page.evaluate((top) => (document.getElementById("scroller").scrollTop = top), share * 2700);
      await page.waitForFunction(
        (at) => Math.abs(document.querySelector(".scrollbar .thumb").getBoundingClientRect().top - at) < 1,
        bar.top + share * (bar.track - thumb),
        { timeout: 30000 },
      );
    }
  }
  // Destroyed bars leave no timeline names behind.
  await page.evaluate(() => window.__bar.destroy());
  assert.equal(await page.evaluate(() => document.documentElement.style.getPropertyValue("timeline-scope")), "");
  assert.equal(await page.evaluate(() => document.getElementById("scroller").style.getPropertyValue("scroll-timeline-name")), "");
});

test("a bar made while the content around it is still being made reads no layout until the next frame", async (t) => {
  const page = await openScrollerPage(t);
  const reads = await page.evaluate(() => {
    const scroller = document.getElementById("scroller");
    const content = document.getElementById("content");
    content.style.height = "3000px";
    const names = ["scrollTop", "scrollLeft", "scrollHeight", "scrollWidth", "clientHeight", "clientWidth", "offsetHeight"];
    const counted = { reads: 0 };
    for (const name of names) {
      const own = Object.getOwnPropertyDescriptor(Element.prototype, name) ?? Object.getOwnPropertyDescriptor(HTMLElement.prototype, name);
      Object.defineProperty(scroller, name, {
        configurable: true,
        get: () => (counted.reads++, own.get.call(scroller)),
        set: (v) => own.set?.call(scroller, v),
      });
    }
    window.__bar = new window.__Scrollbar({ scroller, content, host: document.getElementById("host") });
    return counted.reads;
  });
  assert.equal(reads, 0);
  // Measured with the frame: a 300 px view of 3000 px shows a thumb a tenth of its track.
  await page.waitForFunction(() => window.__bar.bar.classList.contains("scrollable"), null, { timeout: 30000 });
  const { thumb, track } = await page.evaluate(() => ({
    thumb: document.querySelector(".scrollbar .thumb").getBoundingClientRect().height,
    track: document.querySelector(".scrollbar").clientHeight,
  }));
  assert.ok(Math.abs(thumb - Math.round(track / 10)) <= 1, `thumb ${thumb} of ${track}`);
});

test("dragging a guideline outward by 15 px widens the text by 30 px; dragging to the full room leaves the centred layout", async (t) => {
  const { page, failures } = await openUiPage(t, { width: 1400, height: 700 });
  const right = await page.waitForSelector(".guideline.right");
  const widthOf = () => page.evaluate(() => document.querySelector(".cm-content").getBoundingClientRect().width);
  const before = await widthOf();
  const box = await right.boundingBox();
  const y = box.y + box.height / 2;
  let x = box.x + box.width / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  for (let step = 0; step < 5; step++) await page.mouse.move((x += 3), y);
  await page.mouse.up();
  await page.waitForFunction((width) => document.querySelector(".cm-content").getBoundingClientRect().width === width, before + 30);
  assert.equal(await page.evaluate(() => window.__ui.window.layout), "centered");

  // The left guideline dragged far outward: the column takes the whole room, then the layout is flush.
  const left = await (await page.$(".guideline.left")).boundingBox();
  x = left.x + left.width / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  for (let step = 0; step < 10; step++) await page.mouse.move((x -= 40), y);
  await page.mouse.up();
  await page.waitForFunction(() => window.__ui.window.layout === "flush");
  assert.deepEqual(failures, []);
});
