// Typing in a table cell in the real program, without the driver: key (sent with XTest) → the
// window's first changed frame (seen with XDamage), in a cell of a 500-row table at the top of the
// 1 MB document, against typing in the short document, formatted view, in the same run. Reports
// the figures; asserts nothing. Run with: scripts/bench typing-table [keys]
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { documentOfSize, shortDocument } from "./document.mjs";
import { launch, makeHome, median, ms, printTable, program, ratio, stop, type, worst } from "./screen.mjs";

const count = Number(process.argv[2] ?? 60);
const letters = "thequickbrownfoxjumpsoverthelazydog";
const keys = Array.from({ length: count }, (_, i) => letters[i % letters.length]);
const warmUp = ["-", "w", "-", "a", "-", "r", "-", "m"];

const rows = Array.from({ length: 500 }, (_, i) => `| item ${i + 1} | ${(i * 37) % 1000} | note on row ${i + 1} |`);
const table = ["| Item | Amount | Note |", "| --- | --- | --- |", ...rows].join("\n");
const cases = [
  { name: "short document", text: shortDocument },
  { name: "500-row table in the 1 MB document", text: `${table}\n\n${documentOfSize(1_000_000)}` },
];

const figures = [];
for (const each of cases) {
  const home = makeHome();
  const path = join(home.work, "typed.md");
  writeFileSync(path, each.text);
  // The click at the default point lands in a row of the table, which fills the first screen.
  const shown = launch([program, path], home.env, { quiet: 500 });
  try {
    figures.push({ name: each.name, ...type(shown.window, [...warmUp, ...keys], { env: home.env }) });
  } finally {
    stop(shown.pid);
    home.remove();
  }
}

const seen = (list) => list.filter((each) => each >= 0);
const base = median(seen(figures[0].latencies));
printTable(
  `key → changed frame on screen, formatted view, ${count} keys each`,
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
