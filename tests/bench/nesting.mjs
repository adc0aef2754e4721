// Deep nesting beside a flat document of the same size, in Chromium, in the formatted view: the
// time from asking the editor to show the text to its first paint, the time from there until a
// key pressed at once is answered with a frame (how long the page stays unresponsive), and the
// time per typed character afterwards (key press until the frame after it). Reports the figures
// and their ratios; asserts nothing.
// Run with: node tests/bench/nesting.mjs [levels] [characters]
import { editorBundle, openEditorPage } from "../browser/editor-page.mjs";
import { figures } from "./document.mjs";

const levels = Number(process.argv[2] ?? 10000);
const count = Number(process.argv[3] ?? 20);

const documents = {
  nested: "- ".repeat(levels) + "x",
  // The same number of characters as flat list items.
  flat: Array.from({ length: levels / 2 }, () => "- a")
    .join("\n")
    .padEnd(levels * 2 + 1, "b"),
};

async function measure(page, text) {
  const painted = await page.evaluate(async (value) => {
    const started = performance.now();
    window.__editor.store.load(value);
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    return performance.now() - started;
  }, text);
  // The first key, pressed as soon as the text is shown, waits for whatever the page still does.
  const started = Date.now();
  await page.evaluate(() => {
    const view = window.__editor.store.view();
    view.dispatch({ selection: { anchor: view.state.doc.length } });
    view.focus();
  });
  await page.keyboard.press("y");
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
  const firstKey = Date.now() - started;
  await page.evaluate(() => {
    const view = window.__editor.store.view();
    view.dispatch({ selection: { anchor: view.state.doc.length }, scrollIntoView: true });
    view.focus();
    window.__typed = [];
    window.addEventListener(
      "keydown",
      () => {
        const start = performance.now();
        requestAnimationFrame(() => setTimeout(() => window.__typed.push(performance.now() - start), 0));
      },
      true,
    );
  });
  for (let i = 0; i < count; i++) {
    await page.keyboard.press("y");
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
  }
  return { painted, firstKey, typed: await page.evaluate(() => window.__typed) };
}

const cleanups = [];
const t = { after: (fn) => cleanups.push(fn) };
try {
  const results = {};
  for (const [name, text] of Object.entries(documents)) {
    const { page } = await openEditorPage(t, { bundle: await editorBundle() });
    results[name] = await measure(page, text);
    console.log(
      `${name}: ${(text.length / 1000).toFixed(1)} KB, first paint ${results[name].painted.toFixed(0)} ms, first key answered ${results[name].firstKey} ms later`,
    );
    console.log(`  ${figures(name, results[name].typed)}`);
  }
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  const { nested, flat } = results;
  console.log(
    `nested / flat: first paint ${(nested.painted / flat.painted).toFixed(2)}, first key ${(nested.firstKey / flat.firstKey).toFixed(2)}, typing median ${(median(nested.typed) / median(flat.typed)).toFixed(2)}`,
  );
} finally {
  for (const cleanup of cleanups) await cleanup();
}
