// Where one typed key's time goes at the end of a long document, in Chromium with its sampling
// profiler: the self time of each function over the typed keys, grouped by the module it lives in,
// for the formatted and the Markdown view. Reports the figures; asserts nothing.
// Run with: node tests/bench/typing-profile.mjs [bytes] [keys] [text|markdown]
import { editorBundle, openEditorPage } from "../browser/editor-page.mjs";
import { documentOfSize } from "./document.mjs";

const bytes = Number(process.argv[2] ?? 5_000_000);
const count = Number(process.argv[3] ?? 40);
const viewName = process.argv[4] ?? "text";

const cleanups = [];
const t = { after: (fn) => cleanups.push(fn) };
try {
  const { page } = await openEditorPage(t, { bundle: await editorBundle() });
  await page.evaluate(
    async ({ text, viewName }) => {
      window.__editor.host.window().view = viewName;
      window.__editor.store.load(text);
      await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
      const view = window.__editor.store.view();
      view.dispatch({ selection: { anchor: view.state.doc.length }, scrollIntoView: true });
      view.focus();
    },
    { text: documentOfSize(bytes), viewName },
  );
  // Let the background parse finish, so that only the keys' own work is profiled.
  await page.waitForTimeout(8000);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 100 });
  const letters = "thequickbrownfoxjumpsoverthelazydog";
  for (let i = 0; i < 4; i++) await page.keyboard.press(letters[i]);
  await cdp.send("Profiler.start");
  const started = Date.now();
  for (let i = 0; i < count; i++) {
    await page.keyboard.press(letters[i % letters.length]);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
  }
  const { profile } = await cdp.send("Profiler.stop");
  const wall = Date.now() - started;
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const self = new Map();
  const deltas = profile.timeDeltas;
  profile.samples.forEach((id, i) => {
    const node = byId.get(id);
    const f = node.callFrame;
    if (["(idle)", "(program)", "(garbage collector)"].includes(f.functionName)) {
      self.set(f.functionName, (self.get(f.functionName) ?? 0) + deltas[i] / 1000);
      return;
    }
    const key = `${f.functionName || "(anonymous)"} ${f.url.split("/").pop()}:${f.lineNumber}`;
    self.set(key, (self.get(key) ?? 0) + deltas[i] / 1000);
  });
  // Time with each function anywhere on the stack, counted once per sample: who calls the hot leaves.
  const parent = new Map();
  for (const node of profile.nodes) for (const child of node.children ?? []) parent.set(child, node.id);
  const inclusive = new Map();
  profile.samples.forEach((id, i) => {
    const seen = new Set();
    for (let at = id; at !== undefined; at = parent.get(at)) {
      const f = byId.get(at).callFrame;
      if (!f.url) continue;
      const key = `${f.functionName || "(anonymous)"} ${f.url.split("/").pop()}:${f.lineNumber}`;
      if (seen.has(key)) continue;
      seen.add(key);
      inclusive.set(key, (inclusive.get(key) ?? 0) + deltas[i] / 1000);
    }
  });
  const total = [...self.entries()].filter(([k]) => k !== "(idle)").reduce((s, [, v]) => s + v, 0);
  console.log(`${viewName}, ${(bytes / 1e6).toFixed(1)} MB, ${count} keys, ${wall} ms wall, ${(total / count).toFixed(1)} ms busy per key`);
  for (const [name, time] of [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, 40))
    console.log(`${(time / count).toFixed(2).padStart(7)} ms/key ${((100 * time) / total).toFixed(1).padStart(5)}%  ${name}`);
  // The commonest stacks, project frames only, for the time they hold.
  const stacks = new Map();
  profile.samples.forEach((id, i) => {
    const names = [];
    for (let at = id; at !== undefined; at = parent.get(at)) {
      const f = byId.get(at).callFrame;
      if (f.url) names.push(f.functionName || "(anonymous)");
    }
    const key = names.slice(0, 9).join(" < ");
    if (key) stacks.set(key, (stacks.get(key) ?? 0) + deltas[i] / 1000);
  });
  console.log("stacks:");
  for (const [name, time] of [...stacks.entries()].sort((a, b) => b[1] - a[1]).slice(0, 25))
    console.log(`${(time / count).toFixed(2).padStart(7)} ms/key  ${name}`);
  console.log("with callees:");
  for (const [name, time] of [...inclusive.entries()].sort((a, b) => b[1] - a[1]).slice(0, 70))
    console.log(`${(time / count).toFixed(2).padStart(7)} ms/key  ${name}`);
} finally {
  for (const cleanup of cleanups) await cleanup();
}
