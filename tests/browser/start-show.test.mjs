// The built page as the program runs it, its commands answered by a stand-in: the window is asked
// to show before the interface is built, in the task that builds it, so that the native side maps
// the window while the page is being made and no frame or event comes between the two.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openBuiltPage } from "./harness.mjs";

test("the window is asked to show before the interface is built, and nothing runs between", async (t) => {
  const { page } = await openBuiltPage(t, {
    prepare: (page) =>
      page.addInitScript(() => {
        window.__LUMISORIA__ = {};
        window.__shown = null;
        const real = window.fetch.bind(window);
        window.fetch = (url, init) => {
          const text = String(url);
          if (!text.startsWith("lumisoria://app/__cmd/")) return real(url, init);
          const name = decodeURIComponent(text.slice("lumisoria://app/__cmd/".length));
          if (name === "show_window" && window.__shown === null) {
            const built = () => document.querySelector("#app .main .cm-content") !== null;
            window.__shown = { isBuiltAtRequest: built(), isBuiltAtNextTask: null };
            setTimeout(() => (window.__shown.isBuiltAtNextTask = built()), 0);
          }
          return Promise.resolve(new Response("null", { headers: { "content-type": "application/json" } }));
        };
      }),
  });
  await page.waitForFunction(() => typeof window.__shown?.isBuiltAtNextTask === "boolean", null, { timeout: 60000 });
  assert.deepEqual(await page.evaluate(() => window.__shown), { isBuiltAtRequest: false, isBuiltAtNextTask: true });
});
