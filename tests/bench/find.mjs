// Finding in a 50,000-line document in Chromium, in the formatted view: how long the search takes
// until its count is complete, and the longest stretch the page could not answer meanwhile (the
// longest task the browser reports, and the longest wait of a zero-delay timer ticking throughout).
// Reports the figures; asserts nothing.
// Run with: node tests/bench/find.mjs [lines]
import { openUiPage } from "../browser/ui-page.mjs";

const lines = Number(process.argv[2] ?? 50000);

// A document of mixed blocks with marks inside words, so that the visible text differs from the file.
function documentOf(count) {
  const blocks = [
    (i) => `## Section ${i} about words`,
    (i) => `A paragraph ${i} with wo**rd**s in bold, *italic words*, a [link to words](https://example.com/${i}) and \`code\`.`,
    (i) => `- an item with words ${i}`,
    (i) => `- [ ] a task that finds its words ${i}`,
    (i) => `> a quoted line ${i} without the query`,
    (i) => `| words | ${i} |`,
    () => "",
  ];
  const out = [];
  for (let i = 0; out.length < count; i++) {
    const kind = blocks[i % blocks.length];
    if (kind === blocks[5]) out.push("| a | b |", "|---|---|");
    out.push(kind(i));
  }
  return out.slice(0, count).join("\n") + "\n";
}

const cleanups = [];
const t = { after: (fn) => cleanups.push(fn) };
try {
  const { page } = await openUiPage(t, { width: 1200, height: 800 });
  await page.evaluate((text) => window.__ui.editor.load(text), documentOf(lines));
  // Let the load and its first paints settle.
  await page.evaluate(() => new Promise((done) => setTimeout(() => requestAnimationFrame(() => done()), 1000)));
  // The bar opens first: finding starts with the query.
  await page.evaluate(() => window.__ui.window.openFind(false, false));
  await page.waitForSelector(".find .field.query");
  const result = await page.evaluate(async () => {
    const tasks = [];
    const observer = new PerformanceObserver((list) => tasks.push(...list.getEntries().map((e) => e.duration)));
    observer.observe({ type: "longtask" });
    let worstWait = 0;
    let last = performance.now();
    let ticking = true;
    const tick = () => {
      const now = performance.now();
      worstWait = Math.max(worstWait, now - last);
      last = now;
      if (ticking) setTimeout(tick, 0);
    };
    setTimeout(tick, 0);
    const { window: win, host } = window.__ui;
    const view = window.__ui.editor.view();
    const dispatch = view.dispatch.bind(view);
    const slowDispatches = [];
    view.dispatch = (...specs) => {
      const from = performance.now();
      dispatch(...specs);
      slowDispatches.push(performance.now() - from);
    };
    const started = performance.now();
    win.setFindQuery({ text: "words", isCase: false, isWord: true });
    await new Promise((done) => {
      const check = () => (host.document().found.isDone && host.document().found.count > 0 ? done() : setTimeout(check, 5));
      check();
    });
    const took = performance.now() - started;
    ticking = false;
    await new Promise((done) => setTimeout(done, 100));
    observer.disconnect();
    view.dispatch = dispatch;
    return {
      worstDispatch: Math.max(0, ...slowDispatches),
      dispatches: slowDispatches.length,
      took,
      count: host.document().found.count,
      longest: Math.max(0, ...tasks),
      longTasks: tasks.length,
      worstWait,
    };
  });
  const rows = [
    ["lines", String(lines)],
    ["matches", String(result.count)],
    ["search until the count is complete", `${result.took.toFixed(0)} ms`],
    ["longest task while finding (50 ms and more are reported)", result.longTasks ? `${result.longest.toFixed(0)} ms` : "none"],
    ["tasks of 50 ms and more", String(result.longTasks)],
    ["longest wait of a zero-delay timer", `${result.worstWait.toFixed(1)} ms`],
    ["editor updates while finding, and the longest", `${result.dispatches}, ${result.worstDispatch.toFixed(0)} ms`],
  ];
  const width = Math.max(...rows.map(([name]) => name.length));
  console.log("Find in Chromium, formatted view");
  for (const [name, value] of rows) console.log(`${name.padEnd(width)}  ${value}`);
} finally {
  for (const fn of cleanups.reverse()) await fn();
}
