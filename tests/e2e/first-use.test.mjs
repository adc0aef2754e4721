// What a new user meets in the first minutes: the writing area, undo and redo, Enter, new windows.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, relative, resolve } from "node:path";
import {
  acceptTerms,
  command,
  probeProgram,
  programWindows,
  startProgram,
  visibleWindows,
  waitFor,
  removeHome,
  clickInWindow,
} from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const english = { LANGUAGE: "en", LANG: "C.UTF-8", LC_ALL: "" };

// Starts the program on a file in its work folder; waits for the text and for the window.
async function openOn(t, name, text) {
  const program = await startProgram({
    program: probeProgram,
    env: english,
    prepare: (home) => {
      const path = join(home, "work", name);
      writeFileSync(path, text);
      return [path];
    },
  });
  t.after(() => program.stop());
  const path = join(program.home, "work", name);
  const first = text.split("\n")[0].replace(/[#*]/g, "").trim();
  await waitFor("the text in the editor", async () => (await editorText(program)).includes(first));
  await waitFor("the window titled by its file", () => visibleWindows(name).length === 1);
  const [id] = visibleWindows(name);
  xdotool("windowfocus", "--sync", id);
  // A click before the page has the focus may not reach the editor.
  await waitFor("the page to have the focus", () => program.run("return document.hasFocus()"));
  return { program, path, id };
}

const editorText = (program) => program.run("return document.querySelector('.cm-content').innerText");
const savedText = (path) => readFileSync(path, "utf8");
const contentText = (program) => program.run("return document.querySelector('.cm-content').innerText");

// Clicks at a point of the window, given from its bottom-left corner when `fromBottom`; waits
// until the page has the click, since the web view may take keys typed next before it.
async function clickAt(program, id, x, y, { fromBottom = false } = {}) {
  const height = Number(/Geometry: \d+x(\d+)/.exec(xdotool("getwindowgeometry", id))[1]);
  await clickInWindow(program, id, x, fromBottom ? height - y : y);
}

// The editor's box against the page's viewport and the room the toolbar takes above it.
const editorBox = (program) =>
  program.run(`const box = document.querySelector('.cm-editor').getBoundingClientRect();
    const toolbar = document.querySelector('.main > .toolbar');
    return { top: box.top, bottom: box.bottom, height: box.height, viewport: innerHeight,
      room: toolbar ? toolbar.getBoundingClientRect().bottom : 0,
      view: document.querySelector('.cm-editor').classList.contains('cm-markdown') ? 'markdown' : 'formatted',
      page: document.querySelector('.editor').classList.contains('page') };`);

test("the editor fills the window below the toolbar in the formatted, Markdown and page views", async (t) => {
  const { program } = await openOn(t, "layout.md", "# Layout\n\nA short text.\n");
  const fills = async () => {
    const box = await editorBox(program);
    return Math.abs(box.bottom - box.viewport) <= 1 && box.top <= box.room + 1 && box;
  };
  const formatted = await waitFor("the formatted view to fill the window", fills);
  assert.equal(formatted.view, "formatted");
  assert.ok(formatted.height > 600, `the editor is ${formatted.height} px tall`);
  xdotool("key", "ctrl+minus");
  await waitFor("the Markdown view", async () => (await editorBox(program)).view === "markdown");
  assert.ok(await waitFor("the Markdown view to fill the window", fills));
  xdotool("key", "ctrl+minus");
  xdotool("key", "ctrl+equal");
  await waitFor("the page view", async () => (await editorBox(program)).page);
  assert.ok(await waitFor("the page view to fill the window", fills));
});

test("a click on a line near the bottom of the window places the caret there, and what is typed then is saved", async (t) => {
  const text = Array.from({ length: 60 }, (_, i) => `Paragraph ${i + 1}.`).join("\n\n") + "\n";
  const { program, path, id } = await openOn(t, "long.md", text);
  // The lowest line shown whole inside the window (the one a click there reaches), and a point
  // beside its end.
  const lowest = () =>
    program.run(`const middle = (box) => Math.round((box.top + box.bottom) / 2);
    const lines = [...document.querySelectorAll('.cm-line')]
      .map((line) => ({ line, text: line.textContent, box: line.getBoundingClientRect() }))
      .filter(({ line, text, box }) => text && box.bottom <= innerHeight - 4 &&
        document.elementFromPoint(box.left + 2, middle(box))?.closest('.cm-line') === line);
    const last = lines[lines.length - 1];
    return { text: last.text, y: middle(last.box), viewport: innerHeight };`);
  // Read once the window and the lines have their sizes: the same line at the same place twice.
  let target = await lowest();
  await waitFor(
    "the lines in place",
    async () => {
      const before = JSON.stringify(target);
      target = await lowest();
      return JSON.stringify(target) === before;
    },
    { every: 250 },
  );
  assert.ok(target.y > target.viewport * 0.75, `the lowest line is drawn at ${target.y} of ${target.viewport} px`);
  // As after a click elsewhere: only this click may give the editor the keys.
  await program.run("document.activeElement.blur()");
  await clickAt(program, id, 900, target.y);
  xdotool("type", "--delay", "20", " Below.");
  await waitFor("the typed text", async () => (await editorText(program)).includes("Below."));
  xdotool("key", "ctrl+s");
  await waitFor("the saved file", () => savedText(path).includes("Below."));
  assert.equal(savedText(path), text.replace(`${target.text}\n`, `${target.text} Below.\n`));
});

// Types at the end of the text, undoes and redoes with the keys, then undoes from the Edit menu;
// each state is saved and read back from the disk.
async function undoAndRedo(t, { markdown }) {
  const saved = "Saved text.\n";
  const { program, path, id } = await openOn(t, "undo.md", saved);
  if (markdown) {
    xdotool("key", "ctrl+minus");
    await waitFor("the Markdown view", () => program.run("return document.querySelector('.cm-markdown') !== null"));
  }
  await clickAt(program, id, 500, 20, { fromBottom: true });
  xdotool("type", "--delay", "20", " Added");
  const hasAdded = async () => (await editorText(program)).includes("Added");
  await waitFor("the typed text", hasAdded);
  xdotool("key", "ctrl+z");
  await waitFor("the undo", async () => !(await hasAdded()));
  xdotool("key", "ctrl+y");
  await waitFor("the redo with Ctrl+Y", hasAdded);
  xdotool("key", "ctrl+shift+z");
  // Nothing is left to redo; Ctrl+Shift+Z is tried again after an undo.
  xdotool("key", "ctrl+z");
  await waitFor("the second undo", async () => !(await hasAdded()));
  xdotool("key", "ctrl+shift+z");
  await waitFor("the redo with Ctrl+Shift+Z", hasAdded);
  xdotool("key", "ctrl+s");
  await waitFor("the typed text saved", () => savedText(path).includes("Added"));
  const added = savedText(path);
  assert.match(added, /^Saved text\.\n? Added\n?$/);
  // Edit > Undo, reached by its mnemonics as a keyboard user would.
  const isEditOpen = async () => ((await command(program, "probe_menu")).value?.open ?? []).length === 1;
  // The keys go to the menu only once its list is on screen. An Alt+E that opened nothing (a key
  // given before the window holds the keyboard) is pressed again after an Escape.
  const openEditMenu = async () => {
    for (let attempt = 1; ; attempt++) {
      xdotool("key", "alt+e");
      const isOpen = await waitFor("the Edit menu", isEditOpen, { timeout: 10000 }).catch(() => false);
      if (isOpen) return;
      assert.ok(attempt < 4, "the Edit menu opens");
      xdotool("key", "Escape");
      await waitFor("the Edit menu closed", async () => !(await isEditOpen()));
    }
  };
  await openEditMenu();
  xdotool("key", "u");
  await waitFor("the undo from the menu", async () => !(await hasAdded()));
  xdotool("key", "ctrl+s");
  await waitFor("the saved text back on disk", () => savedText(path) === saved);
  // The menu closed by the undo must be gone first.
  await waitFor("the Edit menu closed", async () => !(await isEditOpen()));
  await openEditMenu();
  xdotool("key", "r");
  await waitFor("the redo from the menu", hasAdded);
}

test("Ctrl+Z undoes typing in the formatted view, Ctrl+Y and Ctrl+Shift+Z redo it, and so does the Edit menu", (t) =>
  undoAndRedo(t, { markdown: false }));

test("undo and redo work in the Markdown view, from the keys and from the Edit menu", (t) => undoAndRedo(t, { markdown: true }));

test("Enter keeps the space after the caret, and Backspace then gives the text back byte for byte, in both views", async (t) => {
  const original = "Some words (typed here) where they stand.\n";
  const { program, path } = await openOn(t, "enter.md", original);
  for (const view of ["formatted", "markdown"]) {
    if (view === "markdown") {
      xdotool("key", "ctrl+minus");
      await waitFor("the Markdown view", () => program.run("return document.querySelector('.cm-markdown') !== null"));
    }
    xdotool("key", "ctrl+Home");
    for (let i = 0; i < "Some words (typed here)".length; i++) xdotool("key", "Right");
    xdotool("key", "Return");
    // The native accelerator can overtake keys the web view has not handled yet.
    await waitFor(`the line broken (${view})`, async () => (await contentText(program)).startsWith("Some words (typed here)\n"));
    xdotool("key", "ctrl+s");
    await waitFor(`the line break saved (${view})`, () => savedText(path) !== original);
    // The formatted view's Enter opens a new paragraph; the Markdown view's breaks the line.
    const broken = view === "formatted" ? "\n\n" : "\n";
    assert.equal(savedText(path), `Some words (typed here)${broken} where they stand.\n`, view);
    xdotool("key", "BackSpace");
    await waitFor(`the line joined again (${view})`, async () => (await contentText(program)).startsWith("Some words (typed here) where"));
    xdotool("key", "ctrl+s");
    await waitFor(`the text back on disk (${view})`, () => savedText(path) === original);
  }
});

test("new windows made from the same front window cascade to frames of their own", async (t) => {
  // Not a first run, which would fill the screen: "main" starts where an earlier run left it.
  const remembered = (home) => {
    const folder = join(home, "config", "app.lumisoria.Lumisoria");
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, ".window-size.json"), JSON.stringify({ width: 1000, height: 760 }));
    writeFileSync(join(folder, ".window-state.json"), JSON.stringify({ x: 0, y: 0 }));
  };
  const program = await startProgram({ program: probeProgram, env: english, prepare: remembered });
  t.after(() => program.stop());
  await waitFor("the window", () => programWindows().length === 1);
  const [main] = programWindows();
  const front = async () => (await command(program, "probe_windows")).value.front;
  for (let count = 2; count <= 3; count++) {
    xdotool("windowfocus", "--sync", main);
    await waitFor("the first window in front", async () => (await front()) === "main");
    xdotool("key", "ctrl+n");
    await waitFor(`window ${count}`, () => programWindows().length === count);
  }
  const frames = () => programWindows().map((id) => /Position: (\S+)/.exec(xdotool("getwindowgeometry", id))[1]);
  assert.equal(new Set(frames()).size, 3, `frames ${frames().join(" ")}`);
  assert.ok(frames().includes("28,28") && frames().includes("56,56"), `one step and two steps on: ${frames().join(" ")}`);
  // Two at once, the second made before the first is shown.
  await command(program, "open_window");
  await command(program, "open_window");
  await waitFor("five windows", () => programWindows().length === 5);
  assert.equal(new Set(frames()).size, 5, `frames ${frames().join(" ")}`);
});

test("scripts/run started from another folder opens the relative path it is given from there", async (t) => {
  const home = mkdtempSync(join(tmpdir(), "lumisoria-run-"));
  for (const folder of ["config", "data", "cache", "docs"]) mkdirSync(join(home, folder));
  acceptTerms(home);
  writeFileSync(join(home, "docs", "report.md"), "# Report\n");
  const script = relative(join(home, "docs"), resolve(import.meta.dirname, "../../scripts/run"));
  const env = {
    ...process.env,
    ...english,
    XDG_CONFIG_HOME: join(home, "config"),
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
    NO_AT_BRIDGE: "1",
  };
  // A group of its own, so the program and its web processes end together.
  const run = spawn(script, ["report.md"], { cwd: join(home, "docs"), env, stdio: "ignore", detached: true });
  const exited = new Promise((done) => run.on("exit", done));
  t.after(async () => {
    try {
      process.kill(-run.pid, "SIGTERM");
      await Promise.race([exited, new Promise((done) => setTimeout(done, 5000))]);
      process.kill(-run.pid, "SIGKILL");
    } catch {
      // Already gone.
    }
    await removeHome(home);
  });
  // The script first checks the packages and the build, which a busy machine takes long over.
  await waitFor("the window of report.md", () => visibleWindows("report.md").length === 1, { timeout: 180000 });
  assert.deepEqual(visibleWindows("Untitled"), []);
});
