import { test } from "node:test";
import assert from "node:assert/strict";
import { command, probeProgram, startProgram, waitFor } from "./harness.mjs";

test("the system's language reaches the page and the native texts, and set_language changes them", async (t) => {
  const program = await startProgram({ program: probeProgram, env: { LANGUAGE: "ja:de", LANG: "C.UTF-8", LC_ALL: "" } });
  t.after(() => program.stop());
  await waitFor("the page", () => program.run("return document.readyState === 'complete'"));

  const languages = (await command(program, "system_languages")).value;
  assert.equal(languages[0], "ja");
  await waitFor("the page's language", () => program.run("return document.documentElement.lang === 'ja'"));
  assert.equal((await command(program, "probe_say", { key: "menu.clearRecent" })).value, "メニューを消去");

  // The page tells the native side its language two frames after it applied it; let that go first.
  await program.run(
    "return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() => done(true)))))",
  );
  assert.equal((await command(program, "set_language", { language: "de" })).status, 200);
  assert.equal((await command(program, "probe_say", { key: "menu.clearRecent" })).value, "Einträge löschen");
  const menu = (await command(program, "probe_menu")).value;
  assert.ok(menu, "the window has a menu bar");
  assert.deepEqual(menu.labels, ["_Datei", "_Bearbeiten", "_Ansicht", "_Hilfe"]);
});
