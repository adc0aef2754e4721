import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { linkSync, mkdirSync, readFileSync, statSync, writeFileSync, utimesSync } from "node:fs";
import { join } from "node:path";
import { probeProgram, startProgram, visibleWindows, waitFor, clickInWindow } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const english = { LANGUAGE: "en", LANG: "C.UTF-8", LC_ALL: "" };

// Starts the program on a file in a fresh work folder and waits for its text in the editor.
async function openOn(t, name, bytes, { settings } = {}) {
  const program = await startProgram({
    program: probeProgram,
    env: english,
    args: [],
    keepHome: false,
    prepare: (home) => {
      const path = join(home, "work", name);
      writeFileSync(path, bytes);
      return [path];
    },
  });
  t.after(() => program.stop());
  if (settings) {
    await program.run("localStorage.setItem('app.settings', JSON.stringify(arguments[0])); location.reload();", settings);
  }
  return program;
}

async function focusEditor(program, title) {
  const [id] = visibleWindows(title);
  xdotool("windowfocus", "--sync", id);
  await clickInWindow(program, id, 500, 300);
}

const editorText = (program) => program.run("return document.querySelector('.cm-content').innerText");

test("a file named on the command line shows in the formatted view, takes typed text, and Ctrl+S saves it", async (t) => {
  const program = await openOn(t, "notes.md", "# Notes\n\nFirst **bold** line.\n");
  const path = join(program.home, "work", "notes.md");
  await waitFor("the text in the editor", async () => (await editorText(program)).includes("First bold line."));
  assert.ok(!(await editorText(program)).includes("**"), "the markup is hidden");
  await waitFor("the window titled by its file", () => visibleWindows("notes.md").length === 1);
  await focusEditor(program, "notes.md");
  xdotool("key", "ctrl+End");
  xdotool("type", "--delay", "20", " More.");
  await waitFor("the typed text", async () => (await editorText(program)).includes("More."));
  xdotool("key", "ctrl+s");
  await waitFor("the file on disk", () => readFileSync(path, "utf8").includes("More."));
  assert.match(readFileSync(path, "utf8"), /^# Notes\n\nFirst \*\*bold\*\* line\.\n? More\./);
});

// Runs the program once to store the app settings, then again on a file: settings are read at start.
async function openWithSettings(t, name, bytes, settings) {
  const first = await startProgram({ program: probeProgram, env: english, keepHome: true });
  await waitFor("the first page", () => first.run("return document.readyState === 'complete'"));
  await first.run("localStorage.setItem('app.settings', JSON.stringify(arguments[0]))", settings);
  await first.stop();
  const program = await startProgram({
    program: probeProgram,
    env: english,
    home: first.home,
    prepare: (home) => {
      const path = join(home, "work", name);
      writeFileSync(path, bytes);
      return [path];
    },
  });
  t.after(() => program.stop());
  return program;
}

const autosave = { functionality: { files: { autosave: true } } };

test("with autosave on an edit reaches the disk by itself, 400 ms after the last key", async (t) => {
  const program = await openWithSettings(t, "auto.md", "Start.\n", autosave);
  const path = join(program.home, "work", "auto.md");
  await waitFor("the text", async () => (await editorText(program)).includes("Start."));
  await waitFor("the window", () => visibleWindows("auto.md").length === 1);
  await focusEditor(program, "auto.md");
  xdotool("key", "ctrl+End");
  await program.run("window.__lastKey = 0; addEventListener('keydown', () => { window.__lastKey = Date.now(); }, true);");
  xdotool("type", "--delay", "20", " Kept.");
  await waitFor("the autosaved file", () => readFileSync(path, "utf8").includes("Kept."), { every: 10 });
  // The page's clock and the file's modification time are the same wall clock; the file system
  // takes its time at a coarser tick, so a few milliseconds early is still on time.
  const delay = statSync(path).mtimeMs - (await program.run("return window.__lastKey"));
  assert.ok(delay >= 390, `written ${Math.round(delay)} ms after the last key: autosave waits 400 ms`);
  assert.ok(delay < 700, `written ${Math.round(delay)} ms after the last key: autosave runs 400 ms after it, plus the write`);
});

test("a file changed by another program while autosave is on is never overwritten, and the user is told", async (t) => {
  const program = await openWithSettings(t, "shared.md", "Mine.\n", autosave);
  const path = join(program.home, "work", "shared.md");
  await waitFor("the text", async () => (await editorText(program)).includes("Mine."));
  await waitFor("the window", () => visibleWindows("shared.md").length === 1);
  // The other program writes through a link in a folder of its own, which the document's watch
  // does not see: what is proven here is the save's own check of the file.
  const elsewhere = join(program.home, "elsewhere");
  mkdirSync(elsewhere);
  linkSync(path, join(elsewhere, "shared.md"));
  writeFileSync(join(elsewhere, "shared.md"), "Theirs.\n");
  const later = new Date(Date.now() + 10000);
  utimesSync(join(elsewhere, "shared.md"), later, later);
  await focusEditor(program, "shared.md");
  xdotool("key", "ctrl+End");
  xdotool("type", "--delay", "20", " Edited.");
  await waitFor("the user to be told", () => visibleWindows("“shared.md” was changed by another app.").length === 1);
  assert.equal(readFileSync(path, "utf8"), "Theirs.\n");
  xdotool("key", "Return");
  xdotool("type", "--delay", "20", " Again.");
  await waitFor("the typed text", async () => (await editorText(program)).includes("Again."));
  assert.equal(readFileSync(path, "utf8"), "Theirs.\n", "autosave stopped");
});

test("a character windows-1252 has no form for asks before anything is written", async (t) => {
  const program = await openOn(t, "ansi.md", Buffer.from([0x43, 0x61, 0x66, 0xe9, 0x0a]));
  const path = join(program.home, "work", "ansi.md");
  await waitFor("the text", async () => (await editorText(program)).includes("Café"));
  await waitFor("the window", () => visibleWindows("ansi.md").length === 1);
  await focusEditor(program, "ansi.md");
  xdotool("key", "ctrl+End");
  xdotool("type", "--delay", "20", " ");
  await waitFor("the typed space", async () => (await editorText(program)).includes("Café "));
  // xdotool types a letter the keyboard map lacks by mapping a spare key for it and unmapping it
  // at once, which the program can read after the unmapping; the letter goes in as text input.
  await program.run("document.execCommand('insertText', false, 'ő')");
  await waitFor("the typed text", async () => (await editorText(program)).includes("ő"));
  xdotool("key", "ctrl+s");
  const question = "“ansi.md” cannot be saved as it is.";
  await waitFor("the question", () => visibleWindows(question).length === 1);
  assert.deepEqual(readFileSync(path), Buffer.from([0x43, 0x61, 0x66, 0xe9, 0x0a]), "unchanged until the user agrees");
  const [id] = visibleWindows(question);
  xdotool("windowfocus", "--sync", id);
  xdotool("key", "Return");
  await waitFor("the UTF-8 file", () => readFileSync(path, "utf8").includes("Café ő"));
});

test("quitting with an unsaved untitled document asks", async (t) => {
  const program = await startProgram({ program: probeProgram, env: english });
  t.after(() => program.stop());
  await waitFor("the editor", () => program.run("return document.querySelector('.cm-content') !== null"));
  await waitFor("the window titled by its new document", () => visibleWindows("Untitled").length === 1);
  const title = "Untitled";
  await focusEditor(program, title);
  xdotool("type", "--delay", "20", "Something worth keeping");
  await waitFor("the typed text", async () => (await editorText(program)).includes("worth keeping"));
  xdotool("key", "ctrl+q");
  const question = "Do you want to save the changes made to “Untitled”?";
  await waitFor("the question", () => visibleWindows(question).length === 1);
  assert.ok(visibleWindows(title).length === 1, "the window stays while the user decides");
});

test("the formatted view shows no markup, cycles bullets by depth, and keeps blank lines as typed", async (t) => {
  const text =
    "One.\n\nTwo has **bold**, *it* and [a link](https://example.org).\n\n> Quoted\n\n## Heading\n\n- a\n  - b\n    - c\n      - d\n";
  const program = await openOn(t, "shown.md", text);
  const path = join(program.home, "work", "shown.md");
  await waitFor("the text in the editor", async () => (await editorText(program)).includes("Heading"));
  // The text is shown before the parse under a loaded machine has reached it; the markup goes once it has.
  const markups = ["**", "](", "> ", "## ", "- "];
  const isDrawn = (text) => !markups.some((markup) => text.includes(markup));
  await waitFor("the markup drawn away", async () => isDrawn(await editorText(program))).catch(() => {});
  const shown = await editorText(program);
  for (const markup of markups) assert.ok(!shown.includes(markup), `${JSON.stringify(markup)} shows in ${JSON.stringify(shown)}`);
  assert.match(shown, /Two has bold, it and a link\./);
  const bullets = await program.run(
    "return [...document.querySelectorAll('.cm-bullet')].filter((b) => !b.closest('.cm-list-indent')).map((b) => b.className)",
  );
  assert.deepEqual(bullets, ["cm-bullet cm-bullet--1", "cm-bullet cm-bullet--2", "cm-bullet cm-bullet--3", "cm-bullet cm-bullet--1"]);
  await waitFor("the window", () => visibleWindows("shown.md").length === 1);
  await focusEditor(program, "shown.md");
  await waitFor("the editor focused", () => program.run("return document.activeElement?.classList.contains('cm-content') === true"));
  const caretAtFirstLineEnd = () =>
    program.run(`const caret = getSelection().getRangeAt(0);
      const before = document.createRange();
      before.selectNodeContents(document.querySelector(".cm-line"));
      before.setEnd(caret.endContainer, caret.endOffset);
      return caret.collapsed && before.toString() === "One.";`);
  xdotool("key", "ctrl+Home", "End");
  await waitFor("the caret at the end of the first line", caretAtFirstLineEnd);
  // Enter opens a new paragraph: one empty paragraph between the two.
  xdotool("key", "Return");
  await waitFor("the new paragraph open", () => program.run("return document.querySelectorAll('.cm-empty-paragraph').length === 1"));
  xdotool("key", "Up", "ctrl+s");
  await waitFor("the file on disk", () => readFileSync(path, "utf8").startsWith("One.\n\n\n\nTwo"));
  assert.equal(readFileSync(path, "utf8"), text.replace("One.\n\n", "One.\n\n\n\n"));
  // Blank lines are separators to any Markdown reader: the structure stays what it was.
  const cmark = (markdown) => execFileSync("cmark-gfm", ["-t", "xml"], { input: markdown, encoding: "utf8" });
  assert.equal(cmark(readFileSync(path, "utf8")), cmark(text));
});
