// Starts the real program under WebKitWebDriver with a private configuration, data and cache
// folder, and gives a WebDriver client driving its "main" window's page.
// Needs a display (xvfb-run) and a session bus (dbus-run-session) around the test run.
import { spawn, execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdtempSync, mkdirSync, readFileSync, rmSync, rmdirSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import WebDriver from "webdriver";

const root = resolve(import.meta.dirname, "../..");
/// The program built by CMake.
export const builtProgram = process.env.LUMISORIA_BINARY ?? join(root, "build", "lumisoria");
/// The program with test-only commands (probe_raw, probe_echo, probe_wait, probe_fail, probe_label).
export const probeProgram = join(root, "build", "lumisoria_probe");

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.on("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

/// Polls a condition until it gives a truthy value, or fails after the time limit.
export async function waitFor(what, condition, { timeout = 30000, every = 50 } = {}) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    try {
      last = await condition();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    await new Promise((done) => setTimeout(done, every));
  }
  throw new Error(`timed out waiting for ${what}${last instanceof Error ? `: ${last.message}` : ""}`);
}

/// Clicks a window of the program at a point and waits until its page has taken the click: a busy
/// display can hand the page a click after keys sent later, and it then moves the caret they placed.
export async function clickInWindow(program, id, x, y) {
  const seen = await program.run(
    "if (!window.__clicks) { window.__clicks = { count: 0 }; addEventListener('click', () => window.__clicks.count++, true); } return window.__clicks.count;",
  );
  execFileSync("xdotool", ["mousemove", "--window", String(id), String(x), String(y), "click", "1"]);
  await waitFor("the click to reach the page", async () => (await program.run("return window.__clicks.count")) > seen);
}

/// Presses a menu bar's access key until one of its menus is open: on a busy display the key can
/// reach the window before it holds the keyboard again after a dialog, and the menu never opens.
export async function openMenuByKey(program, id, key) {
  const isOpen = async () => ((await command(program, "probe_menu")).value?.open ?? []).length > 0;
  for (let attempt = 1; ; attempt++) {
    execFileSync("xdotool", ["windowfocus", "--sync", String(id)]);
    execFileSync("xdotool", ["key", key]);
    try {
      return await waitFor(`a menu open after ${key}`, isOpen, { timeout: 10000 });
    } catch (failure) {
      if (attempt === 3) throw failure;
    }
  }
}

/// Removes a test home once nothing writes in it any more: a web process that outlived the
/// program's group can still be writing its caches for a while.
export function removeHome(home) {
  return waitFor(
    "the test home removed",
    () => {
      rmSync(home, { recursive: true, force: true });
      return true;
    },
    { timeout: 30000, every: 200 },
  );
}

async function driverReady(port) {
  // A driver that has taken the connection but not answered yet is asked again, not waited for.
  const reply = await fetch(`http://127.0.0.1:${port}/status`, { signal: AbortSignal.timeout(2000) });
  const body = await reply.json();
  return body?.value?.ready === true;
}

const identifier = JSON.parse(readFileSync(join(root, "manifest", "manifest.json"), "utf8")).identifier;
/// The date of the current terms of use, as the web side has it.
export const termsDate = /termsDate = "([^"]+)"/.exec(readFileSync(join(root, "web", "settings", "terms.ts"), "utf8"))[1];

const localStore = (home) => join(home, "data", identifier, "localstorage", "lumisoria_app_0.localstorage");

/// Stores the acceptance of the current terms in a home whose page has stored nothing yet.
export function acceptTerms(home) {
  if (!existsSync(localStore(home))) storeLocally(home, { "terms.accepted": { version: termsDate, at: new Date().toISOString() } });
}

/// Writes values into the page's local storage of a home before the program starts, in the
/// web view's own store: a table of keys and UTF-16 texts.
export function storeLocally(home, values) {
  mkdirSync(dirname(localStore(home)), { recursive: true });
  const rows = Object.entries(values).map(([key, value]) => [key, Buffer.from(JSON.stringify(value), "utf16le").toString("hex")]);
  execFileSync("python3", [
    "-c",
    `import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE IF NOT EXISTS ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB NOT NULL ON CONFLICT FAIL)")
db.executemany("INSERT INTO ItemTable VALUES (?, ?)", [(key, bytes.fromhex(value)) for key, value in json.loads(sys.argv[2])])
db.commit()`,
    localStore(home),
    JSON.stringify(rows),
  ]);
}

/// Starts the program; `copy` runs a copy of the binary from a folder that holds nothing else.
/// `home` reuses the folders of an earlier run (started with `keepHome`), as a restart would;
/// `prepare(home)` makes files before the start and gives more arguments (paths to open);
/// `isTermsAccepted` false leaves a new home without an acceptance of the terms of use.
export async function startProgram({
  args = [],
  env = {},
  copy = false,
  program = builtProgram,
  home: reused,
  keepHome = false,
  isTermsAccepted = true,
  prepare,
} = {}) {
  const home = reused ?? mkdtempSync(join(tmpdir(), "lumisoria-e2e-"));
  for (const folder of ["config", "data", "cache", "run", "work"]) mkdirSync(join(home, folder), { recursive: true });
  // A new home has accepted the current terms, so that only the tests of the question meet it.
  if (isTermsAccepted) acceptTerms(home);
  if (prepare) args = [...args, ...((await prepare(home)) ?? [])];
  let binary = program;
  if (copy) {
    binary = join(home, "work", "lumisoria");
    copyFileSync(program, binary);
    execFileSync("chmod", ["+x", binary]);
  }
  const programEnv = {
    ...process.env,
    // A private home too: the dialogs start there for an untitled document.
    HOME: join(home, "work"),
    XDG_CONFIG_HOME: join(home, "config"),
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
    NO_AT_BRIDGE: "1",
    ...env,
  };
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    cwd: join(home, "work"),
    env: programEnv,
    stdio: ["ignore", "pipe", "pipe"],
    // A group of its own, so stopping ends the driver, the program and its web processes alike.
    detached: true,
  });
  let driverLog = "";
  driver.stdout.on("data", (chunk) => (driverLog += chunk));
  driver.stderr.on("data", (chunk) => (driverLog += chunk));
  let client;
  try {
    await waitFor("WebKitWebDriver", () => driverReady(port), { timeout: 60000 });
    client = await WebDriver.newSession({
      hostname: "127.0.0.1",
      port,
      path: "/",
      logLevel: "silent",
      connectionRetryCount: 0,
      capabilities: {
        "webkitgtk:browserOptions": { binary, args: ["--automation", ...args] },
      },
    });
  } catch (error) {
    // A start that failed must not leave the driver's group running: it would keep the test file
    // from ever ending.
    try {
      process.kill(-driver.pid, "SIGKILL");
    } catch {
      // Already gone.
    }
    if (!keepHome) await removeHome(home);
    throw new Error(`${error.message}\n${driverLog}`);
  }

  return {
    client,
    home,
    binary,
    log: () => driverLog,
    /// Runs a script in the page and gives its result.
    run: (script, ...values) => client.executeScript(script, values),
    async stop() {
      try {
        await client.deleteSession();
      } catch {
        // The program may already be gone.
      }
      const exited = new Promise((done) => (driver.exitCode !== null ? done() : driver.on("exit", done)));
      // The program ends on SIGTERM as on a quit, writing what the web view keeps (local storage);
      // whatever is left of the group after that is killed.
      const others = () => {
        try {
          return execFileSync("pgrep", ["-g", String(driver.pid)], { encoding: "utf8" })
            .split("\n")
            .filter((pid) => pid && Number(pid) !== driver.pid).length;
        } catch {
          return 0;
        }
      };
      // Only the program itself: it ends its web and network processes, which then write their data.
      try {
        for (const pid of execFileSync("pgrep", ["-P", String(driver.pid)], { encoding: "utf8" })
          .split("\n")
          .filter(Boolean)) {
          process.kill(Number(pid), "SIGTERM");
        }
      } catch {
        // Already gone.
      }
      await waitFor("the program to end", () => others() === 0, { timeout: 5000 }).catch(() => {});
      try {
        process.kill(-driver.pid, "SIGKILL");
      } catch {
        // Already gone.
      }
      await exited;
      if (!keepHome) await removeHome(home);
    },
  };
}

/// Sends a command the way the page does, from the page; gives {status, type, value}.
export function command(program, name, args = {}, { body, headers } = {}) {
  return program.run(
    `const [name, args, body, headers] = arguments;
     const options = body == null
       ? { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(args) }
       : { method: "POST", headers: { "content-type": "application/octet-stream", ...headers }, body: new Uint8Array(body) };
     return fetch("lumisoria://app/__cmd/" + encodeURIComponent(name), options).then(async (reply) => {
       const type = reply.headers.get("content-type");
       const value = type.startsWith("application/json") ? await reply.json() : [...new Uint8Array(await reply.arrayBuffer())];
       return { status: reply.status, type, value };
     });`,
    name,
    args,
    body,
    headers,
  );
}

/// The ids of the visible X windows of the program (and of the test program), whatever their titles.
export function programWindows() {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--class", "^lumisoria"], { encoding: "utf8" }).split("\n").filter(Boolean);
  } catch {
    return [];
  }
}

/// The ids of the visible X windows whose name matches exactly.
export function visibleWindows(name) {
  try {
    const pattern = name.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
    return execFileSync("xdotool", ["search", "--onlyvisible", "--name", `^${pattern}$`], { encoding: "utf8" })
      .split("\n")
      .filter(Boolean);
  } catch {
    return [];
  }
}

/// The environment a program started by `startProgram` runs in, for launching it again by hand.
export function programEnvironment(program, env = {}) {
  return {
    ...process.env,
    HOME: join(program.home, "work"),
    XDG_CONFIG_HOME: join(program.home, "config"),
    XDG_DATA_HOME: join(program.home, "data"),
    XDG_CACHE_HOME: join(program.home, "cache"),
    NO_AT_BRIDGE: "1",
    ...env,
  };
}

/// Starts the program again beside a running one, in its working folder and environment; gives
/// the child and a promise of its exit code.
export function launchAgain(program, args = [], { env = {}, binary = probeProgram } = {}) {
  const child = spawn(binary, args, {
    cwd: join(program.home, "work"),
    env: programEnvironment(program, env),
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  child.stdout.on("data", (chunk) => (output += chunk));
  child.stderr.on("data", (chunk) => (output += chunk));
  const exited = new Promise((done) => child.on("exit", (code, signal) => done(code ?? signal)));
  return { child, exited, output: () => output };
}

/// A program that runs `binary` and writes its exit status to a file, so a test can see how a
/// program started by the driver ended.
export function recordingExit(binary = probeProgram) {
  const folder = mkdtempSync(join(tmpdir(), "lumisoria-exit-"));
  const status = join(folder, "status");
  const wrapper = join(folder, "program");
  writeFileSync(wrapper, `#!/bin/sh\n'${binary}' "$@"\necho $? > '${status}.part'\nmv '${status}.part' '${status}'\n`);
  execFileSync("chmod", ["+x", wrapper]);
  return {
    program: wrapper,
    /// The exit status once the program has ended, else null.
    status: () => (existsSync(status) ? Number(readFileSync(status, "utf8")) : null),
    remove: () => rmSync(folder, { recursive: true, force: true }),
  };
}

/// The process id that owns a name on the session bus, or null.
export function busOwner(name) {
  try {
    const reply = execFileSync(
      "gdbus",
      [
        "call",
        "--session",
        "--dest",
        "org.freedesktop.DBus",
        "--object-path",
        "/org/freedesktop/DBus",
        "--method",
        "org.freedesktop.DBus.GetConnectionUnixProcessID",
        name,
      ],
      { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] },
    );
    const found = reply.match(/(\d+),?\)\s*$/);
    return found ? Number(found[1]) : null;
  } catch {
    return null;
  }
}

/// The locale of tests that read English texts.
export const englishLocale = { LANGUAGE: "en", LANG: "C.UTF-8", LC_ALL: "" };

/// Starts a build of the program on a new file of its work folder.
export function startProgramOnFile(program, name, text, env = englishLocale) {
  return startProgram({
    program,
    env,
    prepare: (home) => {
      const path = join(home, "work", name);
      writeFileSync(path, text);
      return [path];
    },
  });
}

/// Starts the test program on a new file of its work folder, stopped when the test ends.
export async function startOnFile(t, name, text, env = englishLocale) {
  const program = await startProgramOnFile(probeProgram, name, text, env);
  t.after(() => program.stop());
  return program;
}

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" });

/// Starts the test program on a new file, waits for `shown` in its drawn text and gives the
/// editor the keyboard focus.
export async function editorOn(t, name, text, shown) {
  const program = await startOnFile(t, name, text);
  await waitFor("the text drawn", async () =>
    (await program.run("return document.querySelector('.cm-content')?.innerText ?? ''")).includes(shown),
  );
  await waitFor("the window", () => visibleWindows(name).length === 1);
  xdotool("windowfocus", "--sync", visibleWindows(name)[0]);
  await program.run("document.querySelector('.cm-content').focus()");
  await waitFor("the editor focused", () => program.run("return document.activeElement?.classList.contains('cm-content') === true"));
  return program;
}

/// Answers the GTK Open dialog with a file: its location typed in, then confirmed until the
/// dialog is gone (a completion popup may take the first Return).
export async function chooseInOpenDialog(path, title = "Open") {
  await waitFor(`the ${title} dialog`, () => visibleWindows(title).length === 1, { timeout: 30000 });
  const [dialog] = visibleWindows(title);
  xdotool("windowfocus", "--sync", dialog);
  xdotool("key", "ctrl+l");
  xdotool("type", "--delay", "20", path);
  await waitFor(
    `the ${title} dialog answered`,
    () => {
      const [shown] = visibleWindows(title);
      if (!shown) return true;
      xdotool("windowfocus", "--sync", shown);
      xdotool("key", "Return");
      return false;
    },
    { every: 700, timeout: 30000 },
  );
}

/// The one window of the program that is not among `before`, once it is there.
export async function newWindow(what, before) {
  const [id] = await waitFor(what, () => {
    const added = programWindows().filter((each) => !before.includes(each));
    return added.length === 1 ? added : null;
  });
  return id;
}

/// Closes the note an import shows about what it left out.
export async function closeNote(title) {
  await waitFor("the note about what was left out", () => visibleWindows(title).length === 1);
  xdotool("windowfocus", "--sync", visibleWindows(title)[0]);
  xdotool("key", "Return");
  await waitFor("the note to close", () => visibleWindows(title).length === 0);
}

/// Answers the open question before an imported file is replaced with Save As Markdown (its
/// second button), and takes the Save dialog's offered name.
export async function saveAsMarkdownInstead(question) {
  const before = programWindows();
  xdotool("windowfocus", "--sync", visibleWindows(question)[0]);
  xdotool("key", "Tab", "Return");
  const dialog = await newWindow("the Save dialog", before);
  xdotool("windowfocus", "--sync", dialog);
  xdotool("key", "Return");
}

/// A memory group of its own under the one this process runs in (cgroup v2, else a v1 memory
/// group), so a runaway ends killed there instead of exhausting the machine; null where none can
/// be made. `procs` is its process list, `oomKills()` counts what it killed, `remove()` undoes it.
export function memoryGroup(name, limit) {
  const lines = readFileSync("/proc/self/cgroup", "utf8").split("\n");
  const unified = lines.find((line) => line.startsWith("0::"));
  const v1 = lines.find((line) => /^\d+:(?:[^:]*,)?memory(?:,[^:]*)?:/.test(line));
  let folder;
  let limitFile;
  let events;
  if (existsSync("/sys/fs/cgroup/cgroup.controllers") && unified) {
    folder = join("/sys/fs/cgroup", unified.slice(3), name);
    limitFile = "memory.max";
    events = "memory.events";
  } else if (v1 && existsSync("/sys/fs/cgroup/memory")) {
    folder = join("/sys/fs/cgroup/memory", v1.split(":")[2], name);
    limitFile = "memory.limit_in_bytes";
    events = "memory.oom_control";
  } else return null;
  try {
    mkdirSync(folder);
    writeFileSync(join(folder, limitFile), String(limit));
  } catch {
    return null;
  }
  const procs = join(folder, "cgroup.procs");
  return {
    procs,
    parentProcs: join(dirname(folder), "cgroup.procs"),
    oomKills: () => Number(/oom_kill (\d+)/.exec(readFileSync(join(folder, events), "utf8"))?.[1] ?? 0),
    /// Waits until nothing runs in the group, then removes it; a group still busy is left to the machine.
    remove: () =>
      waitFor("the memory group to empty", () => readFileSync(procs, "utf8").trim() === "", { timeout: 30000 })
        .then(() => rmdirSync(folder))
        .catch(() => {}),
  };
}

// Types a path into the dialog's name field and takes it.
function fillDialog(id, text) {
  xdotool("windowfocus", "--sync", id);
  xdotool("key", "ctrl+a");
  xdotool("type", "--delay", "10", text);
  xdotool("key", "Return");
}

// A file is complete once its size holds still between two looks.
export async function written(path) {
  let last = -1;
  await waitFor(
    path,
    () => {
      if (!existsSync(path)) return false;
      const size = statSync(path).size;
      const isStill = size > 0 && size === last;
      last = size;
      return isStill;
    },
    { timeout: 60000, every: 250 },
  );
}

// Ctrl+Shift+E in the document's window, then the copy's path in the Save Copy dialog.
export async function saveCopy(program, title, path) {
  const [id] = await waitFor("the window", () => (visibleWindows(title).length === 1 ? visibleWindows(title) : null));
  xdotool("windowfocus", "--sync", id);
  await program.run("document.querySelector('.cm-content').focus()");
  xdotool("key", "ctrl+shift+e");
  await waitFor("the Save Copy dialog", () => visibleWindows("Save Copy").length === 1);
  fillDialog(visibleWindows("Save Copy")[0], path);
  await written(path);
  await waitFor("the dialog to close", () => visibleWindows("Save Copy").length === 0);
}
