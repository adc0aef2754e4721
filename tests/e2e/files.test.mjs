import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, statSync, utimesSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { command, probeProgram, startProgram, visibleWindows, waitFor } from "./harness.mjs";

async function started(t) {
  const program = await startProgram();
  t.after(() => program.stop());
  await waitFor("the page", () => program.run("return document.readyState === 'complete'"));
  return program;
}

const text = "Grüße – “quoted” café\nSecond line\n";

function iconv(to, input) {
  return execFileSync("iconv", ["-f", "UTF-8", "-t", to], { input: Buffer.from(input, "utf8") });
}

test("files in each encoding are read with it, and edits are written back as iconv writes them", async (t) => {
  const program = await started(t);
  const folder = join(program.home, "work", "encodings");
  mkdirSync(folder, { recursive: true });
  const cases = [
    { encoding: "utf-8", bytes: Buffer.from(text, "utf8"), iconv: "UTF-8" },
    {
      encoding: "utf-16le",
      bytes: Buffer.concat([Buffer.from([0xff, 0xfe]), iconv("UTF-16LE", text)]),
      iconv: "UTF-16LE",
      mark: [0xff, 0xfe],
    },
    {
      encoding: "utf-16be",
      bytes: Buffer.concat([Buffer.from([0xfe, 0xff]), iconv("UTF-16BE", text)]),
      iconv: "UTF-16BE",
      mark: [0xfe, 0xff],
    },
    { encoding: "windows-1252", bytes: iconv("WINDOWS-1252", text), iconv: "WINDOWS-1252" },
  ];
  for (const each of cases) {
    const path = join(folder, `${each.encoding}.md`);
    writeFileSync(path, each.bytes);
    const opened = await command(program, "read_file", { path });
    assert.equal(opened.status, 200, JSON.stringify(opened.value));
    assert.equal(opened.value.encoding, each.encoding);
    const edited = opened.value.text + "Added by the page ✓ €\n";
    const written = each.encoding === "windows-1252" ? edited.replace(" ✓", "") : edited;
    const saved = await command(program, "write_file", { path, text: written, expected: opened.value.modified, encoding: each.encoding });
    assert.equal(saved.status, 200, JSON.stringify(saved.value));
    assert.equal(saved.value, (await command(program, "read_file", { path })).value.modified);
    // The page keeps a byte-order mark as U+FEFF at the start of the text.
    const plain = written.startsWith("\ufeff") ? written.slice(1) : written;
    const expected = Buffer.concat([Buffer.from(each.mark ?? []), iconv(each.iconv, plain)]);
    assert.deepEqual(readFileSync(path), expected, each.encoding);
  }
});

test("a 1 MB body with a path of blanks and non-ASCII letters round-trips byte for byte", async (t) => {
  const program = await started(t);
  const path = join(program.home, "work", "a folder", "Überblick ß.bin");
  mkdirSync(join(program.home, "work", "a folder"), { recursive: true });
  const result = await program.run(
    `
    const path = arguments[0];
    const body = new Uint8Array(1024 * 1024);
    for (let i = 0; i < body.length; i++) body[i] = (i * 131 + 7) & 255;
    const call = (name, init) => fetch("lumisoria://app/__cmd/" + name, { method: "POST", ...init });
    const written = await call("write_bytes", {
      headers: { "content-type": "application/octet-stream", path: encodeURIComponent(path) }, body,
    }).then((r) => r.json());
    const read = new Uint8Array(await call("read_bytes", {
      headers: { "content-type": "application/json" }, body: JSON.stringify({ path }),
    }).then((r) => r.arrayBuffer()));
    const stamp = Number(new DataView(read.buffer).getBigUint64(read.length - 8, true));
    const same = read.length === body.length + 8 && body.every((b, i) => b === read[i]);
    return { written, stamp, same };`,
    path,
  );
  assert.ok(result.same);
  assert.equal(result.stamp, result.written);
  assert.equal(readFileSync(path).length, 1024 * 1024);
});

test("a file changed on disk behind the page's back is refused with changed", async (t) => {
  const program = await started(t);
  const path = join(program.home, "work", "notes.md");
  writeFileSync(path, "mine\n");
  const opened = await command(program, "read_file", { path });
  writeFileSync(path, "theirs\n");
  const later = new Date(Date.now() + 5000);
  utimesSync(path, later, later);
  const refused = await command(program, "write_file", {
    path,
    text: "mine, edited\n",
    expected: opened.value.modified,
    encoding: "utf-8",
  });
  assert.deepEqual(refused, { status: 400, type: "application/json", value: { kind: "changed" } });
  assert.equal(readFileSync(path, "utf8"), "theirs\n");
});

test("a first start with no document shows an untitled empty document, ready for typing", async (t) => {
  const program = await startProgram({ program: probeProgram, env: { LANGUAGE: "en", LANG: "C.UTF-8", LC_ALL: "" } });
  t.after(() => program.stop());
  await waitFor("the window titled by its new document", () => visibleWindows("Untitled").length === 1);
  const shown = await waitFor("the editor", () =>
    program.run(`const content = document.querySelector('.cm-content');
      if (!content) return null;
      const selection = getSelection();
      return {
        text: content.innerText.trim(),
        isFocused: content.contains(document.activeElement) || content === document.activeElement,
        caretInside: selection.rangeCount === 1 && selection.isCollapsed && content.contains(selection.anchorNode),
      };`),
  );
  assert.deepEqual(shown, { text: "", isFocused: true, caretInside: true });
  // No click first: the caret is already in the document, and it is drawn (it blinks, so some
  // picture of the window shows it).
  const [id] = visibleWindows("Untitled");
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  // Only the first line's box counts, below whatever the window shows above the page.
  const line = await program.run(`const box = document.querySelector('.cm-line').getBoundingClientRect();
    return { x: Math.floor(box.x), y: Math.floor(box.y), width: Math.ceil(box.width), height: Math.ceil(box.height), page: innerHeight };`);
  const height = Number(/Geometry: \d+x(\d+)/.exec(execFileSync("xdotool", ["getwindowgeometry", id], { encoding: "utf8" }))[1]);
  const crop = `${line.width}x${line.height}+${line.x}+${line.y + height - line.page}`;
  const darkest = () =>
    Number(
      execFileSync("sh", ["-c", `import -window ${id} png:- | convert png:- -crop ${crop} -format "%[fx:minima.intensity]" info:`], {
        encoding: "utf8",
      }),
    );
  await waitFor("the caret drawn", () => darkest() < 0.5, { every: 100 });
  execFileSync("xdotool", ["type", "--delay", "20", "First words"]);
  await waitFor("the typed text", () => program.run("return document.querySelector('.cm-content').innerText.trim() === 'First words'"));
});
