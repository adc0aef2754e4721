// The makers' event recording in the real makers' build: the Dev menu starts it, the user types,
// the shortcut stops it, and the report is in the page's console.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join, resolve } from "node:path";
import { command, englishLocale, programWindows, startProgram, waitFor } from "../e2e/harness.mjs";

const makersProbe = join(resolve(import.meta.dirname, "../.."), "build-makers", "lumisoria_probe");
const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

async function recordingLabel(program) {
  const tree = (await command(program, "probe_menu_tree")).value;
  return tree.find((item) => item.id === "dev").items.find((item) => item.id === "recordEvents").label;
}

test("recording from the Dev menu reports the typing in the console when the shortcut stops it", async (t) => {
  const program = await startProgram({ program: makersProbe, env: englishLocale });
  t.after(() => program.stop());
  await waitFor("the page", () => program.run("return document.querySelector('.cm-content') !== null"), { timeout: 60000 });
  await waitFor("the window", () => programWindows().length > 0);
  // The page tells the menus its own language two frames after its start: on a busy machine those
  // frames can come after the German request below, which that would undo.
  await program.run(
    "return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() => done(true)))))",
  );
  await program.run(`window.__reports = [];
    const info = console.info.bind(console);
    console.info = (...parts) => { window.__reports.push(parts.join(" ")); info(...parts); };`);
  const [id] = programWindows();
  xdotool("windowfocus", "--sync", id);
  xdotool("mousemove", "--window", id, "400", "300", "click", "1");
  await waitFor("the editor focused", () => program.run("return document.activeElement?.classList.contains('cm-content') === true"));

  await command(program, "probe_choose", { id: "recordEvents" });
  await waitFor("the item to offer stopping", async () => (await recordingLabel(program)) === "Stop Recording Events");
  xdotool("type", "--delay", "30", "Hi");
  await waitFor("the typed text", () => program.run("return document.querySelector('.cm-content').textContent === 'Hi'"));
  xdotool("key", "ctrl+shift+r");
  await waitFor("the report", () => program.run("return window.__reports.length === 1"));
  await waitFor("the item to offer starting", async () => (await recordingLabel(program)) === "Start Recording Events");

  const report = await program.run("return window.__reports[0]");
  const lines = report.split("\n");
  assert.match(lines[0], /^Lumisoria events, recorded \d{4}-\d\d-\d\d \d\d:\d\d:\d\d, \d+\.\d s$/);
  assert.match(lines[1], /^Start: Text View, \w+ layout, \d+×\d+, \w+ theme, untitled$/);
  assert.ok(report.includes("Document at the start (0 characters, 1 lines), caret 0 (1:0):\n<<<\n\n>>>"), report);
  assert.match(report, /\n +\d+\.\d\d {2}type "Hi" in editor\n {11}→ caret 2 \(1:2\)\n/);
  assert.ok(report.endsWith("Document at the end (2 characters, 1 lines), caret 2 (1:2):\n<<<\nHi\n>>>"), report);
  // The shortcut that stopped the recording is no event of it.
  assert.ok(!report.includes("Mod+Shift+R"), report);

  // A new language relabels the item in its state's words.
  await command(program, "set_language", { language: "de" });
  await waitFor("the German item", async () => (await recordingLabel(program)) === "Aufzeichnung starten");
});
