// Export of a 50-page document to PDF in the real program (through the driver): Save a Copy
// (Ctrl+Shift+E), the copy's .pdf path typed into the dialog, and the time from Return until the
// file is complete on disk (in place, its size holding, and read by pdftotext); the first copy after
// opening, once the program has settled, and a second one in the same window. Beside it LibreOffice
// converts the same text (the DOCX pandoc makes of it) to PDF headless, its profile built once
// before the rounds; the builds and LibreOffice run in interleaved rounds, with LUMISORIA_COMPARE
// naming another build to run in the same rounds. Reports the medians and the load; asserts nothing.
// Run with: scripts/bench pdf [rounds] [sections]
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { longDocument } from "../fixtures/pdf/long.mjs";
import { exportRounds } from "./exporting.mjs";

const runs = Number(process.argv[2] ?? 5);
const sections = Number(process.argv[3] ?? 60);
const text = longDocument(sections);
const folder = mkdtempSync(join(tmpdir(), "lumisoria-bench-pdf-"));
writeFileSync(join(folder, "long.md"), text);
execFileSync("pandoc", ["long.md", "-o", "long.docx"], { cwd: folder });
const soffice = () =>
  execFileSync("soffice", [`-env:UserInstallation=file://${folder}/profile`, "--headless", "--convert-to", "pdf", "long.docx"], {
    cwd: folder,
    stdio: "ignore",
  });
const pagesOf = (path) => /Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [path], { encoding: "utf8" }))?.[1] ?? "?";
const parses = (path) => execFileSync("pdftotext", [path, "-"], { encoding: "utf8", maxBuffer: 1 << 26 }).includes(`Section ${sections}`);

try {
  // Its profile, built once and not counted.
  soffice();
  const last = await exportRounds({
    title: `export of ${text.length} characters to PDF`,
    name: "long.md",
    text,
    extension: "pdf",
    parses,
    describe: pagesOf,
    runs,
    reference: { name: "LibreOffice: DOCX → PDF, headless (whole process)", short: "LibreOffice", run: soffice },
  });
  console.log(`pages: ${last} in Lumisoria's copy, ${pagesOf(join(folder, "long.pdf"))} in LibreOffice's`);
} finally {
  rmSync(folder, { recursive: true, force: true });
}
