// Note mode and the remembered geometry of "main" in the real program, read at the X server.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { command, programWindows, startProgram, waitFor } from "./harness.mjs";

const folderOf = (home) => join(home, "config", "app.lumisoria.Lumisoria");
const normal = { x: 100, y: 50, width: 1200, height: 800 };
const note = { x: 820, y: 50, width: 480, height: 320 };

// "main" starts where an earlier run left it.
function remembered(home) {
  const folder = folderOf(home);
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, ".window-size.json"), JSON.stringify({ width: normal.width, height: normal.height }));
  writeFileSync(join(folder, ".window-state.json"), JSON.stringify({ x: normal.x, y: normal.y, maximized: false, fullscreen: false }));
}

function frameOf(id) {
  const text = execFileSync("xwininfo", ["-id", id], { encoding: "utf8" });
  const number = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(text)[1]);
  return { x: number("Absolute upper-left X"), y: number("Absolute upper-left Y"), width: number("Width"), height: number("Height") };
}

async function mainWindow(program) {
  await waitFor("the page to mount", () => program.run("return document.querySelector('#app .app > .main') !== null"));
  return waitFor("the window to be visible", () => programWindows()[0]);
}

const frameIs = (id, wanted) => () => JSON.stringify(frameOf(id)) === JSON.stringify(wanted);

// The page has faded in again: the window change is over.
const settled = (program) =>
  waitFor("the page shown again", () =>
    program.run("const page = document.querySelector('.app'); return page && page.getAnimations().length === 0"),
  );

// The note command as a user gives it: its shortcut.
function toggleNote(id) {
  execFileSync("xdotool", ["windowfocus", "--sync", id], { timeout: 10000 });
  execFileSync("xdotool", ["key", "ctrl+backslash"], { timeout: 10000 });
}

// Starts "main" at the remembered frame and makes it a note; the file kept meanwhile.
async function asNote(program) {
  const id = await mainWindow(program);
  await waitFor("the remembered frame", frameIs(id, normal));
  toggleNote(id);
  await waitFor("the note frame", frameIs(id, note));
  const kept = join(folderOf(program.home), ".note-mode-frame.json");
  await waitFor("the normal frame kept", () => existsSync(kept));
  await settled(program);
  assert.equal(await program.run("return getComputedStyle(document.querySelector('.app')).opacity"), "1");
  return { id, kept };
}

test("a remembered frame shrinks to a note at its right edge and grows back", async (t) => {
  const program = await startProgram({ prepare: remembered });
  t.after(() => program.stop());
  const { id, kept } = await asNote(program);
  assert.deepEqual(JSON.parse(readFileSync(kept, "utf8")), normal);

  toggleNote(id);
  await waitFor("the normal frame again", frameIs(id, normal));
  await waitFor("the kept frame forgotten", () => !existsSync(kept));
});

test("a program quit while a note starts again at the normal frame, and the file is gone", async (t) => {
  const first = await startProgram({ prepare: remembered, keepHome: true });
  const { kept } = await asNote(first);
  await first.stop();

  const again = await startProgram({ home: first.home });
  t.after(() => again.stop());
  const next = await mainWindow(again);
  await waitFor("the normal frame at the start", frameIs(next, normal));
  assert.equal(existsSync(kept), false);
});

test("a maximised window becomes a note at the right edge of its normal frame and is maximised again", async (t) => {
  // Maximising needs a window manager.
  const manager = spawn("openbox", [], { stdio: "ignore" });
  t.after(() => manager.kill());
  const program = await startProgram({ prepare: remembered });
  t.after(() => program.stop());
  const id = await mainWindow(program);
  const before = await waitFor("the remembered size", () => (frameOf(id).width === normal.width ? frameOf(id) : null));
  const isMaximized = async () => (await command(program, "plugin:window|is_maximized")).value === true;
  await waitFor("the window manager", async () => {
    await command(program, "plugin:window|maximize");
    return isMaximized();
  });
  // The manager gives the window its maximised frame a little after its state.
  const maximized = await waitFor("the maximised frame", () => {
    const frame = frameOf(id);
    return frame.width > normal.width && frame.height > normal.height ? frame : null;
  });

  toggleNote(id);
  await waitFor("a note", async () => !(await isMaximized()) && frameOf(id).width === note.width);
  const shrunk = frameOf(id);
  assert.equal(shrunk.height, note.height);
  await settled(program);

  toggleNote(id);
  await waitFor("maximised again", isMaximized);
  await waitFor("the maximised frame again", frameIs(id, maximized));
  // At the right edge and the top of the frame it had before it was maximised.
  assert.deepEqual([shrunk.x + shrunk.width, shrunk.y], [before.x + before.width, before.y], JSON.stringify({ before, shrunk }));
});

test("main keeps the frame it was moved to and starts there again", async (t) => {
  const first = await startProgram({ keepHome: true });
  const id = await mainWindow(first);
  // A first run fills the screen's work area.
  await waitFor("the first-run frame", frameIs(id, { x: 0, y: 0, width: 1440, height: 960 }));
  const moved = { x: 200, y: 120, width: 900, height: 640 };
  execFileSync("xdotool", ["windowsize", id, String(moved.width), String(moved.height)]);
  execFileSync("xdotool", ["windowmove", id, String(moved.x), String(moved.y)]);
  await waitFor("the moved frame", frameIs(id, moved));
  const folder = folderOf(first.home);
  const read = (name) => {
    try {
      return JSON.parse(readFileSync(join(folder, name), "utf8"));
    } catch {
      return null;
    }
  };
  await waitFor("the geometry saved", () => read(".window-state.json")?.x === moved.x && read(".window-size.json")?.width === moved.width);
  assert.deepEqual(read(".window-size.json"), { width: moved.width, height: moved.height });
  assert.deepEqual(read(".window-state.json"), { flags: 38, x: moved.x, y: moved.y, maximized: false, fullscreen: false });
  await first.stop();

  const again = await startProgram({ home: first.home });
  t.after(() => again.stop());
  await waitFor("the kept frame at the start", frameIs(await mainWindow(again), moved));
});

test("a frame from a screen that is gone is not applied", async (t) => {
  const program = await startProgram({
    prepare: (home) => {
      remembered(home);
      writeFileSync(join(folderOf(home), ".window-state.json"), JSON.stringify({ x: 5000, y: 50 }));
      writeFileSync(join(folderOf(home), ".note-mode-frame.json"), JSON.stringify({ x: 5000, y: 50, width: 800, height: 600 }));
    },
  });
  t.after(() => program.stop());
  const id = await mainWindow(program);
  await waitFor("the size applied", () => frameOf(id).width === normal.width);
  const frame = frameOf(id);
  assert.ok(frame.x + frame.width <= 1440 && frame.x >= 0, `on screen: ${JSON.stringify(frame)}`);
  assert.equal(existsSync(join(folderOf(program.home), ".note-mode-frame.json")), false);
});
