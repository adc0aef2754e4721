// A foreign page opened in the real program: decoded by its meta charset in the web view, and a
// picture from elsewhere on the machine left out and told.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { startOnFile, visibleWindows, waitFor } from "./harness.mjs";

test("a page in windows-1252 opens as its text, without a picture from outside its folder", async (t) => {
  const page =
    `<html><head><meta charset="windows-1252"></head><body><h1>Price list</h1>` +
    `<p>Coffee costs 3 \u0080 at the caf\u00e9.</p><p><img src="../../../etc/secret.png" alt="secret"></p></body></html>`;
  const program = await startOnFile(t, "page.html", Buffer.from(page, "latin1"));
  const editorText = () => program.run("return document.querySelector('.cm-content')?.innerText ?? ''");
  await waitFor("the imported text", async () => (await editorText()).includes("Coffee costs 3 € at the café."));
  assert.match(await editorText(), /Price list/);
  assert.doesNotMatch(await editorText(), /secret/);
  const told = "“page.html” was opened without its images.";
  await waitFor("the note about the left-out picture", () => visibleWindows(told).length === 1);
  execFileSync("xdotool", ["windowfocus", "--sync", visibleWindows(told)[0]]);
  execFileSync("xdotool", ["key", "Return"]);
  await waitFor("the note to close", () => visibleWindows(told).length === 0);
});
