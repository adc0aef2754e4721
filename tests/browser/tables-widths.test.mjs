// Fit-to-content table columns in Chromium: a picture that loads late widens its column once its
// size is known.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { openStatePage } from "./state-page.mjs";

const wide = execFileSync("convert", ["-size", "320x24", "xc:#3060c0", "png:-"]);

test("a fit column is measured again when the picture in it loads", async (t) => {
  const doc = "| a | b |\n| - | - |\n| ![p](wide.png) | x |\n\nAfter.";
  const { page, failures } = await openStatePage(t, doc);
  let asked = false;
  let release;
  const released = new Promise((done) => (release = done));
  // The picture is held back until the first widths are read.
  await page.route("http://state.test/pictures/**", async (route) => {
    asked = true;
    await released;
    await route.fulfill({ body: wide, contentType: "image/png" });
  });
  await page.evaluate(() => window.__fmt.picturesFrom("http://state.test/pictures/"));
  const columnWidth = () => page.evaluate(() => [...document.querySelectorAll(".cm-col-0")].pop().getBoundingClientRect().width);
  const deadline = Date.now() + 60_000;
  while (!asked && Date.now() < deadline) await new Promise((done) => setTimeout(done, 50));
  assert.ok(asked, "the picture was asked for");
  const before = await columnWidth();
  assert.ok(before < 200, `before the load the column is narrow (${before})`);
  release();
  await page.waitForFunction(() => [...document.querySelectorAll(".cm-col-0")].pop().getBoundingClientRect().width >= 320, null, {
    timeout: 60_000,
  });
  assert.deepEqual(failures, []);
});
