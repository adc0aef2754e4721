// Starts the real program under WebKitWebDriver with a private configuration, data and cache
// folder, and gives a WebDriver client driving its "main" window's page.
// Needs a display (xvfb-run) and a session bus (dbus-run-session) around the test run.
import { spawn, execFileSync } from "node:child_process";
import { copyFileSync, mkdtempSync, mkdirSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import WebDriver from "webdriver";

const root = resolve(import.meta.dirname, "../..");
/// The program built by CMake.
export const builtProgram = process.env.LUMISORIA_BINARY ?? join(root, "build", "lumisoria");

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
export async function waitFor(what, condition, { timeout = 15000, every = 50 } = {}) {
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

async function driverReady(port) {
  const reply = await fetch(`http://127.0.0.1:${port}/status`);
  const body = await reply.json();
  return body?.value?.ready === true;
}

/// Starts the program; `copy` runs a copy of the binary from a folder that holds nothing else.
export async function startProgram({ args = [], env = {}, copy = false } = {}) {
  const home = mkdtempSync(join(tmpdir(), "lumisoria-e2e-"));
  for (const folder of ["config", "data", "cache", "run", "work"]) mkdirSync(join(home, folder), { recursive: true });
  let binary = builtProgram;
  if (copy) {
    binary = join(home, "work", "lumisoria");
    copyFileSync(builtProgram, binary);
    execFileSync("chmod", ["+x", binary]);
  }
  const programEnv = {
    ...process.env,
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
  });
  let driverLog = "";
  driver.stdout.on("data", (chunk) => (driverLog += chunk));
  driver.stderr.on("data", (chunk) => (driverLog += chunk));
  await waitFor("WebKitWebDriver", () => driverReady(port));

  const client = await WebDriver.newSession({
    hostname: "127.0.0.1",
    port,
    path: "/",
    logLevel: "silent",
    connectionRetryCount: 0,
    capabilities: {
      "webkitgtk:browserOptions": { binary, args: ["--automation", ...args] },
    },
  });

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
      driver.kill("SIGTERM");
      await new Promise((done) => (driver.exitCode !== null ? done() : driver.on("exit", done)));
      rmSync(home, { recursive: true, force: true });
    },
  };
}

/// The ids of the visible X windows whose name matches exactly.
export function visibleWindows(name) {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--name", `^${name}$`], { encoding: "utf8" })
      .split("\n")
      .filter(Boolean);
  } catch {
    return [];
  }
}
