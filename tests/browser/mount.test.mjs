import { test } from "node:test";
import assert from "node:assert/strict";
import { openBuiltPage } from "./harness.mjs";

test("the built page mounts its interface in a plain browser", async (t) => {
  const { page, failures } = await openBuiltPage(t);
  await page.waitForSelector("#app .app > .main .cm-content");
  assert.deepEqual(failures, []);
  // A new document in a plain tab is the sample document, and the tab is titled by it.
  await page.waitForFunction(() => document.title === "basic.md");
  assert.match(await page.textContent(".cm-content"), /Editor sample/);
  assert.ok(await page.evaluate(() => document.documentElement.classList.contains("linux")));
});
