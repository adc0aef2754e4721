import { test } from "node:test";
import assert from "node:assert/strict";
import { fileURLToPath } from "node:url";
import { launchBrowser } from "./harness.mjs";
import { bundleEntry } from "./editor-page.mjs";

const root = fileURLToPath(new URL("../../", import.meta.url));
const entryCode = `
import { fadeBy, fold, startMotion } from "${root}web/ui/titlebar/motion";
window.__fold = fold;
window.__motion = { fadeBy, startMotion };
`;

async function openMotionPage(t) {
  const [browser, made] = await Promise.all([launchBrowser(), bundleEntry(entryCode, "motion")]);
  t.after(() => browser.close());
  const page = await browser.newPage();
  await page.route("http://motion.test/**", (route) => {
    const isScript = route.request().url().endsWith("/motion.js");
    const html = `<!doctype html><html><head><style>
      .list { position: relative; display: flex; flex-direction: column; row-gap: 6px; width: 300px; }
      .item { height: 40px; background: #ddd; }
      </style></head><body><div class="list"><div class="item" id="a"><span>a</span></div>
      <div class="item" id="b" style="margin-top: -6px"><span>b</span></div><div class="item" id="c"><span>c</span></div></div>
      <script type="module" src="/motion.js"></script></body></html>`;
    route.fulfill({ body: isScript ? made.script : html, contentType: isScript ? "text/javascript" : "text/html" });
  });
  await page.goto("http://motion.test/");
  await page.waitForFunction(() => typeof window.__fold === "function");
  return page;
}

test("closing an item whose top margin is negative takes it out of the flow at once and ends after the fold duration", async (t) => {
  const page = await openMotionPage(t);
  const started = await page.evaluate(() => {
    const item = document.getElementById("b");
    window.__done = null;
    const from = performance.now();
    window.__fold(item, false, () => (window.__done = performance.now() - from));
    return { position: getComputedStyle(item).position, cTop: document.getElementById("c").getBoundingClientRect().top };
  });
  assert.equal(started.position, "absolute");
  // The next item moved up into its place at once.
  assert.equal(started.cTop, await page.evaluate(() => document.getElementById("a").getBoundingClientRect().bottom + 6));
  const took = await page.waitForFunction(() => window.__done).then((handle) => handle.jsonValue());
  assert.ok(took >= 195, `done after ${took} ms`);
});

test("opening an item grows it by height to its own and clears the fold's styles", async (t) => {
  const page = await openMotionPage(t);
  const early = await page.evaluate(() => {
    const item = document.getElementById("c");
    window.__done = false;
    window.__fold(item, true, () => (window.__done = true));
    // At its start the item has the closed height.
    return { height: item.getBoundingClientRect().height, isFolding: item.classList.contains("folding") };
  });
  assert.equal(early.height, 0);
  assert.equal(early.isFolding, true);
  await page.waitForFunction(() => window.__done);
  const end = await page.evaluate(() => {
    const item = document.getElementById("c");
    return {
      height: item.getBoundingClientRect().height,
      style: item.getAttribute("style") ?? "",
      isFolding: item.classList.contains("folding"),
    };
  });
  assert.deepEqual(end, { height: 40, style: "", isFolding: false });
});

test("once the fade property is registered, a fade eases through the values between instead of jumping", async (t) => {
  const page = await openMotionPage(t);
  const opacityMidway = () =>
    page.evaluate(() => {
      const item = document.getElementById("a");
      const animation = window.__motion.fadeBy(
        item,
        [
          [0, 0],
          [1, 1],
        ],
        { duration: 1000, easing: "linear" },
      );
      animation.pause();
      animation.currentTime = 500;
      const opacity = Number(getComputedStyle(item).opacity);
      animation.cancel();
      return opacity;
    });
  // Unregistered, a custom property flips at the halfway point.
  assert.ok([0, 1].includes(await opacityMidway()));
  await page.evaluate(() => window.__motion.startMotion());
  assert.ok(Math.abs((await opacityMidway()) - 0.5) < 0.05);
  assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue("--motion--fold--duration")), "0.2s");
});
