import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import {
  chmodSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  statSync,
  symlinkSync,
  utimesSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { command, probeProgram, programWindows, startProgram, visibleWindows, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const english = { LANGUAGE: "en", LANG: "C.UTF-8", LC_ALL: "" };
const editorText = (program) => program.run("return document.querySelector('.cm-content').innerText");

async function started(t) {
  const program = await startProgram({ program: probeProgram, env: english });
  t.after(() => program.stop());
  await waitFor("the page", () => program.run("return document.readyState === 'complete'"));
  return program;
}

test("a write with the stamp of a file since swapped or changed behind its time is refused", async (t) => {
  const program = await started(t);
  const folder = join(program.home, "work");
  const path = join(folder, "notes.md");
  const other = join(folder, "other.md");

  // Another program writes as many bytes and puts the modification time back.
  writeFileSync(path, "mine\n");
  const opened = await command(program, "read_file", { path });
  assert.equal(opened.status, 200);
  const { atime, mtime } = statSync(path);
  writeFileSync(path, "your\n");
  utimesSync(path, atime, mtime);
  const refused = await command(program, "write_file", { path, text: "ours\n", expected: opened.value.modified, encoding: null });
  assert.deepEqual(refused, { status: 400, type: refused.type, value: { kind: "changed" } });
  assert.equal(readFileSync(path, "utf8"), "your\n");

  // The file is swapped for a link to another file given the same time with `touch -r`.
  writeFileSync(path, "mine\n");
  const read = await command(program, "read_file", { path });
  writeFileSync(other, "another file\n");
  execFileSync("touch", ["-r", path, other]);
  rmSync(path);
  symlinkSync(other, path);
  const swapped = await command(
    program,
    "write_bytes",
    {},
    {
      body: [...Buffer.from("ours\n")],
      headers: { path: encodeURIComponent(path), expected: String(read.value.modified) },
    },
  );
  assert.deepEqual(swapped.value, { kind: "changed" });
  assert.equal(readFileSync(other, "utf8"), "another file\n");

  // The answer to "is there a file?" is a stamp, null for nothing, and a failure otherwise.
  assert.deepEqual((await command(program, "file_modified", { path: join(folder, "missing.md") })).value, null);
  assert.equal(
    (await command(program, "file_modified", { path: other })).value,
    (await command(program, "read_file", { path: other })).value.modified,
  );
  assert.equal((await command(program, "free_name", { directory: folder, stem: "other", extension: "md" })).value, "other 2");
});

test("a FIFO, a device, a relative or untidy path is refused at once and the program goes on", async (t) => {
  const program = await started(t);
  const folder = join(program.home, "work");
  execFileSync("mkfifo", [join(folder, "pipe")]);
  writeFileSync(join(folder, "a.md"), "text\n");
  const cases = [
    [join(folder, "pipe"), `“${join(folder, "pipe")}” is not a regular file, so it cannot be opened.`],
    ["/dev/zero", "“/dev/zero” is not a regular file, so it cannot be opened."],
    ["a.md", "The path “a.md” is not absolute."],
    [`${folder}/../work/a.md`, `The path “${folder}/../work/a.md” is not in its plain form (it has an empty, “.” or “..” part).`],
  ];
  // Fifteen waiting reads used to take every worker; all of these answer.
  const replies = await Promise.all([...cases, ...cases, ...cases, ...cases].map(([path]) => command(program, "read_file", { path })));
  replies.forEach((reply, i) => assert.deepEqual(reply.value, { kind: "io", message: cases[i % cases.length][1] }));
  const written = await command(program, "write_file", { path: join(folder, "a.md"), text: "saved\n", expected: null, encoding: null });
  assert.equal(written.status, 200);
  assert.equal(readFileSync(join(folder, "a.md"), "utf8"), "saved\n");
  const opened = await command(program, "open_paths", { paths: [join(folder, "pipe")] });
  assert.deepEqual(opened, {
    status: 400,
    type: opened.type,
    value: `“${join(folder, "pipe")}” is neither a file nor a folder, so it cannot be opened.`,
  });
});

test("a file name that is not UTF-8 opens and saves that file, never a look-alike", async (t) => {
  const home = mkdtempSync(join(tmpdir(), "lumisoria-e2e-"));
  const work = join(home, "work");
  mkdirSync(work, { recursive: true });
  const latin1 = Buffer.concat([Buffer.from(`${work}/caf`), Buffer.from([0xe9]), Buffer.from(".md")]);
  const lookalike = join(work, "caf\ufffd.md");
  writeFileSync(latin1, "Latin-1 name\n");
  writeFileSync(lookalike, "Another file\n");
  // The driver passes arguments as UTF-8 text; a wrapper adds the raw bytes.
  const wrapper = join(home, "start.sh");
  writeFileSync(wrapper, Buffer.concat([Buffer.from(`#!/bin/sh\nexec '${probeProgram}' "$@" '`), latin1, Buffer.from("'\n")]));
  chmodSync(wrapper, 0o755);
  const program = await startProgram({ program: wrapper, env: english, home });
  t.after(() => program.stop());
  await waitFor("the text of the file named", async () => (await editorText(program)).includes("Latin-1 name"));
  // The title shows the name as GLib displays it, not the page's escape for the byte.
  const title = await waitFor("the title", async () => {
    const shown = (await command(program, "plugin:window|title")).value;
    return shown.includes("caf") && shown;
  });
  assert.ok(title.includes("caf\ufffd.md") && !title.includes("\u{10ffe9}"), JSON.stringify(title));
  const [id] = await waitFor("the window", () => programWindows().length > 0 && programWindows());
  xdotool("windowfocus", "--sync", id);
  xdotool("mousemove", "--window", id, "500", "300", "click", "1");
  xdotool("key", "ctrl+End");
  xdotool("type", "--delay", "20", " Edited.");
  await waitFor("the typed text", async () => (await editorText(program)).includes("Edited."));
  xdotool("key", "ctrl+s");
  await waitFor("the file on disk", () => readFileSync(latin1, "utf8").includes("Edited."));
  assert.equal(readFileSync(lookalike, "utf8"), "Another file\n");
});

test("a path on the command line that does not exist is told, not shown as an empty document", async (t) => {
  const program = await startProgram({ program: probeProgram, env: english, args: ["/nowhere/notes.md"] });
  t.after(() => program.stop());
  await waitFor("the user to be told", () => visibleWindows("The file could not be opened.").length === 1);
});

test("a folder that takes no new files is saved into in place, the old text kept in the data folder meanwhile", async (t) => {
  const program = await started(t);
  const folder = join(program.home, "work", "locked");
  const path = join(folder, "notes.md");
  mkdirSync(folder);
  writeFileSync(path, "old\n");
  try {
    execFileSync("chattr", ["+i", folder], { stdio: "ignore" });
  } catch {
    t.skip("chattr +i is not allowed here");
    return;
  }
  const kept = join(program.home, "data", "app.lumisoria.Lumisoria", "kept");
  let written;
  try {
    written = await command(program, "write_file", { path, text: "new, and longer\n", expected: null, encoding: null });
  } finally {
    execFileSync("chattr", ["-i", folder]);
  }
  assert.equal(written.status, 200, JSON.stringify(written.value));
  assert.equal(readFileSync(path, "utf8"), "new, and longer\n");
  assert.deepEqual(readdirSync(kept), [], "the copy goes once the new text is on the disk");
});
