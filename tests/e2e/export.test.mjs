// Exports in the real program: Save Copy through the GTK save dialog, checked with LibreOffice and
// poppler, and foreign files saved back in their own format.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  englishLocale,
  probeProgram,
  removeHome,
  saveCopy,
  startOnFile,
  startProgram,
  visibleWindows,
  waitFor,
  written,
} from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const editorText = (program) => program.run("return document.querySelector('.cm-content')?.innerText ?? ''");

const text = [
  "# Travel notes",
  "",
  "The **harbour** was quiet in the morning.",
  "",
  "- first stop",
  "- second stop",
  "",
  "| Town | Days |",
  "| --- | --- |",
  "| Porto | 3 |",
  "",
].join("\n");

test("Save a Copy as Word writes a file that LibreOffice reads, and the document stays as it was", { timeout: 240000 }, async (t) => {
  const program = await startOnFile(t, "notes.md", text);
  await waitFor("the document", async () => (await editorText(program)).includes("harbour"));
  const copy = join(program.home, "work", "copy.docx");
  await saveCopy(program, "notes.md", copy);
  const out = mkdtempSync(join(tmpdir(), "lumisoria-docx-"));
  t.after(() => rmSync(out, { recursive: true, force: true }));
  execFileSync("soffice", ["--headless", `-env:UserInstallation=file://${out}/profile`, "--convert-to", "pdf", "--outdir", out, copy], {
    stdio: "ignore",
    timeout: 120000,
  });
  const words = execFileSync("pdftotext", [join(out, "copy.pdf"), "-"], { encoding: "utf8" });
  for (const word of ["Travel notes", "harbour", "first stop", "second stop", "Porto"]) assert.ok(words.includes(word), words);
  assert.equal(readFileSync(join(program.home, "work", "notes.md"), "utf8"), text);
  assert.equal(visibleWindows("notes.md").length, 1, "the window still shows the Markdown document");
  assert.equal(visibleWindows("A copy of “notes” could not be saved.").length, 0);
});

test(
  "a Japanese letter exported as PDF embeds the system's Japanese face, subset and with its Unicode map",
  { timeout: 240000 },
  async (t) => {
    const letter = "# 拝啓\n\n春の候、皆様にはますますご清祥のこととお喜び申し上げます。\n\nEnglish words stay in their face.\n";
    const program = await startOnFile(t, "letter.md", letter);
    await waitFor("the document", async () => (await editorText(program)).includes("拝啓"));
    const copy = join(program.home, "work", "letter.pdf");
    await saveCopy(program, "letter.md", copy);
    assert.ok(execFileSync("pdftotext", [copy, "-"], { encoding: "utf8" }).includes("皆様にはますます"));
    const fonts = execFileSync("pdffonts", [copy], { encoding: "utf8" }).split("\n").slice(2).filter(Boolean);
    const japanese = fonts.filter((line) => /CJK/i.test(line));
    assert.ok(japanese.length > 0, fonts.join("\n"));
    // Every font is embedded, subset and carries a Unicode map: the columns emb, sub and uni.
    for (const line of fonts) assert.match(line, /\syes\s+yes\s+yes\s+\d+\s+\d+\s*$/, line);
  },
);

test("a copy exported as PDF through the dialog holds the text and reopens as the same Markdown", { timeout: 240000 }, async (t) => {
  // The home outlives the first program: the second one opens the copy.
  const program = await startProgram({
    program: probeProgram,
    env: englishLocale,
    keepHome: true,
    prepare: (home) => {
      const path = join(home, "work", "notes.md");
      writeFileSync(path, text);
      return [path];
    },
  });
  // Each program is stopped once: a second stop would wait for an exit that came already.
  let again = null;
  let stopping = null;
  const stopFirst = () => (stopping ??= program.stop());
  t.after(async () => {
    await again?.stop();
    await stopFirst();
    await removeHome(program.home);
  });
  await waitFor("the document", async () => (await editorText(program)).includes("harbour"));
  const copy = join(program.home, "work", "copy.pdf");
  await saveCopy(program, "notes.md", copy);
  const words = execFileSync("pdftotext", [copy, "-"], { encoding: "utf8" });
  for (const word of ["Travel notes", "harbour", "Porto"]) assert.ok(words.includes(word), words);
  assert.match(execFileSync("pdfinfo", [copy], { encoding: "utf8" }), /Creator:\s+Lumisoria/);
  await stopFirst();

  again = await startProgram({ program: probeProgram, env: englishLocale, home: program.home, keepHome: true, prepare: () => [copy] });
  await waitFor("the PDF read back", async () => (await editorText(again)).includes("harbour"), { timeout: 60000 });
  // The text it was read into, as a Markdown copy: the same text, beside its settings line.
  const back = join(program.home, "work", "back.md");
  await saveCopy(again, "copy.pdf", back);
  const markdown = readFileSync(back, "utf8").replace(/^<!-- lumisoria[\s\S]*?-->\n\n?/, "");
  assert.equal(markdown, text);
});

test("a picture in the document's assets folder goes into a copy in every format", { timeout: 300000 }, async (t) => {
  const dot = execFileSync("convert", ["-size", "40x30", "xc:#c03020", "png:-"]);
  const program = await startProgram({
    program: probeProgram,
    env: englishLocale,
    prepare: (home) => {
      mkdirSync(join(home, "work", "assets"));
      writeFileSync(join(home, "work", "assets", "dot.png"), dot);
      const path = join(home, "work", "dots.md");
      writeFileSync(path, "# Dots\n\n![A dot](assets/dot.png)\n\nAfter the dot.\n");
      return [path];
    },
  });
  t.after(() => program.stop());
  await waitFor("the document", async () => (await editorText(program)).includes("After the dot."));
  const copy = (extension) => join(program.home, "work", `copy.${extension}`);
  for (const extension of ["pdf", "docx", "odt", "rtf", "html"]) await saveCopy(program, "dots.md", copy(extension));
  const images = execFileSync("pdfimages", ["-list", copy("pdf")], { encoding: "utf8" })
    .split("\n")
    .slice(2)
    .filter(Boolean);
  assert.ok(
    images.some((line) => /^\s*1\s+\d+\s+image\s+40\s+30\s/.test(line)),
    images.join("\n"),
  );
  const listed = (extension) => execFileSync("unzip", ["-Z1", copy(extension)], { encoding: "utf8" }).split("\n");
  assert.ok(
    listed("docx").some((name) => /^word\/media\/.+\.png$/.test(name)),
    listed("docx").join("\n"),
  );
  assert.ok(
    listed("odt").some((name) => /^Pictures\/.+\.png$/.test(name)),
    listed("odt").join("\n"),
  );
  assert.match(readFileSync(copy("rtf"), "latin1"), /\{\\pict[^]*?\\pngblip\\picw40\\pich30/);
  assert.match(readFileSync(copy("html"), "utf8"), /<img[^>]* src="data:image\/png;base64,[^"]+"/);
  assert.equal(visibleWindows("Some pictures of “dots” could not be read, so their descriptions stand in their place.").length, 0);
});

// Opened from a foreign file, edited, saved with Ctrl+S: the file is that format again.
async function savedBack(t, name, bytes, shown, check) {
  const program = await startProgram({
    program: probeProgram,
    env: englishLocale,
    prepare: (home) => {
      const path = join(home, "work", name);
      writeFileSync(path, bytes);
      return [path];
    },
  });
  t.after(() => program.stop());
  const path = join(program.home, "work", name);
  await waitFor("the imported text", async () => (await editorText(program)).includes(shown), { timeout: 60000 });
  const [id] = await waitFor("the window", () => (visibleWindows(name).length === 1 ? visibleWindows(name) : null));
  const before = readFileSync(path);
  xdotool("windowfocus", "--sync", id);
  await program.run("document.querySelector('.cm-content').focus()");
  xdotool("key", "ctrl+End");
  xdotool("type", "--delay", "20", " Added today.");
  await waitFor("the typed text", async () => (await editorText(program)).includes("Added today."));
  xdotool("key", "ctrl+s");
  await waitFor("the file written anew", () => !readFileSync(path).equals(before), { timeout: 60000 });
  await written(path);
  assert.equal(visibleWindows(`“${name}” could not be saved.`).length, 0);
  check(path);
}

test("an opened web page saved back is written as HTML", { timeout: 120000 }, async (t) => {
  const page = "<!doctype html><html><head><title>Town</title></head><body><h1>Town</h1><p>Streets and squares.</p></body></html>";
  await savedBack(t, "town.html", page, "Streets and squares.", (path) => {
    const html = readFileSync(path, "utf8");
    assert.match(html, /^<!doctype html>/);
    assert.match(html, /Streets and squares\. Added today\./);
  });
});

test("an opened Word document saved back is written as Word", { timeout: 240000 }, async (t) => {
  const folder = mkdtempSync(join(tmpdir(), "lumisoria-word-"));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  writeFileSync(join(folder, "plan.md"), "# Plan\n\nBoats at noon.\n");
  execFileSync("pandoc", [join(folder, "plan.md"), "-o", join(folder, "plan.docx")]);
  await savedBack(t, "plan.docx", readFileSync(join(folder, "plan.docx")), "Boats at noon.", (path) => {
    const words = execFileSync("unzip", ["-p", path, "word/document.xml"], { encoding: "utf8" });
    assert.match(words, /Boats at noon\. Added today\./);
  });
});

test(
  "a Japanese document's page view breaks on the same pages as its PDF, and its layout does not fail",
  { timeout: 300000 },
  async (t) => {
    const sentence = "春の候、皆様にはますますご清祥のこととお喜び申し上げます。平素は格別のご高配を賜り、厚く御礼申し上げます。";
    const report = "# 報告書\n\n" + Array.from({ length: 16 }, (_, at) => `第${at + 1}節。` + sentence.repeat(6)).join("\n\n") + "\n";
    const program = await startOnFile(t, "report.md", report);
    await waitFor("the document", async () => (await editorText(program)).includes("報告書"));
    await program.run(`window.__errors = [];
      const error = console.error.bind(console);
      console.error = (...parts) => { window.__errors.push(parts.map(String).join(" ")); error(...parts); };`);
    const copy = join(program.home, "work", "report.pdf");
    await saveCopy(program, "report.md", copy);
    const pages = Number(/Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [copy], { encoding: "utf8" }))[1]);
    assert.ok(pages >= 3, `${pages} pages`);

    const [id] = visibleWindows("report.md");
    xdotool("windowfocus", "--sync", id);
    await program.run("document.querySelector('.cm-content').focus()");
    xdotool("key", "ctrl+equal");
    // The pagination state once the layout's answer is measured: its starts, nothing pending.
    const laid = () =>
      program.run(`const view = document.querySelector('.cm-content').cmTile.root.view;
        const state = view.state.values.find((value) => value && typeof value === "object" && "fills" in value && "pending" in value);
        // A failed layout ends the wait: the page view then breaks by its measurer alone.
        if (window.__errors.some((message) => message.includes("could not be laid out"))) return { starts: [], errors: window.__errors };
        if (!state?.pages || state.pages.until !== undefined || state.pending || state.dirtyFrom !== null || state.dirty.length > 0 || state.starts.length === 0) return null;
        return { starts: [...state.starts], errors: window.__errors };`);
    let state = null;
    await waitFor("the pages laid out", async () => (state = await laid()) !== null, { timeout: 120000 });
    assert.deepEqual(
      state.errors.filter((message) => message.includes("could not be laid out")),
      [],
    );
    // The first characters of every page after the first, in the PDF and where the page view starts it.
    const head = (words) => words.replace(/\s+/g, "").slice(0, 8);
    const pdfHeads = Array.from({ length: pages - 1 }, (_, at) =>
      head(execFileSync("pdftotext", ["-f", String(at + 2), "-l", String(at + 2), copy, "-"], { encoding: "utf8" })),
    );
    assert.deepEqual(
      state.starts.map((start) => head(report.slice(start))),
      pdfHeads,
    );
  },
);
