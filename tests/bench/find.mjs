// Finding in a 50,000-line document in the real program, in the formatted view: from the last key
// of the term typed into the find bar (opened by its shortcut) until the count shown is complete,
// and the longest task meanwhile (the longest gap of a zero-delay timer ticking in the page);
// beside WebKit's own find counting the same visible text in the bare web view, in interleaved
// rounds, medians and the longest task of each run (ms, sorted). With LUMISORIA_COMPARE naming
// another build, it runs in the same rounds.
// `--chromium` runs the web side alone in Chromium instead, for quick figures while working.
// Reports the figures; asserts nothing. Run with: scripts/bench find [runs] [lines] [--chromium]
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { clickInWindow, startProgramOnFile, visibleWindows, waitFor } from "../e2e/harness.mjs";

const isChromium = process.argv.includes("--chromium");
const [runs = 3, lines = 50000] = process.argv
  .slice(2)
  .filter((arg) => !arg.startsWith("--"))
  .map(Number);
const term = "words";

// Mixed blocks with marks inside words, so that the visible text differs from the file; each line
// with its visible text and its matches of the term, so the complete count is known beforehand.
function documentOf(count) {
  const blocks = [
    (i) => [`## Section ${i} about words`, `Section ${i} about words`, 1],
    (i) => [
      `A paragraph ${i} with wo**rd**s in bold, *italic words*, a [link to words](https://example.com/${i}) and \`code\`.`,
      `A paragraph ${i} with words in bold, italic words, a link to words and code.`,
      3,
    ],
    (i) => [`- an item with words ${i}`, `an item with words ${i}`, 1],
    (i) => [`- [ ] a task that finds its words ${i}`, `a task that finds its words ${i}`, 1],
    // A shorter prefix of the term counts differently, so a count left from it is not the final one.
    (i) => [`> a quoted line ${i} with one word`, `a quoted line ${i} with one word`, 0],
    (i) => [`| words | ${i} |`, `words\t${i}`, 1],
    () => ["", "", 0],
  ];
  const markdown = [];
  const visible = [];
  let matches = 0;
  for (let i = 0; markdown.length < count; i++) {
    const kind = i % blocks.length;
    if (kind === 5) (markdown.push("| a | b |", "|---|---|"), visible.push("a\tb"));
    const [line, shown, found] = blocks[kind](i);
    markdown.push(line);
    visible.push(shown);
    matches += found;
  }
  return { text: markdown.join("\n") + "\n", visible, matches };
}

const { text, visible, matches } = documentOf(lines);
const medianOf = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

// In the page: from the input event that completes the term until the count shows the complete
// figure, and the longest gap of a zero-delay timer meanwhile.
const probe = `
  const [term, expected] = arguments;
  const probe = (window.__findProbe = { lastKey: null, shown: null, painted: null, worstGap: 0, counts: [] });
  let last = performance.now();
  const tick = () => {
    const now = performance.now();
    if (probe.lastKey !== null) probe.worstGap = Math.max(probe.worstGap, now - last);
    last = now;
    if (probe.painted === null) setTimeout(tick, 0);
  };
  setTimeout(tick, 0);
  document.addEventListener("input", (event) => {
    if (event.target.closest?.(".find") && event.target.value === term) probe.lastKey = performance.now();
  }, true);
  const observer = new MutationObserver(() => {
    if (probe.lastKey === null || probe.shown !== null) return;
    const shown = document.querySelector(".find .count")?.textContent ?? "";
    const figure = /(\\d+)\\D*$/.exec(shown.replace(/[,.\\u00a0\\u202f']/g, ""));
    probe.counts.push(shown);
    if (!figure || Number(figure[1]) !== expected) return;
    probe.shown = performance.now() - probe.lastKey;
    observer.disconnect();
    requestAnimationFrame(() => setTimeout(() => (probe.painted = performance.now() - probe.lastKey), 0));
  });
  observer.observe(document.body, { subtree: true, childList: true, characterData: true });
`;

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

async function inProgram(binary) {
  const program = await startProgramOnFile(binary, "long.md", text);
  try {
    const [id] = await waitFor("the window", () => (visibleWindows("long.md").length === 1 ? visibleWindows("long.md") : null), {
      timeout: 60000,
    });
    await waitFor(
      "the text",
      async () => (await program.run("return document.querySelector('.cm-content')?.innerText ?? ''")).includes("Section 0"),
      {
        timeout: 60000,
      },
    );
    xdotool("windowfocus", "--sync", id);
    await waitFor("the page to have the focus", () => program.run("return document.hasFocus()"));
    await clickInWindow(program, id, 500, 300);
    // Let the opening's own work settle before finding, as a user reading the start would.
    await new Promise((done) => setTimeout(done, 3000));
    await program.run(probe, term, matches);
    xdotool("key", "ctrl+f");
    await waitFor("the find field to have the focus", () =>
      program.run("return document.activeElement?.closest('.find .field.query') != null"),
    );
    xdotool("type", "--delay", "60", term);
    const result = await waitFor(
      "the complete count",
      () => program.run("return window.__findProbe.painted !== null ? window.__findProbe : null"),
      {
        timeout: 180000,
        every: 100,
      },
    );
    return { took: result.shown, painted: result.painted, worstGap: result.worstGap };
  } finally {
    await program.stop();
  }
}

// WebKit's own find over the same visible text, in the bare web view: one block of text (with a
// block per line WebKit's count takes a minute).
function inBare(bare, folder) {
  const escape = (line) => line.replace(/&/g, "&amp;").replace(/</g, "&lt;");
  const path = join(folder, "visible.html");
  writeFileSync(
    path,
    `<!doctype html><html><head><meta charset="utf-8"><title>reference</title></head><body><pre style="font:16px sans-serif;white-space:pre-wrap">${escape(
      visible.join("\n"),
    )}</pre></body></html>`,
  );
  const out = execFileSync(bare, ["--find", term, `file://${path}`], { encoding: "utf8", env: { ...process.env, NO_AT_BRIDGE: "1" } });
  return JSON.parse(out.trim().split("\n").pop());
}

async function inChromium() {
  const { openUiPage } = await import("../browser/ui-page.mjs");
  const cleanups = [];
  try {
    const { page } = await openUiPage({ after: (fn) => cleanups.push(fn) }, { width: 1200, height: 800 });
    await page.evaluate((text) => window.__ui.editor.load(text), text);
    await page.evaluate(() => new Promise((done) => setTimeout(() => requestAnimationFrame(() => done()), 1000)));
    await page.evaluate(() => window.__ui.window.openFind(false, false));
    await page.waitForSelector(".find .field.query");
    await page.evaluate(probe.replace("const [term, expected] = arguments;", `const [term, expected] = ["${term}", ${matches}];`));
    await page.focus(".find .field.query input");
    await page.keyboard.type(term, { delay: 60 });
    await page.waitForFunction(() => window.__findProbe.painted !== null, null, { timeout: 180000, polling: 100 });
    return await page.evaluate(() => ({
      took: window.__findProbe.shown,
      painted: window.__findProbe.painted,
      worstGap: window.__findProbe.worstGap,
    }));
  } finally {
    for (const fn of cleanups.reverse()) await fn();
  }
}

const loads = [loadavg()[0]];
const { printTable, ms, ratio } = await import("./screen.mjs");
if (isChromium) {
  const seen = [];
  for (let run = 0; run < runs; run++) (seen.push(await inChromium()), loads.push(loadavg()[0]));
  printTable(
    `find "${term}" over ${lines} lines (${matches} matches) in Chromium, ${runs} runs, medians; load ${Math.min(...loads).toFixed(1)} – ${Math.max(...loads).toFixed(1)}`,
    ["last key → count complete", "→ painted", "longest task"],
    [[ms(medianOf(seen.map((s) => s.took))), ms(medianOf(seen.map((s) => s.painted))), ms(medianOf(seen.map((s) => s.worstGap)))]],
  );
} else {
  const { bare } = await import("./screen.mjs");
  const builds = [{ label: "Lumisoria", binary: process.env.LUMISORIA_BINARY ?? join(import.meta.dirname, "../../build/lumisoria") }];
  if (process.env.LUMISORIA_COMPARE) builds.push({ label: "compared build", binary: process.env.LUMISORIA_COMPARE });
  const folder = mkdtempSync(join(tmpdir(), "lumisoria-bench-find-"));
  const webkit = [];
  const seen = builds.map(() => []);
  try {
    // Interleaved, so that a change in the machine's load touches every case alike.
    for (let run = 0; run < runs; run++) {
      const reference = inBare(bare, folder);
      if (reference.count !== matches) console.warn(`WebKit's find counted ${reference.count}, not ${matches}`);
      webkit.push(reference.ms);
      for (const [i, build] of builds.entries()) seen[i].push(await inProgram(build.binary));
      loads.push(loadavg()[0]);
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
  const reference = medianOf(webkit);
  printTable(
    `find "${term}" over ${lines} lines (${matches} matches), formatted view, ${runs} interleaved rounds, medians; load ${Math.min(...loads).toFixed(1)} – ${Math.max(...loads).toFixed(1)}`,
    [
      "case",
      "last key → count complete",
      "→ painted",
      "/ WebKit's find",
      "longest task (median)",
      "longest task (worst)",
      "longest task, each run (ms)",
    ],
    [
      ["WebKit's own find, bare web view (reference)", ms(reference), "", "1.00 ×", "", "", ""],
      ...builds.map((build, i) => [
        build.label,
        ms(medianOf(seen[i].map((s) => s.took))),
        ms(medianOf(seen[i].map((s) => s.painted))),
        ratio(medianOf(seen[i].map((s) => s.took)), reference),
        ms(medianOf(seen[i].map((s) => s.worstGap))),
        ms(Math.max(...seen[i].map((s) => s.worstGap))),
        seen[i]
          .map((s) => Math.round(s.worstGap))
          .sort((a, b) => a - b)
          .join(" "),
      ]),
    ],
  );
}
