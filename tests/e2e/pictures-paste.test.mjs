// Pictures pasted from the clipboard in the real program: a large one is inserted after the
// in-page size question, answered with the keyboard, and saved under assets/.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { editorOn, visibleWindows, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const docText = (program) => program.run("return document.querySelector('.cm-content').cmTile.root.view.state.doc.toString()");
const dialogText = (program) => program.run("return document.querySelector('.dialog-card')?.innerText ?? ''");

test(
  "a 3000 × 2000 picture pasted from the clipboard is added at the size chosen in the in-page question",
  { timeout: 180000 },
  async (t) => {
    const program = await editorOn(t, "notes.md", "# Notes\n\nThe harbour.\n", "The harbour.");
    const png = join(program.home, "work", "large.png");
    execFileSync("convert", ["-size", "3000x2000", "gradient:red-blue", png]);
    // xclip stays to serve the clipboard until another owner takes it.
    const clip = spawn("xclip", ["-selection", "clipboard", "-t", "image/png", "-i", png], { stdio: "ignore" });
    t.after(() => clip.kill());
    await waitFor("the clipboard to hold the picture", () => {
      try {
        return execFileSync("xclip", ["-selection", "clipboard", "-t", "TARGETS", "-o"], { encoding: "utf8" }).includes("image/png");
      } catch {
        return false;
      }
    });

    xdotool("key", "ctrl+End", "ctrl+v");
    // A Markdown file links its pictures: kept as Markdown, the second button.
    const bundle = "Add images to “notes.md”?";
    await waitFor("the question whether to bundle", () => visibleWindows(bundle).length === 1, { timeout: 30000 });
    xdotool("windowfocus", "--sync", visibleWindows(bundle)[0]);
    xdotool("key", "Tab", "Return");
    await waitFor("the size question", async () => (await dialogText(program)).includes("Shrink"), { timeout: 30000 });
    const question = await dialogText(program);
    assert.doesNotMatch(question, /could not be opened/);
    assert.equal(await program.run("return document.activeElement?.textContent?.trim()"), "Add", "the primary button has the focus");
    const chosen = () => program.run("return document.querySelector('.dialog-card .chosen')?.textContent ?? ''");
    const offered = await chosen();
    // Tab from the last button comes round to the choice; Down picks the next size.
    xdotool("key", "Tab", "Down");
    await waitFor("another size chosen", async () => (await chosen()) !== offered);
    const width = Number((await chosen()).match(/(\d[\d,]*) px/)?.[1].replace(",", ""));
    assert.ok(width > 0 && width < 3000, await chosen());
    // Round to the Add button and press it.
    xdotool("key", "Tab", "Tab", "Return");
    await waitFor("the dialog to close", async () => (await dialogText(program)) === "");
    await waitFor("the picture in the text", async () => /!\[[^\]]*\]\(assets\/[^)]+\.png\)/.test(await docText(program)));
    assert.equal(visibleWindows("The image could not be opened.").length, 0);

    xdotool("key", "ctrl+s");
    const assets = join(program.home, "work", "assets");
    await waitFor("the picture saved under assets/", () => existsSync(assets) && readdirSync(assets).some((name) => name.endsWith(".png")));
    const [name] = readdirSync(assets).filter((each) => each.endsWith(".png"));
    const size = execFileSync("identify", ["-format", "%w×%h", join(assets, name)], { encoding: "utf8" });
    assert.equal(size, `${width}×${Math.round((width * 2000) / 3000)}`);
    await waitFor("the link saved", () => readFileSync(join(program.home, "work", "notes.md"), "utf8").includes(`(assets/${name})`));
  },
);
