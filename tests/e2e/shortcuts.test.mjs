// The user's shortcuts in the real program: a combination given to another action reaches the
// editor's keymap, and a window closed while it records keys leaves the other windows' menu
// accelerators working.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { command, englishLocale, probeProgram, startProgram, storeLocally, visibleWindows, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const fileText = (program, name) => readFileSync(join(program.home, "work", name), "utf8");
const docText = (program) => program.run("return document.querySelector('.cm-content').cmTile.root.view.state.doc.toString();");
const evaluate = async (program, label, script) => (await command(program, "probe_eval", { label, script })).value;

// The program on a file, with app settings stored as the settings sidebar stores them.
async function editorWith(t, name, text, appSettings) {
  const program = await startProgram({
    program: probeProgram,
    env: englishLocale,
    prepare: (home) => {
      storeLocally(home, { "app.settings": appSettings });
      const path = join(home, "work", name);
      writeFileSync(path, text);
      return [path];
    },
  });
  t.after(() => program.stop());
  await waitFor("the text drawn", async () => (await docText(program)) === text);
  await waitFor("the window", () => visibleWindows(name).length === 1);
  await focusEditor(program, name);
  return program;
}

async function focusEditor(program, name) {
  xdotool("windowfocus", "--sync", visibleWindows(name)[0]);
  await program.run("document.querySelector('.cm-content').focus()");
  await waitFor("the editor focused", () => program.run("return document.activeElement?.classList.contains('cm-content') === true"));
}

test("Ctrl+B given to Italic makes a word italic, and Save writes it", async (t) => {
  const name = "word.md";
  const program = await editorWith(t, name, "A word", { shortcuts: { styles: { italic: "Mod+B", bold: "" } } });
  xdotool("key", "End", "ctrl+shift+Left");
  await waitFor("the word selected", () =>
    program.run(
      "const { from, to } = document.querySelector('.cm-content').cmTile.root.view.state.selection.main; return from === 2 && to === 6;",
    ),
  );
  xdotool("key", "ctrl+b");
  await waitFor("the word italic", async () => (await docText(program)) === "A *word*");
  xdotool("key", "ctrl+s");
  await waitFor("the file saved", () => fileText(program, name) === "A *word*");
});

test("a window closed while recording keys leaves Ctrl+S working in the other window", async (t) => {
  const name = "keys.md";
  const program = await editorWith(t, name, "Keys", {});
  assert.equal((await command(program, "open_window")).value, null);
  await waitFor("the second page", async () => (await evaluate(program, "document-1", "document.readyState")) === "complete");

  // What the shortcut control of the second window does when it starts recording.
  await evaluate(
    program,
    "document-1",
    `window.__held = "sent";
     fetch("lumisoria://app/__cmd/hold_shortcuts", { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ held: true }) })
       .then((reply) => { window.__held = reply.status; });`,
  );
  await waitFor("the keys held", async () => (await evaluate(program, "document-1", "window.__held")) === 200);
  await evaluate(
    program,
    "document-1",
    `fetch("lumisoria://app/__cmd/" + encodeURIComponent("plugin:window|close"), { method: "POST", headers: { "content-type": "application/json" }, body: "{}" });`,
  );
  await waitFor("the second window gone", async () => !(await command(program, "probe_windows")).value.labels.includes("document-1"));

  await focusEditor(program, name);
  xdotool("key", "End");
  xdotool("type", "--delay", "30", " saved");
  await waitFor("the keys typed", async () => (await docText(program)) === "Keys saved");
  xdotool("key", "ctrl+s");
  await waitFor("the file saved", () => fileText(program, name) === "Keys saved");
});
