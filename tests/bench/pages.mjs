// Pagination of a 300-page document in the real program (through the driver): from the switch to
// the page view until its first sheets show and until every page is laid out (the first page's
// footer names the final page count), beside LibreOffice laying out the same document (pandoc's
// DOCX converted to PDF headless). The cases run in interleaved rounds (program, LibreOffice,
// program, …), each round begun by the next case, so that a change in the machine's load and a
// case's place in the round touch each alike; LibreOffice's profile is built and each build
// started once before the rounds, unmeasured. With LUMISORIA_COMPARE naming another build's probe
// binary, its cases run in the same rounds. Reports medians with the load; asserts nothing.
// Run with: scripts/bench pages [rounds]
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync, rmSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { probeProgram, startProgramOnFile, visibleWindows, waitFor } from "../e2e/harness.mjs";
import { median, ms, printTable, ratio } from "./screen.mjs";

const rounds = Number(process.argv[2] ?? 3);
const builds = [{ label: "Lumisoria", binary: probeProgram }];
if (process.env.LUMISORIA_COMPARE) builds.push({ label: "compared build", binary: process.env.LUMISORIA_COMPARE });
const words = (count, seed) =>
  Array.from({ length: count }, (_, at) => ["alpha", "beta", "gamma", "delta", "epsilon", "zeta"][(at + seed) % 6]).join(" ");
const settingsLine = '<!-- lumisoria v1\npage:{ footer:{ content:"| {{page.number}} / {{page.count}} |\\n|:-:|" } }\n-->\n\n';
const body =
  Array.from(
    { length: 2400 },
    (_, at) => (at % 40 === 0 ? `## Section ${at / 40 + 1}\n\n` : "") + `Paragraph ${at} ${words(40 + (at % 5) * 9, at)}.`,
  ).join("\n\n") + "\n";
const text = settingsLine + body;
const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const footer = (program) =>
  program.run(
    "return [...document.querySelectorAll('.cm-running.footer')].map((row) => row.innerText.trim()).find((t) => t.startsWith('1 / ')) ?? null",
  );

async function paginate(binary) {
  const program = await startProgramOnFile(binary, "long.md", text);
  try {
    const [id] = await waitFor("the window", () => (visibleWindows("long.md").length === 1 ? visibleWindows("long.md") : null));
    await waitFor("the text", async () =>
      (await program.run("return document.querySelector('.cm-content')?.innerText ?? ''")).includes("Paragraph 1 "),
    );
    xdotool("windowfocus", "--sync", id);
    await program.run("document.querySelector('.cm-content').focus()");
    const began = performance.now();
    xdotool("key", "ctrl+equal");
    await waitFor("the first sheets", async () => (await footer(program)) !== null, { timeout: 60000, every: 10 });
    const shown = performance.now() - began;
    await waitFor("every page", async () => Number(((await footer(program)) ?? "1 / 0").split(" / ")[1]) >= 300, {
      timeout: 120000,
      every: 10,
    });
    const laid = performance.now() - began;
    return { shown, laid, pages: Number((await footer(program)).split(" / ")[1]) };
  } finally {
    await program.stop();
  }
}

// LibreOffice on pandoc's DOCX of the same text.
const folder = mkdtempSync(join(tmpdir(), "lumisoria-bench-pages-"));
const markdown = join(folder, "long.md");
writeFileSync(markdown, body);
execFileSync("pandoc", [markdown, "-o", join(folder, "long.docx")]);
const convert = () => {
  const began = performance.now();
  execFileSync(
    "soffice",
    [
      `-env:UserInstallation=file://${join(folder, "profile")}`,
      "--headless",
      "--convert-to",
      "pdf",
      "--outdir",
      folder,
      join(folder, "long.docx"),
    ],
    { stdio: "ignore" },
  );
  return performance.now() - began;
};

const results = builds.map(() => ({ shown: [], laid: [], pages: 0 }));
const office = [];
const loads = [loadavg()[0]];
let officePages = 0;
try {
  // The first conversion builds LibreOffice's profile; the first start fills the program's caches.
  convert();
  for (const build of builds) await paginate(build.binary);
  // Each round starts with another case: the first after a conversion ran slower.
  const cases = [...builds.map((_, i) => i), "office"];
  for (let round = 0; round < rounds; round++) {
    for (const each of [...cases.slice(round % cases.length), ...cases.slice(0, round % cases.length)]) {
      if (each === "office") {
        office.push(convert());
        continue;
      }
      const { shown, laid, pages } = await paginate(builds[each].binary);
      results[each].shown.push(shown);
      results[each].laid.push(laid);
      results[each].pages = pages;
    }
    loads.push(loadavg()[0]);
  }
  officePages = Number(/Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [join(folder, "long.pdf")], { encoding: "utf8" }))[1]);
} finally {
  rmSync(folder, { recursive: true, force: true });
}

const spread = (values) => `${Math.min(...values).toFixed(0)} – ${Math.max(...values).toFixed(0)} ms`;
printTable(
  `pagination in the page view (goal: every page under 2 s), ${rounds} interleaved rounds, medians; load ${Math.min(...loads).toFixed(1)} – ${Math.max(...loads).toFixed(1)}`,
  ["what", "time (median)", "min – max", "pages", "/ LibreOffice"],
  [
    ...builds.flatMap((build, i) => [
      [
        `${build.label}: first sheets shown`,
        ms(median(results[i].shown)),
        spread(results[i].shown),
        "",
        ratio(median(results[i].shown), median(office)),
      ],
      [
        `${build.label}: every page laid out`,
        ms(median(results[i].laid)),
        spread(results[i].laid),
        String(results[i].pages),
        ratio(median(results[i].laid), median(office)),
      ],
    ]),
    ["LibreOffice: DOCX → PDF, headless (whole process)", ms(median(office)), spread(office), String(officePages), "1.00 ×"],
  ],
);
