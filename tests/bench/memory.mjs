// Memory figures, without the driver: the proportional set size (PSS) of all the program's
// processes with one window holding a 21k-word document, and after a second window with another,
// beside a bare web view showing the same text in a textarea, in interleaved rounds (medians).
// Each figure is read once the PSS has stopped growing. With LUMISORIA_COMPARE naming another
// build, it runs in the same rounds. Reports the figures; asserts nothing.
// Run with: scripts/bench memory [rounds]
import { writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join } from "node:path";
import { documentOfWords } from "./document.mjs";
import { bare, launch, makeHome, median, printTable, program, pss, ratio, referencePage, stop } from "./screen.mjs";

const rounds = Number(process.argv[2] ?? 3);
const text = documentOfWords(21000);
const mb = (value) => `${value.toFixed(0)} MB`;
const wait = (time) => new Promise((done) => setTimeout(done, time));

// Memory settles a while after the last frame (collections, caches, workers): read once two
// readings a second apart differ by under 1 %, after 2 s at least and 20 s at most.
async function settled(pid) {
  await wait(2000);
  let last = pss(pid);
  for (let tries = 0; tries < 18; tries++) {
    await wait(1000);
    const now = pss(pid);
    if (Math.abs(now.total - last.total) < last.total / 100) return now;
    last = now;
  }
  return last;
}

async function windows(binary, home) {
  const first = join(home.work, "first.md");
  const second = join(home.work, "second.md");
  writeFileSync(first, text);
  writeFileSync(second, text);
  const shown = launch([binary, first], home.env);
  try {
    const one = await settled(shown.pid);
    // A second start hands its document to the running program, which opens a second window.
    launch([binary, second], home.env);
    const two = await settled(shown.pid);
    return { one, two };
  } finally {
    await stop(shown.pid);
  }
}

const builds = [{ label: "Lumisoria", binary: program }];
if (process.env.LUMISORIA_COMPARE) builds.push({ label: "compared build", binary: process.env.LUMISORIA_COMPARE });
const figures = { bare: [], builds: builds.map(() => ({ one: [], two: [], parts: null })) };
const loads = [loadavg()[0]];
for (let round = 0; round < rounds; round++) {
  const home = makeHome();
  try {
    const reference = launch([bare, referencePage(home.work, text)], home.env);
    try {
      const seen = await settled(reference.pid);
      figures.bare.push(seen.total);
      figures.bareParts = seen.parts;
    } finally {
      await stop(reference.pid);
    }
    for (const [i, build] of builds.entries()) {
      const { one, two } = await windows(build.binary, home);
      figures.builds[i].one.push(one.total);
      figures.builds[i].two.push(two.total);
      figures.builds[i].parts = { one: one.parts, two: two.parts };
    }
  } finally {
    home.remove();
  }
  loads.push(loadavg()[0]);
}

const reference = median(figures.bare);
printTable(
  `PSS of all processes, 21k-word document, median of ${rounds} interleaved rounds; load ${Math.min(...loads).toFixed(1)} – ${Math.max(...loads).toFixed(1)}`,
  ["case", "PSS", "against the bare web view", "processes (MB), last round"],
  [
    ["bare web view (reference)", mb(reference), "1.00 ×", figures.bareParts.join(", ")],
    ...builds.flatMap((build, i) => {
      const one = median(figures.builds[i].one);
      const two = median(figures.builds[i].two);
      const share = median(figures.builds[i].two.map((each, at) => each - figures.builds[i].one[at]));
      return [
        [`${build.label}, one window`, mb(one), ratio(one, reference), figures.builds[i].parts.one.join(", ")],
        [`${build.label}, two windows`, mb(two), ratio(two, reference), figures.builds[i].parts.two.join(", ")],
        [`${build.label}, the second window's share`, mb(share), `${ratio(share, one)} of one window`, ""],
      ];
    }),
  ],
);
