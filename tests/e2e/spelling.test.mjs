// Spell checking in the real program follows the locale: English words are checked against the
// English dictionary, and a locale that names no language checks nothing.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { command, startOnFile, visibleWindows, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

// The red of the web view's misspelling marks in the band under a word of the editor, counted
// on a picture of the window.
async function redUnder(program, id, word) {
  const box = await program.run(
    `const [word] = arguments;
     const walker = document.createTreeWalker(document.querySelector('.cm-content'), NodeFilter.SHOW_TEXT);
     for (let node; (node = walker.nextNode()); ) {
       const at = node.data.indexOf(word);
       if (at < 0) continue;
       const range = document.createRange();
       range.setStart(node, at);
       range.setEnd(node, at + word.length);
       const rect = range.getBoundingClientRect();
       const ratio = window.devicePixelRatio;
       return { x: rect.left * ratio, y: (rect.top + rect.height * 0.6) * ratio, width: rect.width * ratio, height: (rect.height * 0.4 + 4) * ratio };
     }
     return null;`,
    word,
  );
  assert.ok(box, `“${word}” is drawn`);
  const crop = `${Math.round(box.width)}x${Math.round(box.height)}+${Math.round(box.x)}+${Math.round(box.y)}`;
  const shot = join(program.home, "window.png");
  execFileSync("import", ["-window", id, shot]);
  const pixels = execFileSync("convert", [shot, "-crop", crop, "+repage", "-depth", "8", "txt:-"], { encoding: "utf8" });
  return [...pixels.matchAll(/\((\d+),(\d+),(\d+)/g)].filter(([, r, g, b]) => Number(r) > 150 && Number(g) < 110 && Number(b) < 110).length;
}

const locales = [
  { name: "en_US", env: { LANG: "en_US.UTF-8", LANGUAGE: "", LC_ALL: "" }, isChecked: true },
  { name: "C.UTF-8", env: { LANG: "C.UTF-8", LANGUAGE: "", LC_ALL: "" }, isChecked: false },
];

for (const { name, env, isChecked } of locales) {
  test(
    `under ${name} typed English is ${isChecked ? "checked against the English dictionary" : "not checked at all"}`,
    { timeout: 120000 },
    async (t) => {
      const program = await startOnFile(t, "notes.md", "# Notes\n\nThe morning.\n", env);
      const [id] = await waitFor("the window", () => (visibleWindows("notes.md").length === 1 ? visibleWindows("notes.md") : null));
      xdotool("windowfocus", "--sync", id);
      await program.run("document.querySelector('.cm-content').focus()");
      xdotool("key", "ctrl+End");
      // Words are checked as they are finished by typing.
      xdotool("type", "--delay", "30", " The quiett sea is calm. ");
      await waitFor("the typed text", () => program.run("return document.querySelector('.cm-content').innerText.includes('calm.')"));
      const { value } = await command(program, "probe_spelling");
      assert.equal(value.enabled, isChecked);
      if (isChecked) {
        assert.deepEqual(value.languages, ["en_US"]);
        await waitFor("the misspelt word marked", async () => (await redUnder(program, id, "quiett")) > 0, { timeout: 60000 });
        assert.equal(await redUnder(program, id, "calm"), 0, "an English word is not marked");
      } else {
        xdotool("key", "Left", "Right");
        assert.equal(await redUnder(program, id, "quiett"), 0);
        assert.equal(await redUnder(program, id, "calm"), 0);
      }
    },
  );
}

test("turning spelling off in the settings sidebar removes the marks from the open document at once", { timeout: 180000 }, async (t) => {
  const program = await startOnFile(t, "notes.md", "# Notes\n\nThe morning.\n", locales[0].env);
  const [id] = await waitFor("the window", () => (visibleWindows("notes.md").length === 1 ? visibleWindows("notes.md") : null));
  xdotool("windowfocus", "--sync", id);
  await program.run("document.querySelector('.cm-content').focus()");
  xdotool("key", "ctrl+End");
  xdotool("type", "--delay", "30", " The quiett sea is calm. ");
  await waitFor("the misspelt word marked", async () => (await redUnder(program, id, "quiett")) > 0, { timeout: 30000 });

  const row = ".sidebar.settings.shown .param[data-key='app.functionality.editor.spelling.check']";
  await waitFor("the settings button", () => program.run("return document.querySelector('.toolbar .button.settings') !== null"));
  await program.run(
    "document.querySelector('.toolbar .button.settings').dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0 }))",
  );
  await waitFor("the spelling row", () => program.run(`return document.querySelector("${row} .check") !== null`));
  assert.equal(await program.run(`return document.querySelector("${row} .check").getAttribute("aria-checked")`), "true");
  await program.run(`document.querySelector("${row} .check").click()`);
  await waitFor("the editor no longer checked", () => program.run("return document.querySelector('.cm-content').spellcheck === false"));
  assert.equal(await program.run(`return document.querySelector("${row} .check").getAttribute("aria-checked")`), "false");
  await waitFor("the marks gone", async () => (await redUnder(program, id, "quiett")) === 0, { timeout: 30000 });
  assert.deepEqual(JSON.parse(await program.run("return localStorage.getItem('app.settings')")), {
    functionality: { editor: { spelling: { check: false } } },
  });
});
