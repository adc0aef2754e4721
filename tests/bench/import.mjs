// Import of a 50-page document as Word, OpenDocument and RTF file in Chromium beside pandoc's
// reading of the same files into Markdown, in one run: each time and their ratio. Reports the
// figures; asserts nothing.
// Run with: node tests/bench/import.mjs [words]
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { bundleModule, launchBrowser, serveBuild } from "../browser/harness.mjs";
import { documentWithTables } from "./document.mjs";

const words = Number(process.argv[2] ?? 22_000);
const folder = mkdtempSync(join(tmpdir(), "lumisoria-bench-import-"));
const text = documentWithTables(words);
writeFileSync(join(folder, "long.md"), text);
const formats = ["docx", "odt", "rtf"];
for (const format of formats) execFileSync("pandoc", ["long.md", "-s", "-o", `long.${format}`], { cwd: folder });

// Its pages as LibreOffice lays them out.
execFileSync("soffice", [`-env:UserInstallation=file://${folder}/profile`, "--headless", "--convert-to", "pdf", "long.docx"], {
  cwd: folder,
  stdio: "ignore",
});
const pages = /Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [join(folder, "long.pdf")], { encoding: "utf8" }))?.[1] ?? "?";

const pandocTimes = {};
for (const format of formats) {
  const pandocStart = performance.now();
  execFileSync("pandoc", [`long.${format}`, "-f", format, "-t", "markdown", "-o", "pandoc.md"], { cwd: folder });
  pandocTimes[format] = performance.now() - pandocStart;
}

const [site, browser, readers] = await Promise.all([
  serveBuild(),
  launchBrowser(),
  bundleModule("tests/browser/read-entry.mjs", "readers"),
]);
try {
  const page = await browser.newPage();
  await page.route("**/__test/readers.js", (route) => route.fulfill({ body: readers, contentType: "text/javascript" }));
  await page.goto(site.url + "__test/blank");
  await page.evaluate(() => import("/__test/readers.js"));
  console.log(`document: ${words} words, ${pages} pages`);
  console.log("| reading | size | time | ratio to pandoc |");
  console.log("|---|---:|---:|---:|");
  for (const format of formats) {
    const bytes = readFileSync(join(folder, `long.${format}`));
    const ours = await page.evaluate(
      async ([format, list]) => {
        const input = new Uint8Array(list);
        const started = performance.now();
        const { text } = await window.readers[format](input);
        return { time: performance.now() - started, length: text.length };
      },
      [format, [...bytes]],
    );
    const pandocTime = pandocTimes[format];
    const size = `${(bytes.length / 1024).toFixed(0)} KB`;
    console.log(`| Lumisoria ${format} (Chromium) | ${size} | ${ours.time.toFixed(0)} ms | ${(ours.time / pandocTime).toFixed(2)} |`);
    console.log(`| pandoc ${format} → markdown | ${size} | ${pandocTime.toFixed(0)} ms | 1.00 |`);
  }
} finally {
  await browser.close();
  await site.close();
  rmSync(folder, { recursive: true, force: true });
}
