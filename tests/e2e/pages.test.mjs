// The page view in the real program: switching to it shows sheets laid out by the layout worker,
// zoom changes the sheet's size on screen, and typing there saves as in the other views.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { clickInWindow, command, editorOn, visibleWindows, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const fileText = (program, name) => readFileSync(join(program.home, "work", name), "utf8");
const text = Array.from({ length: 40 }, (_, i) => `Paragraph ${i} ` + "words ".repeat(40)).join("\n\n") + "\n";
const view = "document.querySelector('.cm-content').cmTile.root.view";

// The program on a long document, its window focused and the text drawn.
const programOn = (t, name) => editorOn(t, name, text, "Paragraph 0");

// The page view: switched to with its shortcut, shown once the first breaks are drawn.
async function toPages(program) {
  xdotool("key", "ctrl+equal");
  await waitFor("the page view", () => program.run("return document.querySelector('.editor.page') !== null"));
  await waitFor(
    "the pages laid out",
    () => program.run(`return ${view}.state.field !== undefined && document.querySelectorAll('.cm-page-break.full').length > 0`),
    { timeout: 60000 },
  );
}

const sheetWidth = (program) => program.run("return document.querySelector('.cm-content').getBoundingClientRect().width");

test("switching to the page view shows the document on sheets with breaks between them", async (t) => {
  const program = await programOn(t, "sheets.md");
  await toPages(program);
  const seen = await program.run(`
    const content = document.querySelector('.cm-content');
    const style = getComputedStyle(content);
    return {
      width: content.getBoundingClientRect().width,
      background: style.backgroundColor,
      breaks: [...document.querySelectorAll('.cm-page-break')].map((element) => element.getBoundingClientRect().height),
      hasEnd: document.querySelector('.cm-page-break.end') !== null || ${view}.viewport.to < ${view}.state.doc.length,
    };
  `);
  // A4 at the editor's size: 595 pt is 793 px wide.
  assert.ok(Math.abs(seen.width - (595 * 4) / 3) < 1, `sheet ${seen.width} px wide`);
  assert.equal(seen.background, "rgb(255, 255, 255)");
  assert.ok(seen.breaks.length > 0 && seen.breaks.every((height) => height > 28), `breaks ${seen.breaks}`);
  assert.ok(seen.hasEnd);
});

test("zooming in the page view changes the sheet's size on screen", async (t) => {
  const program = await programOn(t, "zoom.md");
  await toPages(program);
  xdotool("key", "alt+ctrl+9");
  await waitFor("actual size", async () => Math.abs((await sheetWidth(program)) - (595 * 4) / 3) < 1);
  xdotool("key", "alt+ctrl+equal");
  await waitFor("zoomed in a step", async () => Math.abs((await sheetWidth(program)) - (1.25 * 595 * 4) / 3) < 1);
  xdotool("key", "alt+ctrl+minus", "alt+ctrl+minus");
  await waitFor("zoomed out two steps", async () => Math.abs((await sheetWidth(program)) - (0.75 * 595 * 4) / 3) < 1);
  // Fitted to the width, the sheet takes the scroller's width less the room beside it.
  xdotool("key", "alt+ctrl+8");
  await waitFor("fitted to the width", async () => {
    const room = await program.run(`return ${view}.scrollDOM.getBoundingClientRect().width - 48`);
    return Math.abs((await sheetWidth(program)) - room) < 2;
  });
  xdotool("key", "alt+ctrl+0");
  await waitFor("the editor's size", async () => Math.abs((await sheetWidth(program)) - (595 * 4) / 3) < 1);
});

test("a touchpad pinch zooms the sheet, and the web view's own zoom stays out of it", async (t) => {
  const program = await programOn(t, "pinch.md");
  await toPages(program);
  xdotool("key", "alt+ctrl+9");
  await waitFor("actual size", async () => Math.abs((await sheetWidth(program)) - (595 * 4) / 3) < 1);
  const point = await program.run(`const rect = ${view}.contentDOM.getBoundingClientRect();
    return { x: rect.left + rect.width / 2, y: 300 };`);
  const pinched = await command(program, "probe_pinch", { ...point, scales: [1.2, 1.6, 2] });
  assert.equal(pinched.status, 200, JSON.stringify(pinched.value));
  await waitFor("twice the size", async () => Math.abs((await sheetWidth(program)) - (2 * 595 * 4) / 3) < 1);
  assert.equal(await program.run("return visualViewport.scale"), 1);
  // The editor keeps the width the sidebars leave it.
  assert.equal(
    await program.run("return document.querySelector('.editor').getBoundingClientRect().width"),
    await program.run("return document.querySelector('.body .centre').getBoundingClientRect().width"),
  );
});

test("a document typed in the page view saves as in the other views", async (t) => {
  const program = await programOn(t, "typed.md");
  await toPages(program);
  await program.run(
    `${view}.dispatch({ selection: { anchor: ${text.indexOf("Paragraph 3 ") + "Paragraph 3".length} } }); ${view}.focus();`,
  );
  xdotool("type", "--delay", "30", " new");
  await waitFor("the text typed", () => program.run(`return ${view}.state.doc.toString().includes("Paragraph 3 new ")`));
  xdotool("key", "ctrl+z");
  await waitFor("the typing undone", () => program.run(`return !${view}.state.doc.toString().includes("new")`));
  xdotool("key", "ctrl+shift+z");
  await waitFor("the typing redone", () => program.run(`return ${view}.state.doc.toString().includes("Paragraph 3 new ")`));
  xdotool("key", "ctrl+s");
  await waitFor("the file saved", () => fileText(program, "typed.md") === text.replace("Paragraph 3 ", "Paragraph 3 new "));
});

test("a click on a heading in the outline shows the page holding it from its top edge", async (t) => {
  const sections = Array.from(
    { length: 40 },
    (_, i) => (i % 10 === 0 ? `# Section ${i / 10 + 1}\n\n` : "") + `Paragraph ${i} ` + "words ".repeat(40),
  ).join("\n\n");
  const program = await editorOn(t, "sections.md", sections + "\n", "Paragraph 0");
  const [id] = visibleWindows("sections.md");
  await toPages(program);
  const row = await waitFor("the outline row of section 3", () =>
    program.run(
      `const row = [...document.querySelectorAll('.sidebar.outline .row')].find((each) => each.querySelector('.title')?.textContent === 'Section 3');
       const r = row?.getBoundingClientRect();
       return r && r.width > 0 ? [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)] : null;`,
    ),
  );
  await clickInWindow(program, id, row[0], row[1]);
  // The page's sheet begins the window's gap (less 5 px) below the scroller's top: the break
  // above the heading ends one top margin lower.
  const isPageShown = () =>
    program.run(
      `const view = ${view};
         const heading = [...document.querySelectorAll('.cm-line')].find((line) => line.textContent === 'Section 3');
         if (!heading || view.state.doc.lineAt(view.state.selection.main.head).text !== '# Section 3') return false;
         const scale = view.scaleY || 1;
         const top = heading.getBoundingClientRect().top;
         const ends = [...document.querySelectorAll('.cm-page-break:not(.first)')].map((element) => element.getBoundingClientRect().bottom).filter((bottom) => bottom <= top + 1);
         if (ends.length === 0) return false;
         const margin = parseFloat(getComputedStyle(view.contentDOM).paddingTop);
         const gap = parseFloat(getComputedStyle(view.scrollDOM).paddingTop);
         const edge = Math.max(...ends) - margin * scale - view.scrollDOM.getBoundingClientRect().top;
         return Math.abs(edge - (gap - 5) * scale) <= 2;`,
    );
  await waitFor("the heading's page shown from its top edge", isPageShown, { timeout: 30000 });
  // It stays there once the scroll has come to rest.
  const isStill = () =>
    program.run(`const scroller = ${view}.scrollDOM;
      const top = scroller.scrollTop;
      return new Promise((done) => {
        let frames = 0;
        const frame = () => (scroller.scrollTop !== top ? done(false) : ++frames >= 30 ? done(true) : requestAnimationFrame(frame));
        requestAnimationFrame(frame);
      });`);
  await waitFor("the scroll at rest", isStill, { timeout: 30000 });
  assert.ok(await isPageShown());
});
