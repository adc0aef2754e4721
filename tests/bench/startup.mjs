// Start-up figures, without the driver: from exec to the window shown with its page painted and
// settled (the first of the last frames whose pixels are the window's final look), for the program
// with no document and with a 21k-word one, beside a bare web view shown once its page has loaded,
// in interleaved rounds. Each case keeps its own home across its runs, so caches (Mesa's shaders,
// WebKit's) are warm as in a user's usual start; one run on a fresh home is reported apart as the
// cold start. The program's window has the bare view's size. With LUMISORIA_COMPARE naming another build, its cases run in the same rounds.
// Reports the figures; asserts nothing. Run with: scripts/bench startup [runs]
import { writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join } from "node:path";
import { documentOfWords } from "./document.mjs";
import { bare, keepBareSize, launch, makeHome, median, ms, printTable, program, ratio, referencePage, stop } from "./screen.mjs";

const runs = Number(process.argv[2] ?? 7);
const text = documentOfWords(21000);
const builds = [{ label: "Lumisoria", binary: program }];
if (process.env.LUMISORIA_COMPARE) builds.push({ label: "compared build", binary: process.env.LUMISORIA_COMPARE });
const cases = [
  { name: "bare web view (reference)", argv: (home) => [bare, referencePage(home.work, "Some text.")] },
  ...builds.flatMap(({ label, binary }) => [
    { name: `${label}, no document`, argv: () => [binary] },
    {
      name: `${label}, 21k-word document`,
      argv: (home) => {
        const path = join(home.work, "words.md");
        writeFileSync(path, text);
        return [binary, path];
      },
    },
  ]),
];

async function once(each, home) {
  // A long quiet: a start can pause for hundreds of milliseconds between frames (shaders compiled
  // with a cold cache, a document's late looks), and the pixels it ends with are what counts.
  const shown = launch(each.argv(home), home.env, { quiet: 1500 });
  await stop(shown.pid);
  return shown;
}

const loads = [loadavg()[0]];
const cold = [];
for (const each of cases) {
  const home = makeHome();
  keepBareSize(home);
  try {
    cold.push(await once(each, home));
  } finally {
    home.remove();
  }
}
const homes = cases.map(() => {
  const home = makeHome();
  keepBareSize(home);
  return home;
});
const times = cases.map(() => ({ mapped: [], painted: [] }));
try {
  // One unmeasured run fills each home's caches.
  for (const [i, each] of cases.entries()) await once(each, homes[i]);
  // Interleaved, so that a change in the machine's load touches every case alike.
  for (let run = 0; run < runs; run++) {
    for (const [i, each] of cases.entries()) {
      const shown = await once(each, homes[i]);
      times[i].mapped.push(shown.mapped);
      times[i].painted.push(shown.painted);
    }
    loads.push(loadavg()[0]);
  }
} finally {
  for (const home of homes) home.remove();
}
const reference = median(times[0].painted);
printTable(
  `exec → window shown with its page painted and settled, ${runs} warm runs each and one cold; load ${Math.min(...loads).toFixed(1)} – ${Math.max(...loads).toFixed(1)}`,
  ["case", "mapped (median)", "painted (median)", "painted (min – max)", "painted / reference", "cold", "cold / reference cold"],
  cases.map((each, i) => [
    each.name,
    ms(median(times[i].mapped)),
    ms(median(times[i].painted)),
    `${Math.min(...times[i].painted).toFixed(0)} – ${Math.max(...times[i].painted).toFixed(0)} ms`,
    ratio(median(times[i].painted), reference),
    ms(cold[i].painted),
    ratio(cold[i].painted, cold[0].painted),
  ]),
);
