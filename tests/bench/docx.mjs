// Export of a 50-page document to DOCX in Chromium beside pandoc's conversion of the same Markdown
// to DOCX, in one run: each time and their ratio. Reports the figures; asserts nothing.
// Run with: node tests/bench/docx.mjs [words]
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { bundleModule, launchBrowser, serveBuild } from "../browser/harness.mjs";
import { documentWithTables } from "./document.mjs";

const words = Number(process.argv[2] ?? 22_000);
const folder = mkdtempSync(join(tmpdir(), "lumisoria-bench-docx-"));
const text = documentWithTables(words);
writeFileSync(join(folder, "long.md"), text);

const pandocStart = performance.now();
execFileSync("pandoc", ["long.md", "-f", "markdown", "-t", "docx", "-o", "long.docx"], { cwd: folder });
const pandocTime = performance.now() - pandocStart;

// Its pages as LibreOffice lays them out.
execFileSync("soffice", [`-env:UserInstallation=file://${folder}/profile`, "--headless", "--convert-to", "pdf", "long.docx"], {
  cwd: folder,
  stdio: "ignore",
});
const pages = /Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [join(folder, "long.pdf")], { encoding: "utf8" }))?.[1] ?? "?";

const [site, browser, exporter] = await Promise.all([
  serveBuild(),
  launchBrowser(),
  bundleModule("tests/bench/docx-entry.mjs", "exporter", { isOneFile: true }),
]);
try {
  const page = await browser.newPage();
  await page.route("**/__test/exporter.js", (route) => route.fulfill({ body: exporter, contentType: "text/javascript" }));
  await page.goto(site.url + "__test/blank");
  await page.evaluate(() => import("/__test/exporter.js"));
  const ours = await page.evaluate((given) => window.exporter.docx(given), text);
  console.log(`document: ${words} words, ${pages} pages (pandoc's DOCX in LibreOffice); ours ${(ours.size / 1024).toFixed(0)} KB`);
  console.log("| writing DOCX | time | ratio to pandoc |");
  console.log("|---|---:|---:|");
  console.log(`| Lumisoria (Chromium) | ${ours.time.toFixed(0)} ms | ${(ours.time / pandocTime).toFixed(2)} |`);
  console.log(`| pandoc markdown → docx | ${pandocTime.toFixed(0)} ms | 1.00 |`);
} finally {
  await browser.close();
  await site.close();
  rmSync(folder, { recursive: true, force: true });
}
