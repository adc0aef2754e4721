// The export dispatch in Chromium: pictures a format does not take are drawn by the browser's own
// decoders and handed to the writer as PNG.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { bundleModule, launchBrowser, serveBuild } from "./harness.mjs";

const picture = (format) => [...execFileSync("convert", ["-size", "9x6", "gradient:red-blue", `${format}:-`])];
const svg = [...Buffer.from('<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20"><circle cx="10" cy="10" r="8"/></svg>')];

test("rich text gets GIF, BMP, WebP and SVG pictures as PNG, Word gets an SVG with a PNG twin twice its size", async (t) => {
  const [site, browser, exporter] = await Promise.all([
    serveBuild(),
    launchBrowser(),
    bundleModule("tests/browser/export-entry.mjs", "exporter", { isOneFile: true }),
  ]);
  t.after(async () => {
    await browser.close();
    await site.close();
  });
  const page = await browser.newPage();
  await page.route("**/__test/exporter.js", (route) => route.fulfill({ body: exporter, contentType: "text/javascript" }));
  await page.goto(site.url + "__test/blank");
  await page.evaluate(() => import("/__test/exporter.js"));
  const entries = [
    ["assets/a.gif", picture("gif")],
    ["assets/a.bmp", picture("bmp")],
    ["assets/a.webp", picture("webp")],
    ["assets/a.svg", svg],
    ["assets/a.jpg", picture("jpeg")],
  ];
  const text = entries.map(([path]) => `![${path}](${path})`).join("\n\n");
  const rtf = await page.evaluate(([given, list]) => window.exporter.pictures(given, "rtf", list), [text, entries]);
  assert.deepEqual(rtf, {
    "assets/a.gif": { kind: "png", width: 9, height: 6, png: null },
    "assets/a.bmp": { kind: "png", width: 9, height: 6, png: null },
    "assets/a.webp": { kind: "png", width: 9, height: 6, png: null },
    "assets/a.svg": { kind: "png", width: 30, height: 20, png: null },
    "assets/a.jpg": { kind: "jpeg", width: 9, height: 6, png: null },
  });
  const docx = await page.evaluate(([list]) => window.exporter.pictures("![v](assets/a.svg)", "docx", list), [entries]);
  assert.deepEqual(docx, { "assets/a.svg": { kind: "svg", width: 30, height: 20, png: [60, 40] } });
});
