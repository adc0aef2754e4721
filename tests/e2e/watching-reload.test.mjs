import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { command, startOnFile, visibleWindows, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const editorText = (program) => program.run("return document.querySelector('.cm-content')?.innerText ?? ''");
const question = "“notes.md” was changed by another app.";

// Opens notes.md and waits until the window's watch follows it, so a change made now is seen.
async function watched(t, text) {
  const program = await startOnFile(t, "notes.md", text);
  const path = join(program.home, "work", "notes.md");
  await waitFor("the text", async () => (await editorText(program)).includes(text.trim().split("\n")[0]));
  await waitFor("the watch on the document", async () => (await command(program, "probe_watching")).value.document === path);
  return { program, path };
}

function press(windowName, key) {
  const [id] = visibleWindows(windowName);
  xdotool("windowfocus", "--sync", id);
  xdotool("key", key);
}

test("a document another program rewrites in place (sed -i) reloads in the window when it has no edits", async (t) => {
  const { program, path } = await watched(t, "Old line.\n");
  execFileSync("sed", ["-i", "s/Old/New/", path]);
  await waitFor("the reloaded text", async () => (await editorText(program)).includes("New line."));
  assert.equal(visibleWindows(question).length, 0, "nothing asked");
  execFileSync("sed", ["-i", "s/New/Third/", path]);
  await waitFor("the second reload", async () => (await editorText(program)).includes("Third line."));
  assert.equal(readFileSync(path, "utf8"), "Third line.\n");
});

test("an edited document asks Reload or Keep Mine, and nothing is written until answered", async (t) => {
  const { program, path } = await watched(t, "Old line.\n");
  const [main] = await waitFor("the window", () => (visibleWindows("notes.md").length === 1 ? visibleWindows("notes.md") : null));
  xdotool("windowfocus", "--sync", main);
  xdotool("mousemove", "--window", main, "500", "300", "click", "1");
  xdotool("key", "ctrl+End");
  xdotool("type", "--delay", "20", "Mine.");
  await waitFor("the edit", async () => (await editorText(program)).includes("Mine."));

  execFileSync("sed", ["-i", "s/Old/Theirs/", path]);
  await waitFor("the question", () => visibleWindows(question).length === 1);
  assert.equal(readFileSync(path, "utf8"), "Theirs line.\n", "nothing written while the question is open");
  press(question, "Escape");
  await waitFor("the question to close", () => visibleWindows(question).length === 0);
  assert.ok((await editorText(program)).includes("Mine."), "Keep Mine keeps the edits");
  assert.equal(readFileSync(path, "utf8"), "Theirs line.\n");

  execFileSync("sed", ["-i", "s/Theirs/Newest/", path]);
  await waitFor("the question again", () => visibleWindows(question).length === 1);
  press(question, "Return");
  await waitFor("the reloaded text", async () => (await editorText(program)).includes("Newest line."));
  assert.ok(!(await editorText(program)).includes("Mine."), "Reload shows the other program's version");
  assert.equal(readFileSync(path, "utf8"), "Newest line.\n");
});
