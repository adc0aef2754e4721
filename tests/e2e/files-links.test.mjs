import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { lstatSync, readFileSync, renameSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { command, editorOn, visibleWindows, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const editorText = (program) => program.run("return document.querySelector('.cm-content')?.innerText ?? ''");
const question = "“notes.md” was changed by another app.";

function press(windowName, key) {
  const [id] = visibleWindows(windowName);
  xdotool("windowfocus", "--sync", id);
  xdotool("key", key);
}

test("a document swapped for a link is asked about, and saving puts the document in the link's place, the linked file untouched", async (t) => {
  const program = await editorOn(t, "notes.md", "My line.\n", "My line.");
  const path = join(program.home, "work", "notes.md");
  const other = join(program.home, "work", "other.md");
  await waitFor("the watch on the document", async () => (await command(program, "probe_watching")).value.document === path);

  writeFileSync(other, "Someone else's file.\n");
  symlinkSync(other, path + ".link");
  renameSync(path + ".link", path);
  await waitFor("the question", () => visibleWindows(question).length === 1);
  assert.ok((await editorText(program)).includes("My line."), "nothing reloaded before the answer");
  press(question, "Escape");
  await waitFor("the question to close", () => visibleWindows(question).length === 0);
  assert.ok((await editorText(program)).includes("My line."), "Keep Mine keeps the document");

  xdotool("windowfocus", "--sync", visibleWindows("notes.md")[0]);
  xdotool("key", "ctrl+End");
  xdotool("type", "--delay", "20", " Mine.");
  await waitFor("the edit", async () => (await editorText(program)).includes("Mine."));
  xdotool("key", "ctrl+s");
  await waitFor("the question to replace", () => visibleWindows(question).length === 1);
  press(question, "Return");
  await waitFor("the document in the link's place", () => !lstatSync(path).isSymbolicLink());
  assert.match(readFileSync(path, "utf8"), /My line\. Mine\./);
  assert.equal(readFileSync(other, "utf8"), "Someone else's file.\n");
});
