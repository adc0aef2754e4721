// Printing in the real program: Ctrl+P prints the document through the GTK print operation; the
// test program's file printer writes the PDF, which poppler's tools read back.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { command, programWindows, startOnFile, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

// A PDF is complete once it ends with its end-of-file mark.
const isWritten = (path) =>
  existsSync(path) && statSync(path).size > 0 && execFileSync("tail", ["-c", "32", path], { encoding: "latin1" }).includes("%%EOF");

async function printed(t, text, pictures = {}) {
  const folder = mkdtempSync(join(tmpdir(), "lumisoria-print-"));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  const program = await startOnFile(t, "letter.md", text);
  // Pictures beside the document are read when it is printed.
  for (const [name, bytes] of Object.entries(pictures)) {
    mkdirSync(join(program.home, "work", "assets"), { recursive: true });
    writeFileSync(join(program.home, "work", "assets", name), bytes);
  }
  await waitFor("the document", () => program.run("return document.querySelector('.cm-content')?.textContent.includes('Dear')"));
  await waitFor("the window", () => programWindows().length > 0);
  const pdf = join(folder, "out.pdf");
  assert.equal((await command(program, "probe_print_to", { path: pdf })).status, 200);
  const [id] = programWindows();
  xdotool("windowfocus", "--sync", id);
  xdotool("mousemove", "--window", id, "400", "300", "click", "1");
  xdotool("key", "ctrl+p");
  await waitFor("the PDF", () => isWritten(pdf), { timeout: 30000 });
  const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
  const words = execFileSync("pdftotext", ["-layout", pdf, "-"], { encoding: "utf8" });
  const boxes = execFileSync("pdftotext", ["-bbox", pdf, "-"], { encoding: "utf8" });
  const first = /<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)<\/word>/.exec(boxes);
  const lefts = [...boxes.matchAll(/<word xMin="([\d.]+)"/g)].map((word) => Number(word[1]));
  const fonts = execFileSync("pdffonts", [pdf], { encoding: "utf8" });
  const images = execFileSync("pdfimages", ["-list", pdf], { encoding: "utf8" }).split("\n").slice(2).filter(Boolean);
  return { info, words, fonts, images, first: { x: Number(first[1]), bottom: Number(first[3]), word: first[4] }, lefts, program };
}

const pageSize = (info) => /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info).slice(1, 3).map(Number);

test("Ctrl+P prints the document on its own paper, its first line first", async (t) => {
  const text = [
    "<!-- lumisoria v1 page:{ size:a5 orientation:landscape margin:{ top:36 left:36 right:36 bottom:36 } } -->",
    "",
    "# Dear reader",
    "",
    "This letter was **printed** from a *Markdown* text.",
    "",
    "- one",
    "- two",
    "",
    "```",
    "let printed = true;",
    "```",
  ].join("\n");
  const { info, words, fonts, first } = await printed(t, text);
  const [width, height] = pageSize(info);
  assert.ok(Math.abs(width - 595) < 2 && Math.abs(height - 420) < 2, info);
  const lines = words
    .split("\n")
    .map((line) => line.trim())
    .filter(Boolean);
  assert.equal(lines[0], "Dear reader");
  assert.ok(words.includes("This letter was printed from a Markdown text."), words);
  assert.ok(!words.includes("lumisoria v1"), "the settings line is not printed");
  // The code family is not installed here, so the code prints in the program's own code face.
  assert.ok(words.includes("let printed = true;"), words);
  assert.match(fonts, /SourceCodePro/);
  // The text starts at the page's own margins, taken once: the heading's first line ends below the top margin.
  assert.equal(first.word, "Dear");
  assert.ok(Math.abs(first.x - 36) < 3 && first.bottom > 36 && first.bottom < 72, JSON.stringify(first));
});

test("a print carries the running header and footer, its pictures and whole list numbers, as the PDF export does", async (t) => {
  const text = [
    '<!-- lumisoria v1 page:{ margin:{ top:72 left:36 right:36 bottom:72 } header:{ content:"| Travel log |\\n|---|" } footer:{ content:"| Page {{page.number}} of {{page.count}} |\\n|:-:|" } } -->',
    "",
    "# Dear diary",
    "",
    "![A dot](assets/dot.png)",
    "",
    ...Array.from({ length: 12 }, (_, at) => `${at + 1}. stop number ${at + 1}`),
  ].join("\n");
  const dot = execFileSync("convert", ["-size", "40x30", "xc:#c03020", "png:-"]);
  const { words, lefts, images } = await printed(t, text, { "dot.png": dot });
  assert.ok(
    images.some((line) => /^\s*1\s+\d+\s+image\s+40\s+30\s/.test(line)),
    images.join("\n"),
  );
  assert.ok(words.includes("Travel log"), words);
  assert.ok(words.includes("Page 1 of 1"), words);
  // The numbers stand whole on the paper, nothing beyond its left edge.
  for (const number of [1, 9, 10, 12]) assert.match(words, new RegExp(`\\b${number}\\.\\s+stop number ${number}\\b`), words);
  assert.ok(Math.min(...lefts) >= 12, String(Math.min(...lefts)));
});

test("a print that cannot be written, or a job without room for text, fails the request with its reason", async (t) => {
  const program = await startOnFile(t, "a.md", "Dear all");
  await waitFor("the page", () => program.run("return document.querySelector('.cm-content') !== null"));
  const job = { html: "<p>x</p>", title: "x", paper: { width: 595, height: 842 }, margins: { top: 10, right: 10, bottom: 10, left: 10 } };
  await command(program, "probe_print_to", { path: "/nonexistent-folder/out.pdf" });
  const failed = await command(program, "print_page", { job });
  assert.equal(failed.status, 400);
  assert.equal(typeof failed.value, "string");
  const cramped = await command(program, "print_page", { job: { ...job, margins: { ...job.margins, left: 400, right: 300 } } });
  assert.deepEqual([cramped.status, cramped.value], [400, "the page margins leave no room for text"]);
});

test("a Japanese document prints in the system's Japanese face", async (t) => {
  const text = ["# Dear reader", "", "日本語の文章を印刷します。ひらがなとカタカナと漢字。", ""].join("\n");
  const { words, fonts } = await printed(t, text);
  assert.ok(words.includes("日本語の文章を印刷します。"), words);
  // The system's Japanese face is embedded, not a face of another region.
  assert.match(fonts, /NotoSansCJKjp/i);
});
