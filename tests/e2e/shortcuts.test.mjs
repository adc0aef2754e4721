// The user's shortcuts in the real program: a combination given to another action in the settings
// sidebar reaches the editor's keymap, a reserved one is refused, and a window closed while it
// records keys leaves the other windows' menu accelerators working.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { clickInWindow, command, englishLocale, probeProgram, startProgram, storeLocally, visibleWindows, waitFor } from "./harness.mjs";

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

// Opens the settings sidebar of a window (`run` runs a script in its page) at its shortcuts.
async function openShortcuts(run) {
  await waitFor("the settings button", () => run("return document.querySelector('.toolbar .button.settings') !== null"));
  await run(
    "document.querySelector('.toolbar .button.settings').dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0 }))",
  );
  await waitFor("the shortcuts in the settings sidebar", () =>
    run("return document.querySelector('.sidebar.settings.shown .section.shortcuts .param.shortcut') !== null"),
  );
}

const control = (id) => `.sidebar.settings .section.shortcuts .param[data-key="${id}"] .shortcut`;
const shownKeys = (program, id) => program.run(`return document.querySelector(arguments[0]).textContent.trim()`, control(id));
const noteText = (program) => program.run("return document.querySelector('.sidebar.settings .shortcut-note')?.textContent ?? null");

// Clicks an action's shortcut control in the first window and waits for it to record. The click
// waits until the control is in the middle of the sidebar, nothing moves any more (the sidebar
// slides in) and the control is what the point hits.
async function startRecording(program, name, id) {
  let last = null;
  const [x, y] = await waitFor("the control in place", async () => {
    const at = await program.run(
      `const button = document.querySelector(arguments[0]);
       // The sidebar's own room scrolls; scrolling into view would shift the whole page too.
       const room = button.closest(".room");
       const off = button.getBoundingClientRect().top - room.getBoundingClientRect().top - room.clientHeight / 2;
       if (Math.abs(off) > 40) room.scrollTop += off;
       const moving = document.getAnimations().some((each) => each.playState === "running" && each.effect?.target?.contains?.(button));
       const r = button.getBoundingClientRect();
       const [x, y] = [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
       return !moving && button.contains(document.elementFromPoint(x, y)) ? [x, y] : null;`,
      control(id),
    );
    const isStill = at !== null && last !== null && at[0] === last[0] && at[1] === last[1];
    last = at;
    return isStill ? at : null;
  });
  xdotool("windowfocus", "--sync", visibleWindows(name)[0]);
  await clickInWindow(program, visibleWindows(name)[0], x, y);
  await waitFor("the control recording", async () => (await shownKeys(program, id)) === "Press the keys…");
}

async function focusEditor(program, name) {
  xdotool("windowfocus", "--sync", visibleWindows(name)[0]);
  await program.run("document.querySelector('.cm-content').focus()");
  await waitFor("the editor focused", () => program.run("return document.activeElement?.classList.contains('cm-content') === true"));
}

// The program on a file, with the keys pressed for an action in its shortcut settings.
async function entered(t, name, text, id, keys) {
  const program = await editorWith(t, name, text, {});
  await openShortcuts((script) => program.run(script));
  await startRecording(program, name, id);
  xdotool("key", keys);
  return program;
}

test("Ctrl+B given to Italic in the shortcut settings makes a word italic, and Save writes it", async (t) => {
  const name = "word.md";
  const program = await entered(t, name, "A word", "italic", "ctrl+b");
  await waitFor("the note", async () => (await noteText(program)) === "Ctrl+B is now Italic’s. Bold has none.");
  assert.equal(await shownKeys(program, "italic"), "Ctrl+B");
  assert.equal(await shownKeys(program, "bold"), "no shortcut");

  await focusEditor(program, name);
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

test("Ctrl+C entered for Bold is refused as the system's, and Bold keeps Ctrl+B", async (t) => {
  const program = await entered(t, "copy.md", "Copy", "bold", "ctrl+c");
  await waitFor("the note", async () => (await noteText(program)) === "Ctrl+C is the system’s, for Copy.");
  assert.equal(await shownKeys(program, "bold"), "Ctrl+B");
  assert.equal(await program.run("return JSON.parse(localStorage.getItem('app.settings') ?? '{}').shortcuts ?? null"), null);
});

test("a window closed while recording keys in its settings sidebar leaves Ctrl+S working in the other window", async (t) => {
  const name = "keys.md";
  const program = await editorWith(t, name, "Keys", {});
  assert.equal((await command(program, "open_window")).value, null);
  await waitFor("the second page", async () => (await evaluate(program, "document-1", "document.readyState")) === "complete");
  const second = (script) => evaluate(program, "document-1", `(() => { ${script} })()`);
  await openShortcuts(second);

  // A click on Save's control starts the recording, which holds the window's accelerators.
  await second(
    `document.querySelector(${JSON.stringify(control("save"))}).dispatchEvent(new MouseEvent("click", { bubbles: true, detail: 1 }));`,
  );
  await waitFor(
    "the second window recording",
    async () =>
      (await second(`return document.querySelector(${JSON.stringify(control("save"))}).textContent.trim();`)) === "Press the keys…",
  );
  // A command sent after the hold is answered after it: the hold is in place.
  await second(
    `window.__answered = null;
     fetch("lumisoria://app/__cmd/probe_label", { method: "POST", headers: { "content-type": "application/json" }, body: "{}" })
       .then((reply) => { window.__answered = reply.status; });`,
  );
  await waitFor("the keys held", async () => (await second("return window.__answered;")) === 200);
  await second(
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
