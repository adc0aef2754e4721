// Hostile files, each small on disk and huge once read, opened in the real program inside a memory
// limit the test sets up itself: each is opened or refused with a message within a bound, the
// window still closes on Ctrl+W, and no web process dies on the way.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pdfOf, writeBomb } from "../fixtures/bombs.mjs";
import { command, englishLocale, memoryGroup, probeProgram, programWindows, startProgram, visibleWindows, waitFor } from "./harness.mjs";

const limitBytes = 3 * 1024 ** 3;
const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const refused = "The file could not be opened.";

// A row is a kind of bomb and what the user is told.
const rows = [
  { kind: "docx", told: "The document is too large to open: it holds more than 64 MB of XML in one part." },
  { kind: "docx-elements", told: "The document is too large to open: it holds more than 1,000,000 elements." },
  { kind: "odt", told: "It declares XML entities, which no document of its kind needs." },
  { kind: "rtf", told: "The document is too large to open: it holds more than 200,000 paragraphs and table cells." },
  { kind: "html", told: "The document is too large to open: it holds more than 100,000 table cells." },
  { kind: "pdf-operators", told: "The document is too large to open: it holds more than 32 MB of page description in one stream." },
  { kind: "pdf-pages", told: "The document is too large to open: it holds more than 2,000 pages." },
];

let folder;
let group;
before(() => {
  folder = mkdtempSync(join(tmpdir(), "lumisoria-bombs-"));
  // This test process, and so the program it starts, runs in the group.
  group = memoryGroup(`lumisoria-bombs-${process.pid}`, limitBytes);
  if (!group) throw new Error("no memory group can be made here; the bombs would run without a limit");
  writeFileSync(group.procs, String(process.pid));
});
after(async () => {
  if (group) {
    writeFileSync(group.parentProcs, String(process.pid));
    await group.remove();
  }
  rmSync(folder, { recursive: true, force: true });
});

for (const { kind, told } of rows) {
  test(`the ${kind} bomb is refused with its limit named, and the window still closes`, { timeout: 240_000 }, async (t) => {
    const path = await writeBomb(folder, kind);
    const program = await startProgram({ program: probeProgram, env: englishLocale, args: [path] });
    t.after(() => program.stop());
    await waitFor("the refusal", () => visibleWindows(refused).length === 1, { timeout: 150_000, every: 250 });
    // The driver's session ends with the page, so a page that died on the way fails here.
    const messages = await command(program, "probe_messages");
    assert.deepEqual(messages.value, [{ title: refused, text: told }]);
    xdotool("windowfocus", "--sync", visibleWindows(refused)[0]);
    xdotool("key", "Return");
    await waitFor("the message to close", () => visibleWindows(refused).length === 0);
    const [window] = await waitFor("the document window", async () => {
      const shown = (await command(program, "probe_windows")).value.visible;
      return shown.length === 1 && shown;
    });
    assert.equal(window, "main");
    xdotool("windowfocus", "--sync", programWindows()[0]);
    xdotool("key", "ctrl+w");
    await waitFor("the window to close", () => programWindows().length === 0, { timeout: 30000 });
  });
}

test("a page that dies while opening a file comes back without it and tells which file stopped it", { timeout: 180_000 }, async (t) => {
  // A long PDF, whose reading shows its progress in the title: the page is killed in the middle.
  const path = join(folder, "long.pdf");
  writeFileSync(path, pdfOf(1_900, "BT /F1 12 Tf 72 720 Td (A page of a long report.) Tj ET"));
  const program = await startProgram({ program: probeProgram, env: englishLocale, args: [path] });
  t.after(() => program.stop());
  const reading = () => {
    try {
      return xdotool("search", "--onlyvisible", "--name", "^Reading “long.pdf”: page");
    } catch {
      return "";
    }
  };
  await waitFor("the page reading the file", () => reading() !== "", { timeout: 120_000 });
  const [programPid] = execFileSync("pgrep", ["-f", "-x", `${probeProgram} --automation ${path}`], { encoding: "utf8" }).split("\n");
  const [pagePid] = execFileSync("pgrep", ["-P", programPid, "WebKitWebProces"], { encoding: "utf8" }).split("\n");
  // The driver's session ends with the page, so from here on the test looks from outside.
  process.kill(Number(pagePid), "SIGKILL");
  await waitFor("the message", () => visibleWindows(refused).length === 1, { timeout: 60_000 });
  xdotool("windowfocus", "--sync", visibleWindows(refused)[0]);
  xdotool("key", "Return");
  await waitFor("the message to close", () => visibleWindows(refused).length === 0);
  // The page that came back shows an empty document: it did not read the file again.
  await waitFor("the empty document", () => visibleWindows("Untitled").length === 1);
  assert.equal(reading(), "");
});
