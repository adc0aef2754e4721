// Typing figures for a 1 MB Markdown document in the real program, in the formatted view: the time
// from each key press (typed by xdotool, one at a time) to the end of the frame after it.
// Reports the figures; asserts nothing. Run with: scripts/bench typing-program [characters]
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { probeProgram, startProgram, visibleWindows, waitFor } from "../e2e/harness.mjs";
import { document1mb, figures } from "./document.mjs";

const count = Number(process.argv[2] ?? 100);
const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const text = document1mb();
const program = await startProgram({ program: probeProgram, env: { LANGUAGE: "en", LANG: "C.UTF-8" }, prepare: (home) => {
  const path = join(home, "work", "long.md");
  writeFileSync(path, text);
  return [path];
} });
try {
  const opened = Date.now();
  await waitFor("the text", () => program.run("return document.querySelector('.cm-content')?.innerText.includes('Paragraph 1 has')"), { timeout: 60000 });
  console.log(`document: ${(text.length / 1e6).toFixed(2)} MB; opening to the text shown: ${Date.now() - opened} ms (including the window)`);
  await waitFor("the window", () => visibleWindows("long.md").length === 1);
  const [id] = visibleWindows("long.md");
  xdotool("windowfocus", "--sync", id);
  xdotool("mousemove", "--window", id, "500", "300", "click", "1");
  xdotool("key", "ctrl+End");
  await program.run(`window.__frames = [];
    window.addEventListener("keydown", () => {
      const start = performance.now();
      requestAnimationFrame(() => setTimeout(() => window.__frames.push(performance.now() - start), 0));
    }, true);`);
  const letters = "thequickbrownfoxjumpsoverthelazydog";
  for (let i = 0; i < count; i++) {
    xdotool("key", letters[i % letters.length]);
    await waitFor("the frame", () => program.run("return window.__frames.length >= arguments[0]", i + 1), { every: 5 });
  }
  console.log(figures("key press to frame", await program.run("return window.__frames")));
} finally {
  await program.stop();
}
