// The format sidebar's style section in the real program: a change there reaches the settings
// line, the drawn text and the saved file.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { startOnFile, visibleWindows, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" });
const view = "document.querySelector('.cm-content').cmTile.root.view";
const docText = (program) => program.run(`return ${view}.state.doc.toString()`);

test(
  "recolouring level-1 headings in the Style section writes the settings line and redraws the heading",
  { timeout: 180000 },
  async (t) => {
    const text = "# Report\n\nThe morning.\n";
    const program = await startOnFile(t, "report.md", text);
    await waitFor("the text in the editor", async () => (await docText(program)) === text, { timeout: 60000 });
    const [id] = await waitFor("the window", () => (visibleWindows("report.md").length === 1 ? visibleWindows("report.md") : null));
    const headingColour = () =>
      program.run(
        "const heading = [...document.querySelectorAll('.cm-content .cm-line')].find((line) => line.innerText.trim() === 'Report'); return heading ? getComputedStyle(heading).color : null",
      );
    const before = await headingColour();

    await waitFor("the format button", () => program.run("return document.querySelector('.toolbar .button.format') !== null"));
    // A new user's window shows the format sidebar; the Format button brings it back otherwise.
    await program.run(
      "if (!document.querySelector('.sidebar.format.shown')) document.querySelector('.toolbar .button.format').dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0 }))",
    );
    // The caret starts in the heading, so its level group is the block group.
    // The group shows what the heading uses; its fold button offers every parameter.
    const group =
      "[...document.querySelectorAll('.sidebar.format.shown .section.style .group')].find((group) => group.classList.contains('heading.1'))";
    await waitFor("the heading's group", () => program.run(`return ${group}?.querySelector('.group-filter') != null`), { timeout: 60000 });
    await program.run(`${group}.querySelector('.group-filter').click()`);
    const row = ".sidebar.format.shown .section.style .param[data-key='block:color']";
    await waitFor("the heading's colour row", () => program.run(`return document.querySelector("${row}") !== null`), { timeout: 60000 });
    await program.run(`document.querySelector("${row} .select").click()`);
    const red = "[...document.querySelectorAll('.popover .item')].find((item) => item.textContent.trim() === 'Red')";
    await waitFor("the colour menu", () => program.run(`return ${red} !== undefined`));
    await program.run(`${red}.click()`);

    const line = "<!-- lumisoria v1\nheading:{ 1:{ color:red } }\n-->\n\n";
    await waitFor("the settings line", async () => (await docText(program)) === line + text);
    let after = before;
    await waitFor("the heading redrawn", async () => (after = await headingColour()) !== before, { timeout: 60000 });
    const [r, g, b] = after.match(/\d+/g).map(Number);
    assert.ok(r > 150 && g < 100 && b < 100, `the heading is drawn in ${after}, before in ${before}`);

    xdotool("windowfocus", "--sync", id);
    await program.run(`${view}.focus()`);
    xdotool("key", "ctrl+s");
    const path = join(program.home, "work", "report.md");
    await waitFor("the file saved", () => readFileSync(path, "utf8") === line + text, { timeout: 60000 });
  },
);
