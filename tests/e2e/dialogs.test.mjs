import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { command, newWindow, probeProgram, programWindows, startProgram, visibleWindows, waitFor } from "./harness.mjs";

async function started(t) {
  const program = await startProgram({ program: probeProgram });
  t.after(() => program.stop());
  await waitFor("the page", () => program.run("return document.readyState === 'complete'"));
  return program;
}

// Starts a dialog from the page without waiting; its answer lands in window.__answer.
function ask(program, operation, args) {
  return program.run(
    `window.__answer = undefined;
     fetch("lumisoria://app/__cmd/" + encodeURIComponent("plugin:dialog|" + arguments[0]), {
       method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(arguments[1]),
     }).then((r) => r.json()).then((v) => { window.__answer = { value: v }; });`,
    operation,
    args,
  );
}

function press(windowName, key) {
  const [id] = visibleWindows(windowName);
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  execFileSync("xdotool", ["key", key]);
}

test("a message dialog answers with the label of the pressed button, or null when closed", async (t) => {
  const program = await started(t);
  const buttons = { yes: "Save", no: "Don’t Save", cancel: "Cancel" };
  await ask(program, "message", { title: "Save “Notes”?", message: "Your changes will be lost.", kind: "warning", buttons });
  await waitFor("the dialog", () => visibleWindows("Save “Notes”?").length === 1);
  // The page stays responsive while the dialog is open: no nested main loop holds the bridge.
  assert.equal(await program.run("return 6 * 7"), 42);
  press("Save “Notes”?", "Return");
  const pressed = await waitFor("the answer", () => program.run("return window.__answer"));
  assert.deepEqual(pressed, { value: "Save" });

  await ask(program, "message", { title: "Close?", kind: "error", buttons: { ok: "Close Anyway", cancel: "Cancel" } });
  await waitFor("the dialog", () => visibleWindows("Close?").length === 1);
  press("Close?", "Escape");
  assert.deepEqual(await waitFor("the answer", () => program.run("return window.__answer")), { value: null });
});

const english = { LANGUAGE: "en", LANG: "C.UTF-8", LC_ALL: "" };
const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

// Types into a dialog: its field's text replaced by the given text, then Return.
function fill(id, text) {
  xdotool("windowfocus", "--sync", id);
  xdotool("key", "ctrl+a");
  xdotool("type", "--delay", "10", text);
  xdotool("key", "Return");
}

// The one visible program window that was not there before.
test("saving over an existing file through the Save dialog asks first, and a refusal leaves the file as it was", async (t) => {
  const program = await startProgram({ program: probeProgram, env: english });
  t.after(() => program.stop());
  const report = join(program.home, "work", "report.md");
  writeFileSync(report, "Old report.\n");
  await waitFor("the editor", () => program.run("return document.querySelector('.cm-content') !== null"));
  await waitFor("the untitled window", () => visibleWindows("Untitled").length === 1);
  const [main] = visibleWindows("Untitled");
  xdotool("windowfocus", "--sync", main);
  xdotool("mousemove", "--window", main, "500", "300", "click", "1");
  xdotool("type", "--delay", "20", "Mine.");
  await waitFor("the typed text", () => program.run("return document.querySelector('.cm-content').innerText.includes('Mine.')"));

  // The file picked by its full name: the dialog's own confirmation is asked.
  xdotool("key", "ctrl+s");
  await waitFor("the Save dialog", () => visibleWindows("Save").length === 1);
  const [dialog] = visibleWindows("Save");
  const before = programWindows();
  fill(dialog, report);
  const confirmation = await newWindow("the question whether to replace report.md", before);
  assert.equal(readFileSync(report, "utf8"), "Old report.\n", "nothing written while the question is open");
  xdotool("windowfocus", "--sync", confirmation);
  xdotool("key", "Escape");
  await waitFor("the question to close", () => !programWindows().includes(confirmation));
  press("Save", "Escape");
  await waitFor("the Save dialog to close", () => visibleWindows("Save").length === 0);
  assert.equal(readFileSync(report, "utf8"), "Old report.\n");

  // A name typed without its extension: the page adds ".md" and asks itself, since the dialog
  // never saw that name.
  xdotool("key", "ctrl+s");
  await waitFor("the Save dialog", () => visibleWindows("Save").length === 1);
  fill(visibleWindows("Save")[0], join(program.home, "work", "report"));
  const question = "“report.md” already exists.";
  await waitFor("the page's question", () => visibleWindows(question).length === 1);
  assert.equal(readFileSync(report, "utf8"), "Old report.\n", "nothing written while the question is open");
  press(question, "Escape");
  await waitFor("the question to close", () => visibleWindows(question).length === 0);
  assert.equal(readFileSync(report, "utf8"), "Old report.\n");
});

test("the first save of a new document that links a picture on disk proposes TextPack, and a Markdown name writes Markdown", async (t) => {
  const program = await startProgram({ program: probeProgram, env: english });
  t.after(() => program.stop());
  await waitFor("the untitled window", () => visibleWindows("Untitled").length === 1);
  const [main] = visibleWindows("Untitled");
  xdotool("windowfocus", "--sync", main);
  xdotool("mousemove", "--window", main, "500", "300", "click", "1");
  const picture = join(program.home, "work", "beach.png");
  xdotool("type", "--delay", "20", `A trip. ![beach](${picture})`);
  // The menu's accelerator can overtake keys the page has not taken yet: the whole link first.
  // The formatted view draws the finished link as its picture (missing here: no file is there).
  await waitFor("the typed link", () =>
    program.run(
      "return [...document.querySelectorAll('.cm-inline-image .cm-image-missing')].some((each) => each.dataset.text === 'beach')",
    ),
  );
  xdotool("key", "ctrl+s");
  await waitFor("the Save dialog", () => visibleWindows("Save").length === 1);
  const saved = join(program.home, "work", "Untitled.md");
  // TextPack, which would hold the picture, is proposed; the user names a Markdown file instead.
  fill(visibleWindows("Save")[0], saved);
  await waitFor("the Markdown file", () => existsSync(saved));
  assert.match(readFileSync(saved, "utf8"), /^A trip\. !\[beach\]\(\S*beach\.png\)\n?$/);
  assert.equal(visibleWindows("“Untitled” could not be saved.").length, 0);
  await waitFor("the window titled by its file", () => visibleWindows("Untitled.md").length === 1);
});
