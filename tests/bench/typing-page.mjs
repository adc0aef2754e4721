// Typing in the page view of the real program, without the driver: key (sent with XTest) → the
// window's first changed frame (seen with XDamage), in the 1 MB document against the short
// document, in the same run. Reports the figures; asserts nothing. Run with:
// scripts/bench typing-page [keys]
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { documentOfSize, shortDocument } from "./document.mjs";
import { launch, makeHome, median, ms, printTable, program, ratio, stop, type, worst } from "./screen.mjs";

const count = Number(process.argv[2] ?? 60);
const letters = "thequickbrownfoxjumpsoverthelazydog";
const keys = Array.from({ length: count }, (_, i) => letters[i % letters.length]);
const warmUp = ["-", "w", "-", "a", "-", "r", "-", "m"];
const cases = [
  { name: "short document", text: shortDocument },
  { name: "1 MB document", text: documentOfSize(1_000_000) },
];
const pause = (milliseconds) => new Promise((done) => setTimeout(done, milliseconds));

const figures = [];
for (const each of cases) {
  const home = makeHome();
  const path = join(home.work, "typed.md");
  writeFileSync(path, each.text);
  const shown = launch([program, path], home.env, { quiet: 500 });
  try {
    // Into the page view (Ctrl+=), then time for the whole document's layout to arrive.
    execFileSync("xdotool", ["windowfocus", "--sync", String(shown.window)], { env: home.env });
    execFileSync("xdotool", ["key", "ctrl+equal"], { env: home.env });
    await pause(each.text.length > 100_000 ? 15_000 : 2_000);
    figures.push({ name: each.name, ...type(shown.window, [...warmUp, ...keys], { env: home.env }) });
  } finally {
    stop(shown.pid);
    home.remove();
  }
}

const seen = (list) => list.filter((each) => each >= 0);
const base = median(seen(figures[0].latencies));
printTable(
  `key → changed frame on screen, page view, ${count} keys each (goal: 1 MB within 1.15 × the short document)`,
  ["document", "median", "worst", "median / short", "frames per key (median)", "keys without a frame"],
  figures.map((row) => [
    row.name,
    ms(median(seen(row.latencies))),
    ms(worst(seen(row.latencies))),
    ratio(median(seen(row.latencies)), base),
    median(row.frames),
    row.latencies.filter((each) => each < 0).length,
  ]),
);
