// What the program benchmarks share: the X tool that watches frames (built here, not part of the
// program), the bare web view they are held against, private folders, memory and a table printer.
// Everything runs without the driver; a display and a session bus come from scripts/bench.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { acceptTerms } from "../e2e/harness.mjs";

const root = resolve(import.meta.dirname, "../..");
const out = join(root, "build", "bench");
/// The program measured; another build can be named in LUMISORIA_BINARY to compare the two.
export const program = process.env.LUMISORIA_BINARY ?? join(root, "build", "lumisoria");

function compile(name, flags) {
  mkdirSync(out, { recursive: true });
  const binary = join(out, name);
  execFileSync("cc", ["-O2", "-Wall", "-o", binary, join(import.meta.dirname, `${name}.c`), ...flags], { stdio: "inherit" });
  return binary;
}

const pkg = (...names) =>
  execFileSync("pkg-config", ["--cflags", "--libs", ...names], { encoding: "utf8" })
    .trim()
    .split(/\s+/);
export const xframes = compile("xframes", ["-lX11", "-lXtst", "-lXdamage"]);
export const bare = compile("bare", pkg("gtk+-3.0", "webkit2gtk-4.1"));

/// The bare view's default size (tests/bench/bare.c).
export const bareSize = { width: 1000, height: 760 };
const identifier = JSON.parse(readFileSync(join(root, "manifest", "manifest.json"), "utf8")).identifier;

/// Gives a home's program the bare view's window size and place, read at start instead of filling
/// the screen: the compositor's tiles and the first frame's painting grow with the window's area.
export function keepBareSize(home) {
  const folder = join(home.home, "config", identifier);
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, ".window-size.json"), JSON.stringify(bareSize));
  writeFileSync(join(folder, ".window-state.json"), JSON.stringify({ x: 0, y: 0, maximized: false, fullscreen: false }));
}

/// Private configuration, data and cache folders, with caret blinking off for both the program
/// and the reference, so that a quiet window means a finished frame.
export function makeHome() {
  const home = mkdtempSync(join(tmpdir(), "lumisoria-bench-"));
  for (const folder of ["config/gtk-3.0", "data", "cache", "work"]) mkdirSync(join(home, folder), { recursive: true });
  writeFileSync(join(home, "config/gtk-3.0/settings.ini"), "[Settings]\ngtk-cursor-blink = false\n");
  // A user's usual start: the terms question, answered once, no longer covers the window or takes
  // the keys.
  acceptTerms(home);
  const env = {
    ...process.env,
    XDG_CONFIG_HOME: join(home, "config"),
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
    NO_AT_BRIDGE: "1",
    LANGUAGE: "en",
    LANG: "C.UTF-8",
  };
  return { home, env, work: join(home, "work"), remove: () => rmSync(home, { recursive: true, force: true }) };
}

/// Starts a program and waits for its window to be mapped and then unchanged for `quiet` ms; gives
/// {pid, window, mapped, painted, frames}, times in ms from exec.
export function launch(argv, env, { quiet = 400 } = {}) {
  const line = execFileSync(xframes, ["launch", String(quiet), "--", ...argv], {
    env,
    encoding: "utf8",
    stdio: ["ignore", "pipe", "ignore"],
  });
  return JSON.parse(line);
}

/// Clicks into the window at x,y and sends the keys one at a time, each once the window has been
/// unchanged for `quiet` ms; gives {latencies, frames} for the measured keys ("-" before a key
/// sends it unmeasured).
export function type(window, keys, { x = 500, y = 300, quiet = 150, env = process.env } = {}) {
  const line = execFileSync(xframes, ["type", String(window), String(x), String(y), String(quiet), ...keys], {
    env,
    encoding: "utf8",
    maxBuffer: 1 << 24,
  });
  return JSON.parse(line);
}

function children(pid) {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (parent === pid) found.push(Number(entry));
    } catch {
      // Gone meanwhile.
    }
  }
  return found;
}

/// The process and all its descendants.
export function processTree(pid) {
  const all = [pid];
  for (let i = 0; i < all.length; i++) all.push(...children(all[i]));
  return all;
}

/// Proportional set size of a process and its descendants, in MB, and per process name; `owned` is
/// its anonymous and shared-memory part, which other programs mapping the same libraries leave as it is.
export function pss(pid) {
  let total = 0;
  let owned = 0;
  const parts = [];
  for (const each of processTree(pid)) {
    try {
      const rollup = readFileSync(`/proc/${each}/smaps_rollup`, "utf8");
      const kb = (field) => Number(new RegExp(`^${field}:\\s+(\\d+)`, "m").exec(rollup)?.[1] ?? 0);
      const name = readFileSync(`/proc/${each}/comm`, "utf8").trim();
      total += kb("Pss") / 1024;
      owned += (kb("Pss_Anon") + kb("Pss_Shmem")) / 1024;
      parts.push(`${name} ${(kb("Pss") / 1024).toFixed(0)}`);
    } catch {
      // Gone meanwhile.
    }
  }
  return { total, owned, parts };
}

/// Ends a program started by `launch` and waits for its processes to go.
export async function stop(pid) {
  const tree = processTree(pid);
  try {
    process.kill(pid, "SIGTERM");
  } catch {
    return;
  }
  const alive = () =>
    tree.filter((each) => {
      try {
        process.kill(each, 0);
        return !/^\S+ \S+ Z/.test(readFileSync(`/proc/${each}/stat`, "utf8").replace(/\(.*\)/, "x"));
      } catch {
        return false;
      }
    });
  for (let tries = 0; tries < 100 && alive().length; tries++) await new Promise((done) => setTimeout(done, 50));
  for (const each of alive()) process.kill(each, "SIGKILL");
}

/// The reference pages: a textarea to type in, holding the given text.
export function referencePage(dir, text) {
  const escaped = text.replace(/&/g, "&amp;").replace(/</g, "&lt;");
  const path = join(dir, "reference.html");
  writeFileSync(
    path,
    `<!doctype html><html><head><meta charset="utf-8"><title>reference</title></head>
<body style="margin:0"><textarea style="box-sizing:border-box;width:100%;height:100vh;font:16px sans-serif;border:0">${escaped}</textarea></body></html>`,
  );
  return `file://${path}`;
}

export function median(list) {
  const sorted = [...list].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

export const worst = (list) => Math.max(...list);

/// Prints rows (arrays of cells) under a heading row as one aligned table.
export function printTable(title, heading, rows) {
  const widths = heading.map((cell, i) => Math.max(String(cell).length, ...rows.map((row) => String(row[i]).length)));
  const line = (row) => "| " + row.map((cell, i) => String(cell).padEnd(widths[i])).join(" | ") + " |";
  console.log(`\n${title}\n${line(heading)}\n|${widths.map((w) => "-".repeat(w + 2)).join("|")}|\n${rows.map(line).join("\n")}`);
}

export const ms = (value) => `${value.toFixed(1)} ms`;
export const ratio = (value, reference) => `${(value / reference).toFixed(2)} ×`;
