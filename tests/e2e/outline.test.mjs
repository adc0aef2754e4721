import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { clickInWindow, editorOn, englishLocale, probeProgram, startProgram, storeLocally, visibleWindows, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const html = (markdown) => execFileSync("cmark-gfm", ["--unsafe"], { input: markdown, encoding: "utf8" });

// Long sections, so that a jump has somewhere to scroll to.
const filler = (word) => Array.from({ length: 14 }, (_, i) => `${word} paragraph ${i + 1} of its section.`).join("\n\n");
const text = [
  "# Apples",
  "",
  filler("Apple"),
  "",
  "## Green <b>apples</b>",
  "",
  "Granny Smith.",
  "",
  "# Pears",
  "",
  filler("Pear"),
  "",
  "# Quinces",
  "",
  "The quince is golden and fragrant.",
  "",
].join("\n");

// With LUMISORIA_SHOTS set, the page is photographed there.
async function shot(program, name) {
  const folder = process.env.LUMISORIA_SHOTS;
  if (!folder) return;
  await program.run("return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))");
  writeFileSync(join(folder, name), Buffer.from(await program.client.takeScreenshot(), "base64"));
}

const rowCentre = (program, title) =>
  waitFor(`the outline row ${title}`, () =>
    program.run(
      `const row = [...document.querySelectorAll('.sidebar.outline .row')].find((each) => each.querySelector('.title')?.textContent === arguments[0]);
       if (!row) return null;
       const r = row.getBoundingClientRect();
       return r.width > 0 ? [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2), Math.round(r.height)] : null;`,
      title,
    ),
  );

// Whether a heading is drawn within the editor's view.
const isHeadingInView = (program, title) =>
  program.run(
    `const line = [...document.querySelectorAll('.cm-line')].find((each) => each.textContent === arguments[0]);
     const scroller = document.querySelector('.cm-scroller');
     const top = line ? line.getBoundingClientRect().top - scroller.getBoundingClientRect().top : Infinity;
     return top >= 0 && top < scroller.clientHeight - 20;`,
    title,
  );

test("the outline lists the headings as text, a click scrolls to one, and a drag moves a whole section into the saved file", async (t) => {
  const program = await editorOn(t, "fruit.md", text, "Apples");
  const [id] = visibleWindows("fruit.md");
  const titles = () => program.run("return [...document.querySelectorAll('.sidebar.outline .row .title')].map((each) => each.textContent)");
  await waitFor(
    "the outline's headings",
    async () => JSON.stringify(await titles()) === JSON.stringify(["Apples", "Green <b>apples</b>", "Pears", "Quinces"]),
  );
  assert.equal(await program.run("return document.querySelector('.sidebar.outline b')"), null, "a heading's markup stays text");
  await shot(program, "outline.png");

  // A click on a row puts the caret at that heading, scrolled into view.
  assert.equal(await isHeadingInView(program, "Quinces"), false);
  const [x, y] = await rowCentre(program, "Quinces");
  await clickInWindow(program, id, x, y);
  await shot(program, "outline-jump.png");
  await waitFor("the heading scrolled to", () => isHeadingInView(program, "Quinces"));
  await waitFor("the row active", () =>
    program.run("return document.querySelector('.sidebar.outline .row.active .title')?.textContent === 'Quinces'"),
  );

  // Apples dragged below Quinces takes its sub-section along.
  const [ax, ay] = await rowCentre(program, "Apples");
  const [qx, qy, height] = await rowCentre(program, "Quinces");
  xdotool("mousemove", "--window", id, String(ax), String(ay), "mousedown", "1");
  for (let step = 1; step <= 6; step++) xdotool("mousemove", "--window", id, String(ax), String(ay + ((qy - ay) * step) / 6));
  xdotool("mousemove", "--window", id, String(qx), String(qy + Math.round(height / 2) - 2));
  await waitFor("the drop line below Quinces", () =>
    program.run("return document.querySelector('.sidebar.outline .row.drop-after .title')?.textContent === 'Quinces'"),
  );
  xdotool("mouseup", "1");
  await waitFor(
    "the outline in its new order",
    async () => JSON.stringify(await titles()) === JSON.stringify(["Pears", "Quinces", "Apples", "Green <b>apples</b>"]),
  );

  await program.run("document.querySelector('.cm-content').focus()");
  xdotool("key", "ctrl+s");
  const path = join(program.home, "work", "fruit.md");
  const saved = await waitFor("the saved file", () => {
    const now = readFileSync(path, "utf8");
    return now !== text ? now : null;
  });
  const headings = [...html(saved).matchAll(/<h(\d)>(.*?)<\/h\1>/g)].map((m) => `${m[1]} ${m[2]}`);
  assert.deepEqual(headings, ["1 Pears", "1 Quinces", "1 Apples", "2 Green <b>apples</b>"]);
  assert.match(saved, /# Apples\n\nApple paragraph 1 of its section\./);
});

test("the sidebar's search finds a word in the text and a click on a match jumps there", async (t) => {
  // The outline's search is a setting, and the search key opens the search of the sidebar in
  // view: the format sidebar, shown at first, is hidden here.
  const program = await startProgram({
    program: probeProgram,
    env: englishLocale,
    prepare: (home) => {
      storeLocally(home, { "app.settings": { functionality: { sidebars: { outline: { search: true } } } }, "format.isShown": false });
      const path = join(home, "work", "fruit.md");
      writeFileSync(path, text);
      return [path];
    },
  });
  t.after(() => program.stop());
  await waitFor("the text drawn", async () =>
    (await program.run("return document.querySelector('.cm-content')?.innerText ?? ''")).includes("Apples"),
  );
  await waitFor("the window", () => visibleWindows("fruit.md").length === 1);
  const [id] = visibleWindows("fruit.md");
  xdotool("windowfocus", "--sync", id);
  await program.run("document.querySelector('.cm-content').focus()");
  await waitFor("the editor focused", () => program.run("return document.activeElement?.classList.contains('cm-content') === true"));
  xdotool("key", "ctrl+shift+f");
  await waitFor("the search field focused", () =>
    program.run("return document.activeElement?.closest('.sidebar.outline .search') !== null"),
  );
  xdotool("type", "--delay", "30", "fragrant");
  await waitFor("no heading left: none holds the word", () =>
    program.run("return [...document.querySelectorAll('.sidebar.outline .row .title')].map((e) => e.textContent).join() === ''"),
  );
  const matchAt = () =>
    waitFor("one match in the text", () =>
      program.run(
        `const matches = document.querySelectorAll('.sidebar.outline .found .match');
         if (matches.length !== 1) return null;
         const r = matches[0].getBoundingClientRect();
         return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`,
      ),
    );
  await shot(program, "outline-search.png");
  const isSelected = () =>
    program.run("const s = getSelection(); return document.activeElement?.classList.contains('cm-content') && s.toString() === 'fragrant'");
  // The match is measured again before a second click: on a very busy machine the list can still
  // be settling when it is first measured, and the click then meets the row beside it.
  for (let attempt = 1; ; attempt++) {
    const at = await matchAt();
    await clickInWindow(program, id, at[0], at[1]);
    const selected = await waitFor("the word selected in the editor", isSelected, { timeout: attempt < 2 ? 20000 : 45000 }).then(
      () => true,
      (failure) => {
        if (attempt >= 2) throw failure;
        return false;
      },
    );
    if (selected) break;
  }
});

test("a heading renamed in place changes live and one undo restores it; the level menu focuses its section", async (t) => {
  const program = await editorOn(t, "fruit.md", text, "Apples");
  const [id] = visibleWindows("fruit.md");
  const docText = () => program.run("return document.querySelector('.cm-content').innerText");
  const [px, py] = await rowCentre(program, "Pears");
  xdotool("mousemove", "--window", id, String(px), String(py), "click", "--repeat", "2", "--delay", "80", "1");
  await waitFor("the rename field", () => program.run("return document.activeElement?.matches('.sidebar.outline input.rename') === true"));
  xdotool("type", "--delay", "30", "Ripe pears");
  await waitFor("the new name in the text while typing", async () => (await docText()).includes("Ripe pears"));
  xdotool("key", "Return");
  await waitFor("the outline renamed", () =>
    program.run("return [...document.querySelectorAll('.sidebar.outline .row .title')].some((e) => e.textContent === 'Ripe pears')"),
  );
  await program.run("document.querySelector('.cm-content').focus()");
  xdotool("key", "ctrl+z");
  await waitFor("one undo restores the old name", async () => {
    const now = await docText();
    return now.includes("Pears") && !now.includes("Ripe pears");
  });

  // The level menu of Pears: focusing its section hides the others and dims their rows.
  const [fx, fy] = await rowCentre(program, "Pears");
  xdotool("mousemove", "--window", id, String(fx), String(fy), "click", "3");
  const item = await waitFor("the level menu", () =>
    program.run(
      `const item = [...document.querySelectorAll('.level-menu .item')].find((each) => each.textContent.includes('Focus on This Section'));
       if (!item) return null;
       const r = item.getBoundingClientRect();
       return r.width > 0 ? [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)] : null;`,
    ),
  );
  await clickInWindow(program, id, item[0], item[1]);
  await waitFor("only the focused section shown", async () => {
    const now = await docText();
    return now.includes("Pear paragraph 1") && !now.includes("Apple paragraph") && !now.includes("golden");
  });
  await waitFor("the other rows dimmed", () =>
    program.run(
      "return [...document.querySelectorAll('.sidebar.outline .row.dimmed .title')].map((e) => e.textContent).join() === 'Apples,Green <b>apples</b>,Quinces'",
    ),
  );
  await shot(program, "outline-focus.png");
});
