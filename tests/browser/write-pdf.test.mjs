// The PDF writer in a browser page: its fonts fetched from the page's own resources, its engine
// running without Node's built-ins, and the file it gives read by poppler.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { bundleModule, launchBrowser } from "./harness.mjs";

const folder = mkdtempSync(join(tmpdir(), "lumisoria-pdf-"));
process.on("exit", () => rmSync(folder, { recursive: true, force: true }));

const code = await bundleModule("tests/browser/pdf-entry.mjs", "pdf");

test("the PDF writer runs in the page and writes a PDF with its fonts and the Markdown inside", async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const page = await browser.newPage();
  const failures = [];
  page.on("pageerror", (error) => failures.push(error.message));
  await page.goto("about:blank");
  const text = "# Report\n\nSome **bold** text and `code`.\n\n- one\n- [x] two\n\n```\nlet x = 1;\n```\n";
  const bytes = await page.evaluate(
    async ({ code, text }) => {
      const url = URL.createObjectURL(new Blob([code], { type: "text/javascript" }));
      const writer = await import(url);
      const model = writer.parseBlocks(text, { images: true });
      return Array.from(await writer.write(model, "report", text, {}));
    },
    { code, text },
  );
  assert.deepEqual(failures, []);
  const path = join(folder, "report.pdf");
  writeFileSync(path, Uint8Array.from(bytes));
  assert.match(execFileSync("pdfinfo", [path], { encoding: "utf8" }), /Creator:\s+Lumisoria/);
  const fonts = execFileSync("pdffonts", [path], { encoding: "utf8" });
  assert.match(fonts, /Inter-Regular/);
  assert.match(fonts, /SourceCodePro-Regular/);
  const words = execFileSync("pdftotext", [path, "-"], { encoding: "utf8" }).replace(/\s+/g, " ");
  assert.match(words, /Report Some bold text and code\. .*one .*two .*let x = 1;/);
  execFileSync("pdfdetach", ["-saveall", "-o", folder, path]);
  assert.equal(readFileSync(join(folder, "report.md"), "utf8"), text);
});
