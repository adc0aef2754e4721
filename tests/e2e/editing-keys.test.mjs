// Editing with real keys in the real program: a mark command, a list continued and ended with
// Enter, Backspace at a heading's start and typing before a table that opens the document, each
// saved with Ctrl+S and read back from the file.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { editorOn, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const cmark = (text) => execFileSync("cmark-gfm", ["-t", "xml"], { input: text, encoding: "utf8" });
const fileText = (program, name) => readFileSync(join(program.home, "work", name), "utf8");

// The editor's anchor and head, read from its own state (the view hangs off its content element).
const selection = (program) =>
  program.run(
    "const { anchor, head } = document.querySelector('.cm-content').cmTile.root.view.state.selection.main; return [anchor, head];",
  );

test("a selected word made bold with Ctrl+B is saved between two stars each side", async (t) => {
  const program = await editorOn(t, "bold.md", "Make this word\n", "Make this word");
  xdotool("key", "ctrl+End", "Up", "End");
  await waitFor("the caret at the line's end", async () => (await selection(program))[1] === 14);
  xdotool("key", "ctrl+shift+Left");
  await waitFor("the word selected", async () => String(await selection(program)) === "14,10");
  xdotool("key", "ctrl+b", "ctrl+s");
  await waitFor("the file saved", () => fileText(program, "bold.md") === "Make this **word**\n");
});

test("Ctrl+B, a word, Ctrl+B and more typing keep the word bold and the rest plain", async (t) => {
  const program = await editorOn(t, "typed.md", "Start\n", "Start");
  xdotool("key", "ctrl+End", "Up", "End");
  await waitFor("the caret at the line's end", async () => (await selection(program))[1] === 5);
  xdotool("type", "--delay", "30", " ");
  xdotool("key", "ctrl+b");
  xdotool("type", "--delay", "30", "bold");
  xdotool("key", "ctrl+b");
  xdotool("type", "--delay", "30", " text");
  await waitFor("the text typed", async () => (await selection(program))[1] === 19);
  xdotool("key", "ctrl+s");
  await waitFor("the file saved", () => fileText(program, "typed.md") === "Start **bold** text\n");
});

test("a list continued with Enter and ended with Enter on an empty item stays one list", async (t) => {
  const program = await editorOn(t, "list.md", "- one\n", "one");
  xdotool("key", "ctrl+Home", "End");
  await waitFor("the caret after the first item", async () => (await selection(program))[1] === 5);
  for (const step of ["Return", "two", "Return", "three", "Return", "Return", "after"]) {
    if (step === "Return") xdotool("key", "Return");
    else xdotool("type", "--delay", "30", step);
  }
  await waitFor("the typed text", async () =>
    (await program.run("return document.querySelector('.cm-content').innerText")).includes("after"),
  );
  xdotool("key", "ctrl+s");
  await waitFor("the file saved", () => fileText(program, "list.md").includes("after"));
  const saved = fileText(program, "list.md");
  const xml = cmark(saved);
  assert.equal((xml.match(/<list /g) ?? []).length, 1, saved);
  assert.equal((xml.match(/<item>/g) ?? []).length, 3, saved);
  assert.match(xml, /<\/list>\s*<paragraph>\s*<text[^>]*>after<\/text>/, saved);
});

test("Backspace at a heading's start joins its text to the paragraph above", async (t) => {
  const program = await editorOn(t, "heading.md", "Intro\n\n## Title\n", "Title");
  xdotool("key", "ctrl+End");
  await waitFor("the caret in the heading", async () => (await selection(program))[1] >= 10);
  xdotool("key", "Home");
  await waitFor("the caret at the heading's text start", async () => (await selection(program))[1] === 10);
  xdotool("key", "BackSpace");
  // The native accelerator can overtake a key the web view has not handled yet.
  await waitFor("the heading joined", async () => (await selection(program))[1] === 5);
  xdotool("key", "ctrl+s");
  await waitFor("the file saved", () => fileText(program, "heading.md") !== "Intro\n\n## Title\n");
  const saved = fileText(program, "heading.md");
  assert.equal(saved, "IntroTitle\n");
  assert.doesNotMatch(cmark(saved), /<heading/);
});

// A table or code block that ends the document: the keys and a click below it reach a new line after it.
for (const [block, text, inside] of [
  ["table", "Intro\n\n| a | b |\n| --- | --- |\n| 1 | 2 |\n", 38],
  ["code block", "Intro\n\n```\ncode here\n```\n", 20],
]) {
  for (const way of ["ctrl+End", "Down", "Right", "a click below"]) {
    test(`${way} leaves a ${block} that ends the document, and what is typed is saved after it`, async (t) => {
      const name = `${block.replace(" ", "-")}.md`;
      const program = await editorOn(t, name, text, "Intro");
      if (way === "ctrl+End") xdotool("key", "ctrl+End");
      else if (way === "a click below") {
        const [x, y] = await program.run(`
          const box = document.querySelector(".cm-content").lastElementChild.getBoundingClientRect();
          return [Math.round(box.left + 40), Math.round(box.bottom + 60)];`);
        const [id] = execFileSync("xdotool", ["search", "--name", name], { encoding: "utf8" }).trim().split("\n");
        execFileSync("xdotool", ["mousemove", "--window", id, String(x), String(y), "click", "1"]);
      } else {
        await program.run(
          "const view = document.querySelector('.cm-content').cmTile.root.view; view.dispatch({ selection: { anchor: arguments[0] } });",
          inside,
        );
        await waitFor("the caret at the block's last text", async () => (await selection(program))[1] === inside);
        xdotool("key", way);
      }
      await waitFor("the caret after the block", () =>
        program.run("return document.querySelector('.cm-editor').classList.contains('cm-caret-outside')"),
      );
      xdotool("type", "--delay", "30", "after");
      xdotool("key", "ctrl+s");
      await waitFor("the file saved", () => fileText(program, name) !== text);
      assert.equal(fileText(program, name), text + "\nafter\n");
    });
  }
}

test("Left from the first cell of a table that opens the document, and what is typed is saved above it", async (t) => {
  const text = "| Fruit | Count |\n| --- | --- |\n| pear | 5 |\n";
  const program = await editorOn(t, "opening-table.md", text, "Fruit");
  await program.run("const view = document.querySelector('.cm-content').cmTile.root.view; view.dispatch({ selection: { anchor: 2 } });");
  await waitFor("the caret in the first cell", async () => (await selection(program))[1] === 2);
  xdotool("key", "Left");
  await waitFor("the caret before the table", () =>
    program.run("return document.querySelector('.cm-outside-table--before .cm-drawn-caret') !== null"),
  );
  xdotool("type", "--delay", "30", "Fruit on hand");
  xdotool("key", "ctrl+s");
  await waitFor("the file saved", () => fileText(program, "opening-table.md") !== text);
  assert.equal(fileText(program, "opening-table.md"), "Fruit on hand\n\n" + text);
});

test("Ctrl+S right after fast typing saves every key typed before it", async (t) => {
  const program = await editorOn(t, "fast.md", "Fast\n", "Fast");
  xdotool("key", "ctrl+End", "Up", "End");
  await waitFor("the caret at the line's end", async () => (await selection(program))[1] === 4);
  const typed = " typing straight into a save";
  // No wait between the last key and Ctrl+S.
  xdotool("type", "--delay", "1", typed);
  xdotool("key", "ctrl+s");
  await waitFor("the file saved", () => fileText(program, "fast.md") !== "Fast\n");
  assert.equal(fileText(program, "fast.md"), `Fast${typed}\n`);
});

test("a code block begun with a typed fence at the end is left with Down, closed, and followed by what is typed", async (t) => {
  const program = await editorOn(t, "fence.md", "Intro\n", "Intro");
  xdotool("key", "ctrl+End", "Up", "End");
  await waitFor("the caret at the line's end", async () => (await selection(program))[1] === 5);
  xdotool("key", "Return", "Return");
  xdotool("type", "--delay", "30", "```");
  xdotool("key", "Return");
  xdotool("type", "--delay", "30", "let x = 1");
  await waitFor("the code typed", async () =>
    (await program.run("return document.querySelector('.cm-content').innerText")).includes("let x = 1"),
  );
  xdotool("key", "Down");
  await waitFor("the caret after the block", () =>
    program.run("return document.querySelector('.cm-editor').classList.contains('cm-caret-outside')"),
  );
  xdotool("type", "--delay", "30", "after");
  xdotool("key", "ctrl+s");
  await waitFor("the file saved", () => fileText(program, "fence.md").includes("after"));
  const saved = fileText(program, "fence.md");
  assert.match(saved, /^Intro\n+```\nlet x = 1\n```\n\nafter\n$/);
  assert.match(cmark(saved), /<code_block[^>]*>let x = 1\n<\/code_block>\s*<paragraph>\s*<text[^>]*>after<\/text>/);
});
