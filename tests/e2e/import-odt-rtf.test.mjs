// OpenDocument and RTF files opened in the real program: each shows its document, with what it
// could not keep told once.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { startOnFile, visibleWindows, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const report =
  "# Quarterly report\n\nThe team shipped three releases.\n\n- faster start-up\n- fewer crashes\n\n| Month | Releases |\n|---|---|\n| May | 2 |\n";

// pandoc writes a page number into the footer of its OpenDocument texts: headers and footers are lost.
const cases = [
  ["an OpenDocument text", "report.odt", ["-t", "odt"], "“report.odt” was opened without its headers and footers."],
  ["an RTF file", "report.rtf", ["-s", "-t", "rtf"], null],
];

for (const [what, name, args, told] of cases) {
  test(`${what} opens as a document`, async (t) => {
    const bytes = execFileSync("pandoc", ["-f", "markdown", ...args, "-o", "-"], { input: report });
    const program = await startOnFile(t, name, bytes);
    const editorText = () => program.run("return document.querySelector('.cm-content')?.innerText ?? ''");
    // The lines below the first screenful are drawn a moment after it.
    const words = ["Quarterly report", "The team shipped three releases.", "faster start-up", "fewer crashes", "Releases"];
    await waitFor("the imported text", async () => {
      const text = await editorText();
      return words.every((each) => text.includes(each));
    });
    assert.equal(await program.run("return document.querySelectorAll('.cm-content .cm-line').length > 3"), true);
    if (told) {
      await waitFor("the note about what was left out", () => visibleWindows(told).length === 1);
      xdotool("windowfocus", "--sync", visibleWindows(told)[0]);
      xdotool("key", "Return");
      await waitFor("the note to close", () => visibleWindows(told).length === 0);
    }
  });
}

test("a file named .rtf that is no RTF file is refused", async (t) => {
  await startOnFile(t, "broken.rtf", Buffer.from("plain text, no header"));
  const title = "The file could not be opened.";
  await waitFor("the refusal", () => visibleWindows(title).length === 1);
});
