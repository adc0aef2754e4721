// Export of a 50-page document to PDF by the page in Chromium beside LibreOffice's conversion of
// the same document (the DOCX pandoc makes of it) to PDF, one run each: the times and their ratio.
// Reports the figures; asserts nothing. Run with: node tests/bench/pdf.mjs [sections]
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { bundleModule, launchBrowser } from "../browser/harness.mjs";
import { longDocument } from "../fixtures/pdf/long.mjs";

const sections = Number(process.argv[2] ?? 60);
const folder = mkdtempSync(join(tmpdir(), "lumisoria-bench-pdf-"));
const text = longDocument(sections);
writeFileSync(join(folder, "long.md"), text);
execFileSync("pandoc", ["long.md", "-o", "long.docx"], { cwd: folder });
const pagesOf = (path) => /Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [path], { encoding: "utf8" }))?.[1] ?? "?";

// LibreOffice once to set up its profile, then the timed conversion.
const soffice = () =>
  execFileSync("soffice", [`-env:UserInstallation=file://${folder}/profile`, "--headless", "--convert-to", "pdf", "long.docx"], {
    cwd: folder,
    stdio: "ignore",
  });
soffice();
const officeStart = performance.now();
soffice();
const officeTime = performance.now() - officeStart;
const officePages = pagesOf(join(folder, "long.pdf"));

const [browser, code] = await Promise.all([launchBrowser(), bundleModule("tests/browser/pdf-entry.mjs", "pdf")]);
try {
  const page = await browser.newPage();
  await page.goto("about:blank");
  const ours = await page.evaluate(
    async ({ code, text }) => {
      const writer = await import(URL.createObjectURL(new Blob([code], { type: "text/javascript" })));
      const started = performance.now();
      const model = writer.parseBlocks(text, { images: true });
      const bytes = await writer.write(model, "long", text, {});
      return { time: performance.now() - started, bytes: Array.from(bytes) };
    },
    { code, text },
  );
  writeFileSync(join(folder, "ours.pdf"), Uint8Array.from(ours.bytes));
  console.log(
    `document: ${sections} sections, ${text.length} characters; ${pagesOf(join(folder, "ours.pdf"))} pages here, ${officePages} in LibreOffice`,
  );
  console.log("| export to PDF | time | ratio to LibreOffice |");
  console.log("|---|---:|---:|");
  console.log(`| Lumisoria (Chromium, fonts loaded in the run) | ${ours.time.toFixed(0)} ms | ${(ours.time / officeTime).toFixed(2)} |`);
  console.log(`| soffice --headless --convert-to pdf (DOCX from pandoc) | ${officeTime.toFixed(0)} ms | 1.00 |`);
} finally {
  await browser.close();
  rmSync(folder, { recursive: true, force: true });
}
