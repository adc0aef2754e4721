// Ordinary edits with real keys in the real program keep the saved Markdown clean: Select All and
// Delete, Enter after a struck run, a link's address typed after Ctrl+K, and a quote left with
// Enter twice, each saved with Ctrl+S and read back from the file.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { editorOn, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const fileText = (program, name) => readFileSync(join(program.home, "work", name), "utf8");
const docText = (program) => program.run("return document.querySelector('.cm-content').cmTile.root.view.state.doc.toString();");
const typed = (text) => xdotool("type", "--delay", "30", text);

// Keys typed, then the document holding `expected`, then saved: the file must hold exactly that.
async function saved(program, name, expected) {
  await waitFor("the keys taken", async () => (await docText(program)) === expected);
  xdotool("key", "ctrl+s");
  await waitFor("the file saved", () => fileText(program, name) === expected);
}

test("Select All, Delete and typing saves only the typed text", async (t) => {
  const name = "all.md";
  const program = await editorOn(t, name, "Intro with **bold** words.\n\nSecond *italic* paragraph.\n", "Second");
  xdotool("key", "ctrl+a", "Delete");
  await waitFor("the text gone", async () => (await docText(program)).trim() === "");
  typed("Fresh start");
  await saved(program, name, "Fresh start");
  assert.doesNotMatch(fileText(program, name), /\*/);
});

test("Enter after struck words at the end closes them on their line", async (t) => {
  const name = "struck.md";
  const program = await editorOn(t, name, "The ~~old bridge has been repaired.~~", "repaired");
  xdotool("key", "ctrl+End", "Return");
  typed("Next");
  await saved(program, name, "The ~~old bridge has been repaired.~~\n\nNext\n");
});

test("Ctrl+K on a word, then typing, gives the link its address; End leaves the link", async (t) => {
  const name = "link.md";
  const program = await editorOn(t, name, "See here", "here");
  xdotool("key", "ctrl+End", "ctrl+shift+Left", "ctrl+k");
  typed("http://x.test");
  xdotool("key", "End");
  typed(" now");
  await saved(program, name, "See [here](http://x.test) now");
});

test("Enter twice after a quote's text leaves one blank line before the next paragraph", async (t) => {
  const name = "quote.md";
  const program = await editorOn(t, name, "> quote", "quote");
  xdotool("key", "ctrl+End", "Return", "Return");
  typed("after");
  await saved(program, name, "> quote\n\nafter\n");
});
