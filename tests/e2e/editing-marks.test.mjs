// Ordinary edits with real keys in the real program keep the saved Markdown clean: Select All and
// Delete, Enter after a struck run, a link's address typed after Ctrl+K, and a quote left with
// Enter twice, each saved with Ctrl+S and read back from the file; a part of a line copied is
// well-formed; a colour from the toolbar cuts neither a bold run nor an address.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { clickInWindow, editorOn, visibleWindows, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const fileText = (program, name) => readFileSync(join(program.home, "work", name), "utf8");
const docText = (program) => program.run("return document.querySelector('.cm-content').cmTile.root.view.state.doc.toString();");
const typed = (text) => xdotool("type", "--delay", "30", text);

// The centre of an element, in the window's coordinates.
const centreOf = (program, selector) =>
  program.run(
    `const r = document.querySelector(arguments[0]).getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`,
    selector,
  );

// The main selection's ends, as "from,to", reaching `ends`.
const selected = (program, ends) =>
  waitFor(
    "the selection made",
    async () =>
      (
        await program.run("const s = document.querySelector('.cm-content').cmTile.root.view.state.selection.main; return [s.from, s.to];")
      ).join() === ends,
  );

// Red chosen from the toolbar's colours for the selection.
async function chooseRed(program, id) {
  const button = await centreOf(program, ".toolbar .button.highlight");
  await clickInWindow(program, id, button[0], button[1]);
  await waitFor("the colours shown", () =>
    program.run("return document.querySelector('.highlight-popover .column.color .choice[data-color=red]') !== null"),
  );
  const red = await centreOf(program, ".highlight-popover .column.color .choice[data-color=red]");
  await clickInWindow(program, id, red[0], red[1]);
}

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

// [case, file, text, keys and texts typed in turn, the file saved]
const cases = [
  [
    "Enter after struck words at the end closes them on their line",
    "struck.md",
    "The ~~old bridge has been repaired.~~",
    [["ctrl+End", "Return"], "Next"],
    "The ~~old bridge has been repaired.~~\n\nNext\n",
  ],
  [
    "Ctrl+K on a word, then typing, gives the link its address; End leaves the link",
    "link.md",
    "See here",
    [["ctrl+End", "ctrl+shift+Left", "ctrl+k"], "http://x.test", ["End"], " now"],
    "See [here](http://x.test) now",
  ],
  [
    "Enter twice after a quote's text leaves one blank line before the next paragraph",
    "quote.md",
    "> quote",
    [["ctrl+End", "Return", "Return"], "after"],
    "> quote\n\nafter\n",
  ],
];

for (const [name, file, text, steps, expected] of cases) {
  test(name, async (t) => {
    const program = await editorOn(
      t,
      file,
      text,
      text
        .replace(/[^A-Za-z ]/g, "")
        .trim()
        .split(" ")[0],
    );
    for (const step of steps) Array.isArray(step) ? xdotool("key", ...step) : typed(step);
    await saved(program, file, expected);
  });
}

test("a part of a formatted line copied after selecting by words pastes back as well-formed Markdown", async (t) => {
  const program = await editorOn(t, "copy.md", "copy **this part** please", "please");
  xdotool("key", "ctrl+Home", "ctrl+Right", "ctrl+shift+Right", "ctrl+c");
  const clipboard = () => execFileSync("xclip", ["-o", "-selection", "clipboard"], { encoding: "utf8" });
  await waitFor("the copy on the clipboard", () => {
    // xclip fails until the program owns the clipboard. Other programs get the readable text.
    try {
      return clipboard() === "this";
    } catch {
      return false;
    }
  });
  xdotool("key", "ctrl+End", "ctrl+v");
  await saved(program, "copy.md", "copy **this part** please **this**");
});

test("a colour given to the end of a bold word through the toolbar closes the bold before the span and reopens it inside", async (t) => {
  const name = "colour.md";
  const program = await editorOn(t, name, "Some **bold** text", "Some");
  const id = visibleWindows(name)[0];
  // The caret after "Some bo" steps over the hidden marks; the selection reaches the line's end.
  xdotool("key", "ctrl+Home", ...Array(7).fill("Right"), "shift+End");
  await selected(program, "9,18");
  await chooseRed(program, id);
  await saved(program, name, "Some **bo**[**ld** text]{color:red}");
});

test("a colour given through the toolbar to a selection ending inside an e-mail address takes the address whole", async (t) => {
  const name = "address.md";
  const program = await editorOn(t, name, "Write to me@example.com now", "Write");
  const id = visibleWindows(name)[0];
  xdotool("key", "ctrl+Home", ...Array(14).fill("shift+Right"));
  await selected(program, "0,14");
  await chooseRed(program, id);
  await saved(program, name, "[Write to me@example.com]{color:red} now");
});
