// The look commands of the page in the real program: each answers for the calling window.
import { test } from "node:test";
import assert from "node:assert/strict";
import { command, startProgram, waitFor } from "./harness.mjs";

test("the look commands answer the calling window and refuse colours that are not bytes", async (t) => {
  const program = await startProgram();
  t.after(() => program.stop());
  await waitFor("the page to mount", () => program.run("return document.querySelector('#app .app > .main') !== null"));

  const answers = [];
  for (const [name, args] of [
    ["set_title_bar", { red: 27, green: 27, blue: 27, fading: true }],
    ["set_background", { red: 27, green: 27, blue: 27 }],
    ["set_theme", { theme: null }],
    ["set_theme", { theme: "dark" }],
    ["set_title_hidden", { hidden: true }],
  ]) {
    answers.push((await command(program, name, args)).value);
  }
  assert.deepEqual(answers, [null, null, null, null, null]);
  // Without a header bar drawn by GTK (no compositing manager here) there is no radius.
  assert.deepEqual(await command(program, "window_corners"), { status: 200, type: "application/json", value: 0 });
  const accent = await command(program, "system_accent");
  assert.deepEqual([accent.status, accent.value], [200, null]);
  const density = await command(program, "screen_density");
  assert.equal(density.status, 200);
  assert.ok(density.value === null || (density.value >= 20 && density.value <= 600), String(density.value));

  for (const args of [
    { red: 300, green: 0, blue: 0 },
    { red: 1.5, green: 0, blue: 0 },
    { green: 0, blue: 0 },
  ]) {
    assert.equal((await command(program, "set_title_bar", args)).status, 400, JSON.stringify(args));
  }
});
