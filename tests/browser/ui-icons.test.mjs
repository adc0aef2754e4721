import { test } from "node:test";
import assert from "node:assert/strict";
import { fileURLToPath } from "node:url";
import { launchBrowser } from "./harness.mjs";
import { bundleEntry } from "./editor-page.mjs";

const root = fileURLToPath(new URL("../../", import.meta.url));

// A contact sheet: every icon at every size.
const entryCode = `
import { mount } from "svelte";
import Icon from "${root}web/ui/kit/Icon.svelte";
import { iconNames, iconSizes } from "${root}web/ui/kit/index";
const sheet = document.getElementById("app");
for (const name of iconNames) for (const size of Object.keys(iconSizes)) {
  const cell = document.createElement("span");
  cell.className = "cell";
  cell.dataset.size = size;
  sheet.append(cell);
  mount(Icon, { target: cell, props: { name, size } });
}
`;

test("every icon draws a whole number of pixels wide at 1× and 2×, with the size's stroke", async (t) => {
  const [browser, made] = await Promise.all([launchBrowser(), bundleEntry(entryCode, "icons")]);
  t.after(() => browser.close());
  for (const ratio of [1, 2]) {
    const page = await browser.newPage({ viewport: { width: 1200, height: 900 }, deviceScaleFactor: ratio });
    await page.route("http://icons.test/**", (route) => {
      const isScript = route.request().url().endsWith("/icons.js");
      const html = `<!doctype html><html><head><style>${made.css} .cell { display: inline-block; margin: 3px; }</style></head>
        <body><div id="app"></div><script type="module" src="/icons.js"></script></body></html>`;
      route.fulfill({ body: isScript ? made.script : html, contentType: isScript ? "text/javascript" : "text/html" });
    });
    await page.goto("http://icons.test/");
    await page.waitForFunction(() => document.querySelectorAll("svg.icon").length === 90 * 4);
    const icons = await page.$$eval("svg.icon", (list) =>
      list.map((svg) => {
        const box = svg.getBoundingClientRect();
        const view = svg.viewBox.baseVal;
        const path = svg.querySelector("path");
        return {
          name: svg.dataset.icon,
          size: svg.parentElement.dataset.size,
          width: box.width,
          odd: svg.classList.contains("odd"),
          // The drawn stroke in CSS pixels: its width in view-box units times the scale.
          stroke: Number(path.getAttribute("stroke-width")) * (box.height / view.height),
        };
      }),
    );
    const strokes = { large: 1.25, medium: 1.35, small: 1.07, micro: 1.35 };
    for (const icon of icons) {
      const where = `${icon.name} ${icon.size} at ${ratio}×`;
      assert.ok(Number.isInteger(icon.width), `${where} is ${icon.width} px wide`);
      assert.ok(Number.isInteger(icon.width * ratio), `${where} ends between device pixels`);
      assert.equal(icon.odd, icon.width % 2 === 1, where);
      // The bold letter draws heavier on purpose; every other first path has the size's stroke.
      if (icon.name !== "bold") assert.ok(Math.abs(icon.stroke - strokes[icon.size]) < 0.01, `${where} strokes ${icon.stroke} px`);
    }
    await page.close();
  }
});
