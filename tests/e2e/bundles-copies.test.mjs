import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync, existsSync, statSync, writeFileSync, chmodSync } from "node:fs";
import { join } from "node:path";
import { englishLocale, probeProgram, startProgram, visibleWindows, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const copies = { functionality: { files: { autosave: true, copies: true, interval: 5 } } };

test("with copies on, the first autosave keeps a copy of the document beside it, its mode kept", async (t) => {
  const first = await startProgram({ program: probeProgram, env: englishLocale, keepHome: true });
  await waitFor("the first page", () => first.run("return document.readyState === 'complete'"));
  await first.run("localStorage.setItem('app.settings', JSON.stringify(arguments[0]))", copies);
  await first.stop();
  const program = await startProgram({
    program: probeProgram,
    env: englishLocale,
    home: first.home,
    prepare: (home) => {
      const path = join(home, "work", "Letter.md");
      writeFileSync(path, "Dear Ann,\n");
      chmodSync(path, 0o600);
      return [path];
    },
  });
  t.after(() => program.stop());
  const path = join(program.home, "work", "Letter.md");
  const [id] = await waitFor("the window", () => (visibleWindows("Letter.md").length === 1 ? visibleWindows("Letter.md") : null));
  await waitFor("the text", () => program.run("return document.querySelector('.cm-content')?.innerText.includes('Dear Ann') ?? false"));
  xdotool("windowfocus", "--sync", id);
  await program.run("document.querySelector('.cm-content').focus()");
  xdotool("key", "ctrl+End");
  xdotool("type", "--delay", "20", "Thanks.");
  await waitFor("the autosaved file", () => readFileSync(path, "utf8").includes("Thanks."));
  const folder = join(program.home, "work", "Letter");
  const [copy] = await waitFor("the copy", () => (existsSync(folder) && readdirSync(folder).length > 0 ? readdirSync(folder) : null));
  assert.match(copy, /^Letter - \d{6} - \d{6}\.md$/);
  // The file as the write left it (later autosaves may have gone on since).
  assert.match(readFileSync(join(folder, copy), "utf8"), /^Dear Ann,\n?T/);
  assert.equal(statSync(join(folder, copy)).mode & 0o777, 0o600);
});
