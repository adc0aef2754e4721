import { test } from "node:test";
import assert from "node:assert/strict";
import { command, probeProgram, startProgram, waitFor, removeHome } from "./harness.mjs";

const language = { LANGUAGE: "en", LANG: "C.UTF-8", LC_ALL: "" };
const evaluate = async (program, label, script) => (await command(program, "probe_eval", { label, script })).value;

test("a setting changed in one window reaches another live and survives a restart", async (t) => {
  let program = await startProgram({ program: probeProgram, env: language, keepHome: true });
  const home = program.home;
  t.after(async () => {
    await program.stop();
    await removeHome(home);
  });
  await waitFor("the page", () => program.run("return document.documentElement.lang === 'en'"));

  await command(program, "open_window");
  await waitFor("the second page", async () => (await evaluate(program, "document-1", "document.documentElement.lang")) === "en");

  // What the settings store of "main" does when the user picks German: store the record, share it.
  const record = { appearance: { language: "de" } };
  await program.run("localStorage.setItem('app.settings', JSON.stringify(arguments[0]))", record);
  assert.equal((await command(program, "share_setting", { key: "app.settings", value: record })).status, 200);
  await waitFor(
    "the second window to follow",
    async () => (await evaluate(program, "document-1", "document.documentElement.lang")) === "de",
  );
  assert.equal(await program.run("return document.documentElement.lang"), "en", "the window that shared it is not told again");

  await program.stop();
  program = await startProgram({ program: probeProgram, env: language, home, keepHome: true });
  await waitFor("the restarted page in German", () => program.run("return document.documentElement.lang === 'de'"));
  assert.deepEqual(JSON.parse(await program.run("return localStorage.getItem('app.settings')")), record);
});
