import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync, readlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { busOwner, command, launchAgain, probeProgram, recordingExit, startProgram, waitFor } from "./harness.mjs";

const busName = "app.lumisoria.Lumisoria";

async function started(t, options = {}) {
  const program = await startProgram({ program: probeProgram, ...options });
  t.after(() => program.stop());
  await waitFor("the page", () => program.run("return document.readyState === 'complete'"));
  // Keeps every event the page receives, still handing it on to the page's own layer.
  await program.run(`
    window.__events = [];
    const own = window.__lumisoriaEvent;
    window.__lumisoriaEvent = (name, payload) => { window.__events.push([name, payload]); if (own) own(name, payload); };`);
  return program;
}

const windows = async (program) => (await command(program, "probe_windows")).value;
const work = (program, name) => join(program.home, "work", name);
const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};
const processesOf = (binary) =>
  readdirSync("/proc")
    .filter((pid) => /^\d+$/.test(pid))
    .filter((pid) => {
      try {
        return readlinkSync(`/proc/${pid}/exe`) === binary;
      } catch {
        return false;
      }
    })
    .map(Number);
// The web processes the program started, directly or through the sandbox.
function webProcessesOf(ancestor) {
  const parents = new Map();
  const names = new Map();
  for (const pid of readdirSync("/proc").filter((each) => /^\d+$/.test(each))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const close = stat.lastIndexOf(")");
      names.set(Number(pid), stat.slice(stat.indexOf("(") + 1, close));
      parents.set(Number(pid), Number(stat.slice(close + 2).split(" ")[1]));
    } catch {
      // Gone meanwhile.
    }
  }
  const descends = (pid) => {
    for (let at = parents.get(pid); at && at > 1; at = parents.get(at)) if (at === ancestor) return true;
    return false;
  };
  return [...names].filter(([pid, name]) => name.startsWith("WebKitWebProces") && descends(pid)).map(([pid]) => pid);
}

const shownWindowsOf = (pid) => {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--pid", String(pid), "--name", ""], { encoding: "utf8" })
      .split("\n")
      .filter(Boolean);
  } catch {
    return [];
  }
};

test("a second launch hands its paths to the running instance and ends at once", async (t) => {
  const program = await started(t);
  writeFileSync(work(program, "a.md"), "# A\n");
  writeFileSync(work(program, "b.md"), "# B\n");
  // The page has asked for its file, so a later path reaches it as an event.
  await command(program, "take_opened_file");

  const first = launchAgain(program, ["-v", "a.md"]);
  const began = Date.now();
  assert.equal(await first.exited, 0, first.output());
  assert.ok(Date.now() - began < 5000, "the second process ends without opening a window");
  await waitFor("open-file in main", () =>
    program.run(`return window.__events.some(([n, p]) => n === "open-file" && p === arguments[0])`, work(program, "a.md")),
  );
  assert.deepEqual((await windows(program)).labels, ["main"], "the untouched window took it");

  assert.equal(await launchAgain(program, ["b.md", "a.md"]).exited, 0);
  const second = await waitFor("a second window", async () => {
    const state = await windows(program);
    return state.labels.includes("document-1") ? state : null;
  });
  assert.equal(second.registered["document-1"].path, work(program, "b.md"));
  await waitFor("document-1 shown and in front", async () => {
    const state = await windows(program);
    return state.visible.includes("document-1") && state.front === "document-1";
  });

  assert.equal(await launchAgain(program, ["a.md"]).exited, 0);
  await waitFor("main forward again", async () => (await windows(program)).front === "main");
  assert.deepEqual((await windows(program)).labels, ["main", "document-1"], "no new window for a path that is shown");
});

test("without a session bus every launch runs on its own", async (t) => {
  const env = { DBUS_SESSION_BUS_ADDRESS: "unix:path=/nonexistent/lumisoria-bus" };
  const program = await started(t, { env });
  const other = launchAgain(program, [], { env });
  t.after(() => other.child.exitCode === null && other.child.kill("SIGTERM"));
  const ended = await Promise.race([other.exited, new Promise((done) => setTimeout(() => done("running"), 3000))]);
  assert.equal(ended, "running", other.output());
  assert.deepEqual((await windows(program)).labels, ["main"]);
});

test("New opens document-1, and quitting closes both windows in turn and exits with 0", async (t) => {
  const exit = recordingExit();
  t.after(() => exit.remove());
  const program = await started(t, { program: exit.program });
  assert.equal((await command(program, "open_window")).value, null);
  await waitFor("document-1", async () => (await windows(program)).labels.includes("document-1"));
  await command(program, "quit_app").catch(() => {});
  const status = await waitFor("the exit", () => exit.status() !== null && exit.status() + 1);
  assert.equal(status - 1, 0);
});

test("a window whose page died is closed without asking it, so quitting goes on", async (t) => {
  const exit = recordingExit();
  t.after(() => exit.remove());
  const program = await started(t, { program: exit.program });
  // The page takes over closing and then never answers.
  await program.run(`window.__lumisoriaEvent = () => {};`);
  await command(program, "plugin:event|listen", { event: "close-requested" });
  const owner = busOwner(busName);
  t.after(() => alive(owner) && process.kill(owner, "SIGKILL"));
  await command(program, "quit_app");
  await new Promise((done) => setTimeout(done, 500));
  assert.equal(exit.status(), null, "the quit waits for the page");
  const pages = webProcessesOf(owner);
  assert.ok(pages.length > 0);
  for (const pid of pages) process.kill(pid, "SIGKILL");
  const status = await waitFor("the exit", () => exit.status() !== null && exit.status() + 1);
  assert.equal(status - 1, 0);
});

test("a page whose web process died loads again with its document", async (t) => {
  const program = await started(t);
  writeFileSync(work(program, "a.md"), "# A\n");
  writeFileSync(work(program, "b.md"), "# B\n");
  await command(program, "take_opened_file");
  await command(program, "set_document", { path: work(program, "a.md"), untouched: false });
  const owner = busOwner(busName);
  // The driver's session ends with the page, so the program is ended here.
  t.after(() => alive(owner) && process.kill(owner, "SIGKILL"));
  for (const pid of webProcessesOf(owner)) process.kill(pid, "SIGKILL");
  await waitFor("a new page", () => webProcessesOf(owner).length > 0);
  // Had the reloaded page been given nothing, "main" would count as empty and take b.md itself.
  await new Promise((done) => setTimeout(done, 1500));
  const before = shownWindowsOf(owner).length;
  assert.equal(await launchAgain(program, ["b.md"]).exited, 0);
  await waitFor("a second window for b.md", () => shownWindowsOf(owner).length > before, { timeout: 30000 });
  process.kill(owner, "SIGKILL");
});

test("a relaunch leaves exactly one new instance running", async (t) => {
  const program = await started(t);
  const old = await waitFor("the bus name", () => busOwner(busName));
  await command(program, "relaunch_app").catch(() => {});
  const fresh = await waitFor("a new owner", () => {
    const owner = busOwner(busName);
    return owner && owner !== old ? owner : null;
  });
  t.after(() => alive(fresh) && process.kill(fresh, "SIGKILL"));
  await waitFor("the old instance to end", () => !alive(old));
  assert.deepEqual(processesOf(probeProgram), [fresh]);
  assert.match(readFileSync(`/proc/${fresh}/cmdline`, "utf8"), /--automation/, "started with the same arguments");
});
