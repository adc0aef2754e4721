import { test } from "node:test";
import assert from "node:assert/strict";
import { openBuiltPage } from "./harness.mjs";

test("the built page mounts its interface in a plain browser", async (t) => {
  const { page, failures } = await openBuiltPage(t);
  await page.waitForSelector("#app .app > .main", { state: "attached" });
  assert.deepEqual(failures, []);
  assert.equal(await page.title(), "Lumisoria");
  assert.ok(await page.evaluate(() => document.documentElement.classList.contains("linux")));
});
