// Export of a 50-page document to DOCX in the real program (through the driver): Save a Copy
// (Ctrl+Shift+E), the copy's .docx path typed into the dialog, and the time from Return until the
// file is complete on disk (in place, its size holding, and its document part unzipped); the first
// copy after opening, once the program has settled, and a second one in the same window. Beside it
// pandoc converts the same Markdown to DOCX; the builds and pandoc run in interleaved rounds, with
// LUMISORIA_COMPARE naming another build to run in the same rounds. Reports the medians and the
// load; asserts nothing. Run with: scripts/bench docx [rounds] [words]
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { documentWithTables } from "./document.mjs";
import { exportRounds } from "./exporting.mjs";

const runs = Number(process.argv[2] ?? 5);
const words = Number(process.argv[3] ?? 22_000);
const text = documentWithTables(words);
const folder = mkdtempSync(join(tmpdir(), "lumisoria-bench-docx-"));
writeFileSync(join(folder, "long.md"), text);
const pandoc = () => execFileSync("pandoc", ["long.md", "-f", "markdown", "-t", "docx", "-o", "long.docx"], { cwd: folder });
const lastWord = text.trimEnd().split(/\s+/).pop().replace(/\W/g, "");
const parses = (path) =>
  execFileSync("unzip", ["-p", path, "word/document.xml"], { encoding: "utf8", maxBuffer: 1 << 26 }).includes(lastWord);

try {
  const last = await exportRounds({
    title: `export of ${words} words to DOCX`,
    name: "long.md",
    text,
    extension: "docx",
    parses,
    describe: (path) => `${(statSync(path).size / 1024).toFixed(0)} KB`,
    runs,
    reference: { name: "pandoc markdown → docx (whole process)", short: "pandoc", run: pandoc },
  });
  // Its pages as LibreOffice lays out pandoc's DOCX.
  execFileSync("soffice", [`-env:UserInstallation=file://${folder}/profile`, "--headless", "--convert-to", "pdf", "long.docx"], {
    cwd: folder,
    stdio: "ignore",
  });
  const pages = /Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [join(folder, "long.pdf")], { encoding: "utf8" }))?.[1] ?? "?";
  console.log(`pages: ${pages} (pandoc's DOCX in LibreOffice); Lumisoria's copy ${last}`);
} finally {
  rmSync(folder, { recursive: true, force: true });
}
