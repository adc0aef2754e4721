// Memory figures, without the driver: the proportional set size (PSS) of all the program's
// processes with one window holding a 21k-word document, and after a second window with another,
// beside a bare web view showing the same text in a textarea, in interleaved rounds (medians).
// Each figure is read once the PSS has stopped growing. With LUMISORIA_COMPARE naming another
// build, it runs in the same rounds. Both windows have the bare view's size: a first start fills the
// screen, and the compositor's tiles grow with the window's area, so a window kept at that size
// (as a returning user's is) holds the program to the same area. Reports the figures; asserts nothing.
// Run with: scripts/bench memory [rounds]
import { writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join } from "node:path";
import { documentOfWords } from "./document.mjs";
import {
  bare,
  bareSize as size,
  keepBareSize,
  launch,
  makeHome,
  median,
  printTable,
  program,
  pss,
  ratio,
  referencePage,
  stop,
} from "./screen.mjs";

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
  keepBareSize(home);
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
      figures.bare.push(seen);
      figures.bareParts = seen.parts;
    } finally {
      await stop(reference.pid);
    }
    for (const [i, build] of builds.entries()) {
      const { one, two } = await windows(build.binary, home);
      figures.builds[i].one.push(one);
      figures.builds[i].two.push(two);
      figures.builds[i].parts = { one: one.parts, two: two.parts };
    }
  } finally {
    home.remove();
  }
  loads.push(loadavg()[0]);
}

// The whole PSS counts the libraries' pages shared with every other program on the machine, so it
// moves with what else runs; the owned part (anonymous and shared memory) does not.
const medians = (list) => ({ total: median(list.map((each) => each.total)), owned: median(list.map((each) => each.owned)) });
const reference = medians(figures.bare);
const cells = (value) => [mb(value.total), ratio(value.total, reference.total), mb(value.owned), ratio(value.owned, reference.owned)];
printTable(
  `PSS of all processes, 21k-word document, ${size.width}×${size.height} windows, median of ${rounds} interleaved rounds; load ${Math.min(...loads).toFixed(1)} – ${Math.max(...loads).toFixed(1)}`,
  ["case", "PSS", "against the bare web view", "owned", "against the bare web view", "processes (MB), last round"],
  [
    ["bare web view (reference)", ...cells(reference), figures.bareParts.join(", ")],
    ...builds.flatMap((build, i) => {
      const { one, two } = figures.builds[i];
      const share = (field) => median(two.map((each, at) => each[field] - one[at][field]));
      const shares = { total: share("total"), owned: share("owned") };
      const ones = medians(one);
      return [
        [`${build.label}, one window`, ...cells(ones), figures.builds[i].parts.one.join(", ")],
        [`${build.label}, two windows`, ...cells(medians(two)), figures.builds[i].parts.two.join(", ")],
        [
          `${build.label}, the second window's share`,
          mb(shares.total),
          `${ratio(shares.total, ones.total)} of one window`,
          mb(shares.owned),
          `${ratio(shares.owned, ones.owned)} of one window`,
          "",
        ],
      ];
    }),
  ],
);
