// What the export benchmarks share: a copy made through Save a Copy in the real program, timed from
// Return in the dialog until the file is complete on disk, and the rounds that interleave the
// program's builds with the outside tool they are held against.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, statSync } from "node:fs";
import { loadavg } from "node:os";
import { join } from "node:path";
import { builtProgram, startProgramOnFile, visibleWindows, waitFor } from "../e2e/harness.mjs";
import { median, ms, printTable, processTree, ratio } from "./screen.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

/// The builds measured: this one, and the one LUMISORIA_COMPARE names.
export const builds = [{ label: "Lumisoria", binary: builtProgram }];
if (process.env.LUMISORIA_COMPARE) builds.push({ label: "compared build", binary: process.env.LUMISORIA_COMPARE });

// The file is written under a temporary name and renamed into place, so it shows complete; it is
// still watched until its size holds and it parses.
async function complete(path, parses) {
  let seen = -1;
  await waitFor(
    path,
    () => {
      const size = statSync(path).size;
      const isStill = size > 0 && size === seen;
      seen = size;
      return isStill && parses(path);
    },
    { timeout: 120000, every: 100 },
  );
}

// The CPU time in ms of the program started on files in `home` and of its web processes.
function cpuTime(home) {
  const pid = Number(execFileSync("pgrep", ["-o", "-f", home], { encoding: "utf8" }).trim().split("\n")[0]);
  let ticks = 0;
  for (const each of processTree(pid)) {
    try {
      const fields = readFileSync(`/proc/${each}/stat`, "utf8")
        .replace(/^.*\) /, "")
        .split(" ");
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // Gone meanwhile.
    }
  }
  return ticks * 10;
}

// The work a start leaves running (the background parse, warm-ups) is over once the program and
// its web processes have used under a quarter of a core over a second (idle, they use about a tenth).
async function settled(home) {
  let last = cpuTime(home);
  const spent = [];
  await waitFor(
    "the program to settle",
    () => {
      const now = cpuTime(home);
      spent.push(now - last);
      last = now;
      return spent.length >= 4 && spent.slice(-4).reduce((sum, each) => sum + each, 0) < 250;
    },
    { timeout: 60000, every: 250 },
  );
}

/// Ctrl+Shift+E, the path typed into the dialog, then Return: the time in ms from Return until the
/// file is on disk, checked complete with `parses`.
async function timedCopy(program, title, path, parses) {
  const [id] = await waitFor("the window", () => (visibleWindows(title).length === 1 ? visibleWindows(title) : null));
  xdotool("windowfocus", "--sync", id);
  await program.run("document.querySelector('.cm-content').focus()");
  xdotool("key", "ctrl+shift+e");
  await waitFor("the Save Copy dialog", () => visibleWindows("Save Copy").length === 1, { timeout: 60000 });
  const dialog = visibleWindows("Save Copy")[0];
  xdotool("windowfocus", "--sync", dialog);
  xdotool("key", "ctrl+a");
  xdotool("type", "--delay", "10", path);
  const began = performance.now();
  xdotool("key", "Return");
  await waitFor("the copy", () => existsSync(path), { timeout: 120000, every: 2 });
  const time = performance.now() - began;
  await complete(path, parses);
  await waitFor("the dialog to close", () => visibleWindows("Save Copy").length === 0);
  return time;
}

/// One program of a build on the document: its first copy after opening, then a second one.
async function programRound(binary, name, text, extension, parses, describe, round) {
  const program = await startProgramOnFile(binary, name, text);
  try {
    await waitFor(
      "the text",
      async () => (await program.run("return document.querySelector('.cm-content')?.innerText ?? ''")).length > 1000,
      {
        timeout: 60000,
      },
    );
    await settled(program.home);
    const copy = (at) => join(program.home, "work", `copy-${round}-${at}.${extension}`);
    const first = await timedCopy(program, name, copy(1), parses);
    const second = await timedCopy(program, name, copy(2), parses);
    return { first, second, about: describe(copy(1)) };
  } finally {
    await program.stop();
  }
}

/// Runs the rounds (each build's program, then the outside tool, timed by `reference.run()`) and
/// prints the medians with the machine's load; gives what `describe` tells of this build's last copy.
export async function exportRounds({ title, name, text, extension, parses, describe, reference, runs }) {
  const times = new Map(builds.map(({ label }) => [label, { first: [], second: [] }]));
  const outside = [];
  const loads = [loadavg()[0]];
  let last = null;
  for (let round = 0; round < runs; round++) {
    for (const { label, binary } of builds) {
      const measured = await programRound(binary, name, text, extension, parses, describe, round);
      times.get(label).first.push(measured.first);
      times.get(label).second.push(measured.second);
      if (label === builds[0].label) last = measured.about;
    }
    const began = performance.now();
    reference.run();
    outside.push(performance.now() - began);
    loads.push(loadavg()[0]);
  }
  const base = median(outside);
  printTable(
    `${title}, ${runs} interleaved rounds, medians (load ${Math.min(...loads).toFixed(1)}–${Math.max(...loads).toFixed(1)})`,
    ["what", "time", `/ ${reference.short}`],
    [
      ...builds.flatMap(({ label }) => [
        [
          `${label}: Return in Save a Copy → file complete`,
          ms(median(times.get(label).first)),
          ratio(median(times.get(label).first), base),
        ],
        [`${label}: a second copy, same window`, ms(median(times.get(label).second)), ratio(median(times.get(label).second), base)],
      ]),
      [reference.name, ms(base), "1.00 ×"],
    ],
  );
  return last;
}
