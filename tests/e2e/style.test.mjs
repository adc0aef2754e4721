// Spelling in the real program: the web view underlines a misspelt word in the user's language in a
// paragraph, never inside code.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { startProgram, visibleWindows, waitFor } from "./harness.mjs";

const german = { LANGUAGE: "", LC_ALL: "", LC_MESSAGES: "", LANG: "de_DE.UTF-8" };
const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

// Red marker pixels of the window (WebKit draws misspelt words with a red underline).
function redPixels(window) {
  const out = execFileSync("sh", ["-c", `import -window ${window} -depth 8 rgb:-`], { maxBuffer: 64 << 20 });
  let red = 0;
  for (let i = 0; i + 2 < out.length; i += 3) if (out[i] > 170 && out[i + 1] < 90 && out[i + 2] < 90) red++;
  return red;
}

test("a misspelt German word is marked in a paragraph and not inside code", async (t) => {
  const program = await startProgram({
    env: german,
    prepare: (home) => {
      const path = join(home, "work", "brief.md");
      writeFileSync(path, "Ein Satz hier.\n\n```\nlet a = 1;\n```\n\nEnde.\n");
      return [path];
    },
  });
  t.after(() => program.stop());
  await waitFor("the code drawn", () => program.run("return !!document.querySelector('.cm-block--code') && document.querySelector('.cm-content').innerText.includes('Ende.')"));
  await waitFor("the window", () => visibleWindows("brief.md").length === 1);
  const [window] = visibleWindows("brief.md");
  xdotool("windowfocus", "--sync", window);
  xdotool("mousemove", "--window", window, "400", "300", "click", "1");
  // The caret goes to the end of a line's text; the typed word is checked when the blank after it is typed.
  const typeAtEndOf = async (selector, word) => {
    await program.run(`
      const line = [...document.querySelectorAll(arguments[0])].filter((l) => l.innerText.trim() !== '').at(-1);
      const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
      let last = null;
      for (let node = walker.nextNode(); node; node = walker.nextNode()) last = node;
      document.querySelector('.cm-content').focus();
      const range = document.createRange();
      range.setStart(last, last.length);
      getSelection().removeAllRanges();
      getSelection().addRange(range);
    `, selector);
    xdotool("type", "--delay", "30", ` ${word} `);
    await waitFor(`"${word}" typed`, async () => (await program.run("return document.querySelector('.cm-content').innerText")).includes(word));
  };
  // A German word that English lacks is not marked: the checker reads the locale's language.
  await typeAtEndOf(".cm-block--paragraph", "Wörterbuch");
  await typeAtEndOf(".cm-block--code", "Fehlerwortt");
  const before = redPixels(window);
  await typeAtEndOf(".cm-block--paragraph", "Fehlerwortt");
  let after = 0;
  await waitFor("the paragraph's word marked", () => (after = redPixels(window)) > 5, { timeout: 8000 }).catch(() => {});
  assert.equal(before, 0, "a word is marked before the misspelt one is typed in the paragraph");
  assert.ok(after > 5, `${after} red pixels under the misspelt word`);
});
