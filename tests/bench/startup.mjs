// Start-up figures, without the driver: from exec to the window shown with its page painted (the
// window mapped, then unchanged for a while: the time of its last change), for the program with no
// document and with a 21k-word one, beside a bare web view shown once its page has loaded, in the
// same runs. Reports the figures; asserts nothing. Run with: scripts/bench startup [runs]
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { documentOfWords } from "./document.mjs";
import { bare, launch, makeHome, median, ms, printTable, program, ratio, referencePage, stop } from "./screen.mjs";

const runs = Number(process.argv[2] ?? 7);
const text = documentOfWords(21000);
const cases = [
  { name: "bare web view (reference)", argv: (home) => [bare, referencePage(home.work, "Some text.")] },
  { name: "Lumisoria, no document", argv: () => [program] },
  {
    name: "Lumisoria, 21k-word document",
    argv: (home) => {
      const path = join(home.work, "words.md");
      writeFileSync(path, text);
      return [program, path];
    },
  },
];
const times = cases.map(() => ({ mapped: [], painted: [] }));
// Interleaved, so that a change in the machine's load touches every case alike.
for (let run = 0; run < runs; run++) {
  for (const [i, each] of cases.entries()) {
    const home = makeHome();
    try {
      const shown = launch(each.argv(home), home.env);
      times[i].mapped.push(shown.mapped);
      times[i].painted.push(shown.painted);
      await stop(shown.pid);
    } finally {
      home.remove();
    }
  }
}
const reference = median(times[0].painted);
printTable(
  `exec → window shown with its page painted, ${runs} runs each`,
  ["case", "mapped (median)", "painted (median)", "painted (min – max)", "painted / reference"],
  cases.map((each, i) => [
    each.name,
    ms(median(times[i].mapped)),
    ms(median(times[i].painted)),
    `${Math.min(...times[i].painted).toFixed(0)} – ${Math.max(...times[i].painted).toFixed(0)} ms`,
    ratio(median(times[i].painted), reference),
  ]),
);
