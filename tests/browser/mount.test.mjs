import { test } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, serveBuild } from "./harness.mjs";

test("the built page mounts its interface in a plain browser", async (t) => {
  const site = await serveBuild();
  const browser = await launchBrowser();
  t.after(async () => {
    await browser.close();
    await site.close();
  });
  const page = await browser.newPage();
  const failures = [];
  page.on("pageerror", (error) => failures.push(error.message));
  await page.goto(site.url);
  await page.waitForSelector("#app .app > .main", { state: "attached" });
  assert.deepEqual(failures, []);
  assert.equal(await page.title(), "Lumisoria");
  assert.ok(await page.evaluate(() => document.documentElement.classList.contains("linux")));
});
