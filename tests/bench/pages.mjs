// Pagination of a 300-page document in the real program (through the driver): from the switch to
// the page view until its first sheets show and until every page is laid out (the first page's
// footer names the final page count), beside LibreOffice laying out the same document (pandoc's
// DOCX converted to PDF headless), in the same run. Reports the figures; asserts nothing. Run
// with: scripts/bench pages [runs]
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { englishLocale, probeProgram, startProgram, visibleWindows, waitFor } from "../e2e/harness.mjs";
import { median, ms, printTable, ratio } from "./screen.mjs";

const runs = Number(process.argv[2] ?? 3);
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

const shown = [];
const laid = [];
let pages = 0;
for (let run = 0; run < runs; run++) {
  const program = await startProgram({
    program: probeProgram,
    env: englishLocale,
    prepare: (home) => {
      const path = join(home, "work", "long.md");
      writeFileSync(path, text);
      return [path];
    },
  });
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
    shown.push(performance.now() - began);
    await waitFor("every page", async () => Number(((await footer(program)) ?? "1 / 0").split(" / ")[1]) >= 300, {
      timeout: 120000,
      every: 10,
    });
    laid.push(performance.now() - began);
    pages = Number((await footer(program)).split(" / ")[1]);
  } finally {
    await program.stop();
  }
}

// LibreOffice on pandoc's DOCX of the same text.
const folder = mkdtempSync(join(tmpdir(), "lumisoria-bench-pages-"));
const markdown = join(folder, "long.md");
writeFileSync(markdown, body);
execFileSync("pandoc", [markdown, "-o", join(folder, "long.docx")]);
const office = [];
for (let run = 0; run < runs; run++) {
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
    {
      stdio: "ignore",
    },
  );
  office.push(performance.now() - began);
}
const officePages = Number(/Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [join(folder, "long.pdf")], { encoding: "utf8" }))[1]);
rmSync(folder, { recursive: true, force: true });

printTable(
  `pagination of ${pages} pages in the page view (goal: under 2 s), ${runs} runs each, medians`,
  ["what", "time", "pages", "/ LibreOffice"],
  [
    ["first sheets shown", ms(median(shown)), "", ratio(median(shown), median(office))],
    ["every page laid out", ms(median(laid)), String(pages), ratio(median(laid), median(office))],
    ["LibreOffice: DOCX → PDF, headless (whole process)", ms(median(office)), String(officePages), "1.00 ×"],
  ],
);
