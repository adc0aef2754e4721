import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { command, probeProgram, programWindows, startProgram, waitFor } from "./harness.mjs";

async function started(t) {
  const program = await startProgram({ program: probeProgram, env: { LANGUAGE: "en", LANG: "C.UTF-8", LC_ALL: "" } });
  t.after(() => program.stop());
  await waitFor("the page", () => program.run("return document.querySelector('.cm-content') !== null"));
  await waitFor("the window", () => programWindows().length > 0);
  return program;
}

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

// Focuses the "main" window and clicks into its editor, as a user would before typing.
function focusEditor() {
  const [id] = programWindows();
  xdotool("windowfocus", "--sync", id);
  xdotool("mousemove", "--window", id, "400", "300", "click", "1");
  return id;
}

const windows = async (program) => (await command(program, "probe_windows")).value;

test("Ctrl+N opens a second window and an Alt tap shows the menu bar, a second hides it", async (t) => {
  const program = await started(t);
  focusEditor();
  assert.equal((await command(program, "probe_menu")).value.visible, false, "the bar starts hidden");
  xdotool("key", "alt");
  await waitFor("the bar to show", async () => (await command(program, "probe_menu")).value.visible === true);
  xdotool("key", "alt");
  await waitFor("the bar to hide", async () => (await command(program, "probe_menu")).value.visible === false);

  xdotool("key", "ctrl+n");
  await waitFor("document-1", async () => (await windows(program)).labels.includes("document-1"));
  assert.deepEqual((await windows(program)).labels.sort(), ["document-1", "main"]);
});

test("Ctrl+C and Ctrl+V copy and paste in the editor", async (t) => {
  const program = await started(t);
  focusEditor();
  xdotool("type", "--delay", "20", "Hello there");
  await waitFor("the typed text", () => program.run("return document.querySelector('.cm-content').textContent.includes('Hello there')"));
  xdotool("key", "ctrl+a");
  xdotool("key", "ctrl+c");
  xdotool("key", "End");
  xdotool("key", "ctrl+v");
  await waitFor("the pasted text", () =>
    program.run("return document.querySelector('.cm-content').textContent.includes('Hello thereHello there')"),
  );
});

test("Ctrl+Q quits a program whose document is untouched", async (t) => {
  await started(t);
  focusEditor();
  xdotool("key", "ctrl+q");
  await waitFor("the program to end", () => programWindows().length === 0);
});

test("a toggle shortcut toggles exactly once", async (t) => {
  const program = await started(t);
  focusEditor();
  const shown = () => program.run("return localStorage.getItem('toolbar.isShown')");
  assert.equal(await shown(), null);
  xdotool("key", "ctrl+alt+Up");
  await waitFor("the toolbar to fold", async () => (await shown()) === "false");
  xdotool("key", "ctrl+alt+Up");
  await waitFor("the toolbar to come back", async () => (await shown()) === "true");
  // One more frame for a second run of the same key, which would flip it back.
  await program.run("return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))");
  assert.equal(await shown(), "true");
});

// The web view hands a key the page leaves unhandled back to the window once the page has
// answered: on a busy page, the Alt of Alt+H comes back after the H.
test("Alt+H held while the page is busy with the Alt keeps the Help menu open when Alt comes up", async (t) => {
  const program = await started(t);
  focusEditor();
  await program.run(`
    window.__keys = [];
    addEventListener("keydown", (event) => {
      if (event.key !== "Alt") return;
      const end = performance.now() + 1000;
      while (performance.now() < end);
      window.__keys.push("down");
    }, true);
    addEventListener("keyup", (event) => event.key === "Alt" && window.__keys.push("up"), true);
  `);
  const menu = async () => (await command(program, "probe_menu")).value;
  xdotool("keydown", "alt");
  // A test that fails before Alt comes up must not leave it held for the tests after it.
  let isAltDown = true;
  t.after(() => isAltDown && xdotool("keyup", "alt"));
  xdotool("key", "h");
  await waitFor("the page done with the Alt", () => program.run("return window.__keys.includes('down')"));
  await waitFor("the Help menu", async () => (await menu()).open.includes("_Help"));
  xdotool("keyup", "alt");
  isAltDown = false;
  await waitFor("the page given Alt's release", () => program.run("return window.__keys.includes('up')"));
  assert.deepEqual(await menu(), { labels: ["_File", "_Edit", "_View", "_Help"], visible: true, open: ["_Help"] });
  xdotool("key", "Escape", "Escape");
  await waitFor("the bar hidden", async () => (await menu()).visible === false);
});
