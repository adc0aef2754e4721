import { test } from "node:test";
import assert from "node:assert/strict";
import { programWindows, startProgram, waitFor } from "./harness.mjs";

test("the program shows its window with the embedded page, and the page runs scripts", async (t) => {
  // A copy in an empty folder: the page can only come from the table compiled into the program.
  const program = await startProgram({ copy: true });
  t.after(() => program.stop());

  const page = await waitFor("the page to mount", async () => {
    const state = await program.run(`return {
      href: location.href,
      title: document.title,
      mounted: document.querySelector('#app .app > .main') !== null,
      label: window.__LUMISORIA__ && window.__LUMISORIA__.label,
      scripts: [...document.scripts].map((s) => s.src),
    }`);
    return state.mounted ? state : null;
  });
  assert.equal(page.href, "lumisoria://app/index.html");
  assert.equal(page.title, "Lumisoria");
  assert.equal(page.label, "main");
  assert.match(page.scripts[0], /^lumisoria:\/\/app\/assets\/index-[\w-]{8}\.js$/);

  assert.equal(await program.run("return arguments[0] + arguments[1];", 40, 2), 42);

  // The mounted page shows its window.
  await waitFor("the window to be visible", () => programWindows().length > 0);
});
