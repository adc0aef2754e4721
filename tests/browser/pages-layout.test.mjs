import { before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { buildPagesPage, openPagesPage, paginationIn } from "./pages-page.mjs";

let out;
before(async () => {
  out = await buildPagesPage();
});

const words = (count, seed) =>
  Array.from(
    { length: count },
    (_, at) => ["alpha", "beta", "gamma", "delta", "epsilon", "zeta"][(at + seed) % 6] + (at % 7 === 0 ? "," : ""),
  ).join(" ");
const documentOf = (paragraphs) =>
  Array.from(
    { length: paragraphs },
    (_, at) => (at % 40 === 0 ? `## Section ${at / 40 + 1}\n\n` : "") + `Paragraph ${at} ${words(40 + (at % 5) * 9, at)}.`,
  ).join("\n\n") + "\n";

// Opens the text in the page view and waits for the whole layout.
async function paginated(page, text) {
  await page.evaluate((value) => {
    window.__editor.store.load(value);
    window.__editor.host.window().view = "page";
  }, text);
  await page.waitForFunction(
    (count) => {
      const { store, paginationOf } = window.__editor;
      const state = paginationOf(store.view().state);
      const record = state.pending ?? state.pages;
      return record?.starts !== undefined && record.until === undefined;
    },
    null,
    { timeout: 180_000, polling: 200 },
  );
}

test("no worker runs until the page view asks for its first layout", async (t) => {
  // Every worker the page makes is recorded as it is made.
  const { page, failures, errors } = await openPagesPage(t, out, {
    init: () => {
      const made = (window.__workers = []);
      const Native = window.Worker;
      window.Worker = class extends Native {
        constructor(url, options) {
          super(url, options);
          made.push(String(url));
        }
      };
    },
  });
  await page.evaluate(() => window.__editor.store.load("# Title\n\nA paragraph of words.\n"));
  await page.waitForFunction(() => document.querySelector(".cm-content")?.textContent.includes("A paragraph of words."), null, {
    timeout: 60_000,
  });
  assert.deepEqual(await page.evaluate(() => window.__workers), []);
  await paginated(page, "# Title\n\nA paragraph of words.\n");
  const made = await page.evaluate(() => window.__workers);
  assert.ok(made.length > 0);
  for (const url of made) assert.match(url, /\/assets\/worker-[\w-]+\.js$/);
  assert.deepEqual(failures, []);
  assert.deepEqual(
    errors.filter((error) => error.includes("laid out")),
    [],
  );
});

test("a 300-page document is paginated, and typing on page 150 lays out again from that page on", async (t) => {
  const { page, failures, errors } = await openPagesPage(t, out);
  const text = documentOf(2400);
  await paginated(page, text);
  const laid = await paginationIn(page);
  const starts = laid.pending?.starts ?? laid.starts;
  assert.ok(starts.length >= 299, `${starts.length + 1} pages`);
  for (const start of starts) assert.match(text[start - 1], /[ \n]/);
  // Type inside page 150, after its first words.
  const at = text.indexOf(" ", starts[148] + 12);
  await page.evaluate((pos) => {
    const { store } = window.__editor;
    const view = store.view();
    window.__laid = window.__editor.paginationOf(view.state).pages;
    view.dispatch({ changes: { from: pos, insert: " typed" }, selection: { anchor: pos + 6 }, userEvent: "input.type" });
  }, at);
  const typed = await paginationIn(page);
  // Only what follows the typing is to be measured again.
  for (const [from] of typed.dirty) assert.ok(from >= starts[148], `dirty from ${from}`);
  assert.ok(typed.dirtyFrom === null || typed.dirtyFrom >= starts[148]);
  await page.waitForFunction(
    () => {
      const state = window.__editor.paginationOf(window.__editor.store.view().state);
      return (state.pending ?? state.pages) !== window.__laid && (state.pending ?? state.pages)?.starts !== undefined;
    },
    null,
    { timeout: 120_000, polling: 100 },
  );
  const again = await paginationIn(page);
  const next = again.pending?.starts ?? again.starts;
  assert.deepEqual(next.slice(0, 149), starts.slice(0, 149));
  assert.ok(Math.abs(next.length - starts.length) <= 1);
  assert.deepEqual(failures, []);
  assert.deepEqual(
    errors.filter((error) => error.includes("laid out")),
    [],
  );
});

const firstWords = (value) => value.replace(/\s+/g, " ").trim().split(" ").slice(0, 4).join(" ");

test("the page view breaks a 50-page document where its PDF breaks", async (t) => {
  const { page, failures } = await openPagesPage(t, out);
  const text = documentOf(420);
  await paginated(page, text);
  const laid = await paginationIn(page);
  const starts = laid.pending?.starts ?? laid.starts;
  const bytes = await page.evaluate((value) => window.__editor.pdfOf(value), text);
  const file = join(mkdtempSync(join(tmpdir(), "pages-pdf-")), "doc.pdf");
  writeFileSync(file, Buffer.from(bytes));
  const count = Number(/Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [file], { encoding: "utf8" }))[1]);
  assert.equal(starts.length + 1, count);
  assert.ok(count >= 50, `${count} pages`);
  for (let n = 2; n <= count; n++) {
    const printed = execFileSync("pdftotext", ["-f", String(n), "-l", String(n), "-layout", file, "-"], { encoding: "utf8" });
    const shown = text.slice(starts[n - 2], starts[n - 2] + 200).replace(/^#+ /, "");
    assert.equal(firstWords(shown), firstWords(printed), `page ${n}`);
  }
  assert.deepEqual(failures, []);
});
