// The clipboard, typed quotes and placeholders in the real program: a bold word copied gives
// other programs HTML with <strong> and the plain word; Markdown and HTML put on the clipboard by
// another program paste as Markdown into the saved file; quotes typed with real keys over a word
// land in the file; {{title}} shows the frontmatter's title.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { editorOn, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const fileText = (program, name) => readFileSync(join(program.home, "work", name), "utf8");
const docText = (program) => program.run("return document.querySelector('.cm-content').cmTile.root.view.state.doc.toString();");
const select = (program, anchor, head) =>
  program.run(`document.querySelector('.cm-content').cmTile.root.view.dispatch({ selection: { anchor: ${anchor}, head: ${head} } });`);

// What the clipboard holds as a type; null while nobody serves it.
function clipboard(type) {
  try {
    return execFileSync("xclip", ["-o", "-selection", "clipboard", "-t", type], { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
  } catch {
    return null;
  }
}

// Another program putting text on the clipboard; xclip serves it until a new owner takes it.
async function offer(t, type, text) {
  const clip = spawn("xclip", ["-selection", "clipboard", "-t", type, "-i"], { stdio: ["pipe", "ignore", "ignore"] });
  clip.stdin.end(text);
  t.after(() => clip.kill());
  await waitFor(`the clipboard to offer ${type}`, () => clipboard(type) === text);
}

async function saved(program, name, expected) {
  let last = null;
  await waitFor("the paste taken", async () => (last = await docText(program)) === expected, { timeout: 30000 }).catch(() =>
    assert.equal(last, expected),
  );
  xdotool("key", "ctrl+s");
  await waitFor("the file saved", () => fileText(program, name) === expected);
}

test("a bold word copied gives HTML with <strong> and the plain word, and pastes back bold", async (t) => {
  const program = await editorOn(t, "copy.md", "A **bold** word", "bold");
  await select(program, 4, 8);
  xdotool("key", "ctrl+c");
  let last = null;
  await waitFor("the copy on the clipboard", () => (last = clipboard("text/plain")) === "bold").catch(() => assert.equal(last, "bold"));
  assert.match(clipboard("text/html"), /<strong>bold<\/strong>/);
  xdotool("key", "ctrl+End", "space", "ctrl+v");
  await saved(program, "copy.md", "A **bold** word **bold**");
});

test("Markdown put on the clipboard by another program pastes as it stands", async (t) => {
  const program = await editorOn(t, "markdown.md", "Start", "Start");
  await offer(t, "UTF8_STRING", "Some **strong** text");
  xdotool("key", "ctrl+End", "Return", "ctrl+v");
  await saved(program, "markdown.md", "Start\n\nSome **strong** text\n");
});

test("HTML from another program pastes as Markdown, its script never run", async (t) => {
  const program = await editorOn(t, "html.md", "Start", "Start");
  const html = `<p>An <b>important</b> <a href="https://example.test/">link</a></p><script>window.__pasted = 1</script>`;
  await offer(t, "text/html", html);
  xdotool("key", "ctrl+End", "Return", "ctrl+v");
  await saved(program, "html.md", "Start\n\nAn **important** [link](https://example.test/)\n");
  assert.equal(await program.run("return window.__pasted ?? null"), null);
});

test("quotes typed with real keys over a word land as “ ” in the file", async (t) => {
  const program = await editorOn(t, "quotes.md", "Say hello now", "hello");
  await select(program, 4, 9);
  xdotool("type", "--delay", "30", "“");
  await saved(program, "quotes.md", "Say “hello” now");
});

test("{{title}} shows the frontmatter's title", async (t) => {
  const program = await editorOn(t, "title.md", "---\ntitle: Harbour Report\n---\n\nAbout {{title}} here.\n", "About");
  await waitFor(
    "the title shown",
    async () => (await program.run("return document.querySelector('.cm-variable')?.textContent ?? ''")) === "Harbour Report",
  );
  assert.match(await program.run("return document.querySelector('.cm-content').innerText"), /About Harbour Report here\./);
});
