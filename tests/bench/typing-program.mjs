// Typing figures in the real program, without the driver: key (sent with XTest) → the window's
// first changed frame (seen with XDamage), each key sent once the window is quiet, for a short,
// a 100 KB, a 1 MB and a 5 MB document in the formatted and the Markdown view, with the caret at the
// document's end (where the parse has the most to go through), there again once the parse settled, in its middle and at its top, beside a textarea in
// a bare web view, in the same run. Also the frames each key sets off. The cases run in interleaved
// rounds, so that a change in the machine's load touches every case alike; with LUMISORIA_COMPARE
// naming other builds, their cases run in the same rounds. Reports the figures; asserts nothing.
// Run with: scripts/bench typing-program [keys per case and round] [view,...|size,...|place,...] [rounds]
// (for instance `60 Markdown,5MB,end`: the short document is always measured, for the ratios)
import { writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join } from "node:path";
import { documentOfSize, shortDocument } from "./document.mjs";
import { bare, launch, makeHome, median, ms, printTable, program, ratio, referencePage, stop, type, worst } from "./screen.mjs";

const count = Number(process.argv[2] ?? 30);
const rounds = Number(process.argv[4] ?? 2);
const builds = [{ label: "Lumisoria", binary: program }];
// LUMISORIA_COMPARE names one build or several, separated by commas.
const compared = (process.env.LUMISORIA_COMPARE ?? "").split(",").filter(Boolean);
for (const [i, binary] of compared.entries())
  builds.push({ label: compared.length > 1 ? `compared build ${i + 1}` : "compared build", binary });
const letters = "thequickbrownfoxjumpsoverthelazydog";
const keys = Array.from({ length: count }, (_, i) => letters[i % letters.length]);
// A few keys first, unmeasured, so that the first measured one finds the page warm.
const warmUp = ["-", "w", "-", "a", "-", "r", "-", "m"];
const sizes = [
  { name: "short", text: shortDocument },
  { name: "100 KB", text: documentOfSize(100_000) },
  { name: "1 MB", text: documentOfSize(1_000_000) },
  { name: "5 MB", text: documentOfSize(5_000_000) },
];
const views = [
  { name: "formatted", keys: [] },
  { name: "Markdown", keys: ["-", "ctrl+minus"] },
];
// The middle: the find bar finds the paragraph nearest the text's middle, and closing it leaves the
// caret at the match's end.
const middleOf = (text) => {
  const at = text.indexOf("Paragraph ", text.length >> 1);
  const words = at < 0 ? "Another paragraph" : text.slice(at, text.indexOf(" has", at) + 4);
  const keys = ["ctrl+f", ...[...words].map((each) => (each === " " ? "space" : each)), "Escape", "Right"];
  return keys.flatMap((each) => ["-", each]);
};
// "settled": the end once the background parse has had the time to reach it (a few seconds at
// 5 MB), which "end", typed at once, shares its frames with.
const settling = 15_000;
const places = [
  { name: "end", keys: () => ["-", "ctrl+End"] },
  { name: "settled", keys: () => ["-", "ctrl+End"], settle: settling },
  { name: "middle", keys: middleOf },
  { name: "top", keys: () => [] },
];
const only = (process.argv[3] ?? "")
  .split(",")
  .filter(Boolean)
  .map((each) => each.replace(/\s/g, ""));
const chosen = (list, always = []) => {
  const some = list.filter((each) => only.includes(each.name.replace(/\s/g, "")));
  return some.length ? list.filter((each) => some.includes(each) || always.includes(each)) : list;
};

function measure(argv, home, before, settle) {
  const shown = launch(argv, home.env, { quiet: 500 });
  try {
    if (settle) {
      type(shown.window, before, { env: home.env });
      Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, settle);
      before = [];
    }
    return type(shown.window, [...before, ...warmUp, ...keys], { env: home.env });
  } finally {
    stop(shown.pid);
  }
}

const cases = [
  { name: "bare web view, textarea (reference)", view: "", argv: (home) => [bare, referencePage(home.work, shortDocument)], before: [] },
];
for (const place of chosen(places)) {
  for (const view of chosen(views)) {
    for (const size of chosen(sizes, [sizes[0]])) {
      for (const { label, binary } of builds) {
        cases.push({
          name: `${label}, ${size.name}`,
          view: `${view.name}, ${place.name}`,
          argv: (home) => {
            const path = join(home.work, "typed.md");
            writeFileSync(path, size.text);
            return [binary, path];
          },
          before: [...view.keys, ...place.keys(size.text)],
          settle: place.settle,
        });
      }
    }
  }
}
const rows = cases.map((each) => ({ name: each.name, view: each.view, latencies: [], frames: [] }));
const loads = [loadavg()[0]];
for (let round = 0; round < rounds; round++) {
  for (const [i, each] of cases.entries()) {
    const home = makeHome();
    try {
      const figures = measure(each.argv(home), home, each.before, each.settle);
      rows[i].latencies.push(...figures.latencies);
      rows[i].frames.push(...figures.frames);
    } finally {
      home.remove();
    }
  }
  loads.push(loadavg()[0]);
}

const missed = (list) => list.filter((each) => each < 0).length;
const seen = (list) => list.filter((each) => each >= 0);
printTable(
  `key → changed frame on screen, ${count} keys each in ${rounds} interleaved rounds; load ${Math.min(...loads).toFixed(1)} – ${Math.max(...loads).toFixed(1)}`,
  ["document", "view", "median", "worst", "median / short", "worst / short median", "frames per key (median)", "keys over 50 ms"],
  rows.map((row) => {
    const build = row.name.slice(0, row.name.lastIndexOf(","));
    const short = rows.find((each) => each.view === row.view && each.name === `${build}, short`) ?? row;
    const latencies = seen(row.latencies);
    const base = median(seen(short.latencies));
    return [
      row.name,
      row.view || "—",
      ms(median(latencies)),
      ms(worst(latencies)),
      row.view ? ratio(median(latencies), base) : "—",
      row.view ? ratio(worst(latencies), base) : "—",
      median(row.frames),
      `${latencies.filter((each) => each > 50).length}${missed(row.latencies) ? `, ${missed(row.latencies)} without a frame` : ""}`,
    ];
  }),
);
