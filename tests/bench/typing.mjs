// Typing figures for a 1 MB Markdown document in Chromium, in the formatted view: the time from
// asking the editor to show the text to its first paint, and the median and worst time per typed
// character: the editor's work (its update for the typed character) and the frame (key press until
// the frame after it, which includes the browser's own input path and the wait for the frame). Reports the figures; asserts nothing.
// Run with: node tests/bench/typing.mjs [characters]
import { editorBundle, openEditorPage } from "../browser/editor-page.mjs";
import { document1mb, figures } from "./document.mjs";

const count = Number(process.argv[2] ?? 200);

const cleanups = [];
const t = { after: (fn) => cleanups.push(fn) };
try {
  const { page } = await openEditorPage(t, { bundle: await editorBundle() });
  const text = document1mb();
  const opened = await page.evaluate(async (value) => {
    const started = performance.now();
    window.__editor.store.load(value);
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    return performance.now() - started;
  }, text);
  await page.evaluate(() => {
    const view = window.__editor.store.view();
    const middle = view.state.doc.lineAt(Math.floor(view.state.doc.length / 2));
    view.dispatch({ selection: { anchor: middle.to }, scrollIntoView: true });
    view.focus();
  });
  await page.waitForTimeout(300);
  // Each key press is timed in the page from its keydown to the frame after it.
  await page.evaluate(() => {
    window.__typed = { work: [], frame: [] };
    const view = window.__editor.store.view();
    const dispatch = view.dispatch.bind(view);
    view.dispatch = (...specs) => {
      const start = performance.now();
      dispatch(...specs);
      window.__typed.work.push(performance.now() - start);
    };
    window.addEventListener(
      "keydown",
      () => {
        const start = performance.now();
        requestAnimationFrame(() => setTimeout(() => window.__typed.frame.push(performance.now() - start), 0));
      },
      true,
    );
  });
  const letters = "the quick brown fox jumps over the lazy dog ";
  // One key at a time, each waiting for its frame, as a typist's keys come: keys pressed back to
  // back make the browser put input first and hold back the frame being timed.
  for (let i = 0; i < count; i++) {
    await page.keyboard.press(letters[i % letters.length] === " " ? "Space" : letters[i % letters.length]);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
  }
  await page.waitForTimeout(200);
  const typed = await page.evaluate(() => window.__typed);
  console.log(`document: ${(text.length / 1e6).toFixed(2)} MB, ${text.split("\n").length} lines`);
  console.log(`opening to first paint: ${opened.toFixed(0)} ms`);
  for (const [name, list] of Object.entries(typed)) console.log(figures(name, list));
} finally {
  for (const cleanup of cleanups) await cleanup();
}
