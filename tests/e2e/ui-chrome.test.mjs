// The window's chrome in the real program: the overlay scrollbar, the about card and Jump to
// Selection.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { rmSync } from "node:fs";
import { join } from "node:path";
import { clickInWindow, command, editorOn, programWindows, startOnFile, startProgram, visibleWindows, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const longText =
  Array.from({ length: 400 }, (_, index) => `Paragraph ${index + 1} of a long document, long enough to scroll.`).join("\n\n") + "\n";

// The editor's scroll position and whether the main selection's head is inside the visible text.
const scrollState = (program) =>
  program.run(`
    const view = document.querySelector(".cm-content").cmTile.root.view;
    const scroller = view.scrollDOM.getBoundingClientRect();
    const caret = view.coordsAtPos(view.state.selection.main.head);
    return { top: view.scrollDOM.scrollTop, isCaretShown: caret !== null && caret.top >= scroller.top && caret.bottom <= scroller.bottom };
  `);

// A bar's thumb centre and length, or null while it shows no thumb.
const thumbOf = (program, selector) =>
  program.run(
    `const bar = document.querySelector(arguments[0]);
     if (!bar || !bar.classList.contains("scrollable")) return null;
     const box = bar.querySelector(".thumb").getBoundingClientRect();
     return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2), height: box.height };`,
    selector,
  );

// Presses a thumb with the real pointer and drags it down by `by` px in steps.
async function dragThumb(program, id, selector, thumb, by) {
  xdotool("mousemove", "--window", id, String(thumb.x), String(thumb.y));
  await waitFor("the bar to show under the pointer", () =>
    program.run("return document.querySelector(arguments[0]).classList.contains('shown')", selector),
  );
  xdotool("mousedown", "1");
  for (let step = 1; step <= 10; step++) xdotool("mousemove", "--window", id, String(thumb.x), String(thumb.y + (step * by) / 10));
  xdotool("mouseup", "1");
}

test("a long document shows a scrollbar, and dragging its thumb scrolls the text", async (t) => {
  const program = await editorOn(t, "long.md", longText, "Paragraph 1 ");
  const [id] = visibleWindows("long.md");
  const selector = ".editor > .scrollbar";
  const thumb = await waitFor("the scrollbar", () => thumbOf(program, selector));
  assert.ok(thumb.height >= 24, `a thumb of ${thumb.height} px`);
  assert.equal((await scrollState(program)).top, 0);
  // A real pointer: onto the thumb, pressed, moved down and let go.
  await dragThumb(program, id, selector, thumb, 200);
  const scrolled = await waitFor("the text to scroll", async () => {
    const { top } = await scrollState(program);
    return top > 1000 ? top : null;
  });
  // The thumb follows with the web view's next frame, driven by the scroll itself.
  await waitFor(`the thumb to move down with the text (${scrolled} px scrolled)`, () =>
    program.run(
      "const box = document.querySelector('.editor > .scrollbar .thumb').getBoundingClientRect(); return box.top + box.height / 2 > arguments[0]",
      thumb.y + 100,
    ),
  );
});

test("in the page view a long document shows the page scroller's bar, and dragging it scrolls the pages", async (t) => {
  const program = await editorOn(t, "pages.md", longText, "Paragraph 1 ");
  const [id] = visibleWindows("pages.md");
  xdotool("key", "ctrl+equal");
  await waitFor("the page view", () => program.run("return document.querySelector('.editor.page') !== null"));
  const selector = ".editor.page > .scrollbars > .scrollbar:not(.sideways)";
  const thumb = await waitFor("the page view's bar", () => thumbOf(program, selector), { timeout: 60000 });
  assert.ok(thumb.height >= 24, `a thumb of ${thumb.height} px`);
  // The editor's own bar stays away in the page view: one bar on the right.
  assert.equal(await program.run("return getComputedStyle(document.querySelector('.editor > .scrollbar')).display"), "none");
  const pageTop = () =>
    program.run(
      "const view = document.querySelector('.cm-content').cmTile.root.view; return Math.max(view.scrollDOM.scrollTop, view.dom.parentElement.scrollTop)",
    );
  const before = await pageTop();
  await dragThumb(program, id, selector, thumb, 200);
  await waitFor("the pages to scroll", async () => (await pageTop()) > before + 1000);
});

test("the outline of a long document shows a bar when its headings overflow the sidebar", async (t) => {
  const headings = Array.from({ length: 120 }, (_, index) => `# Heading ${index + 1}\n\nText ${index + 1}.`).join("\n\n") + "\n";
  const program = await editorOn(t, "headings.md", headings, "Heading 1");
  const [id] = visibleWindows("headings.md");
  // Shown, not whether its rows are made: one shown at start makes them just after the first paint.
  const isOutlineShown = () => program.run("return document.querySelector('.sidebar.outline.shown') !== null");
  if (!(await isOutlineShown())) {
    const button = await program.run(
      "const box = document.querySelector('.toolbar .button.outline').getBoundingClientRect(); return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)]",
    );
    xdotool("mousemove", "--window", id, String(button[0]), String(button[1]), "click", "1");
  }
  await waitFor(
    "the outline's rows",
    async () => (await program.run("return document.querySelectorAll('.sidebar.outline .row').length")) >= 120,
  );
  const selector = ".sidebar.outline .frame > .scrollbar";
  const thumb = await waitFor("the outline's bar", () => thumbOf(program, selector));
  assert.ok(thumb.height >= 24, `a thumb of ${thumb.height} px`);
  const roomTop = () => program.run("return document.querySelector('.sidebar.outline .room').scrollTop");
  await dragThumb(program, id, selector, thumb, 100);
  await waitFor("the outline to scroll", async () => (await roomTop()) > 100);
});

test("Ctrl+J brings the selection back into view", async (t) => {
  const program = await editorOn(t, "jump.md", longText, "Paragraph 1 ");
  xdotool("key", "ctrl+End");
  await waitFor(
    "the caret at the end, shown",
    async () => (await scrollState(program)).isCaretShown && (await scrollState(program)).top > 0,
  );
  await program.run("document.querySelector('.cm-content').cmTile.root.view.scrollDOM.scrollTop = 0");
  await waitFor("the text scrolled to its top", async () => !(await scrollState(program)).isCaretShown);
  xdotool("key", "ctrl+j");
  await waitFor("the selection in view", async () => (await scrollState(program)).isCaretShown);
});

// Help ▸ About from the keyboard: the Help menu by its access key, then its last item.
async function openAbout(program) {
  xdotool("key", "alt+h");
  await waitFor("the Help menu", async () => (await command(program, "probe_menu")).value?.visible === true);
  xdotool("key", "Up", "Return");
  return waitFor("the about card", () =>
    program.run(`
      const card = document.querySelector(".dialog-card.about");
      return card ? card.innerText : null;
    `),
  );
}

test("Help ▸ About shows the card with its picture and the notices of what the program ships", async (t) => {
  const program = await editorOn(t, "about.md", "Some text.\n", "Some text.");
  const card = await openAbout(program);
  assert.match(card, /Lumisoria/);
  assert.match(card, /Version 1\.0\.0/);
  await waitFor("the picture", () => program.run("return document.querySelector('.dialog-card.about img.app-icon').naturalWidth === 256"));
  // The notices: the licences of the bundled packages and of the linked native libraries.
  const [id] = visibleWindows("about.md");
  const centre = (selector, text = null) =>
    program.run(
      `const element = [...document.querySelectorAll(arguments[0])].find((each) => arguments[1] === null || each.textContent.trim() === arguments[1]);
       const r = element.getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`,
      selector,
      text,
    );
  const link = await centre(".dialog-card.about .open-source");
  await clickInWindow(program, id, link[0], link[1]);
  const notices = await waitFor("the notices", () =>
    program.run("return document.querySelector('.dialog-card.document .document-body')?.textContent ?? null"),
  );
  // The card's content cross-fades to the reader while the card takes the reader's size, and both
  // play to their end in this web view.
  await waitFor("the swap to the reader played", () => program.run("return document.querySelector('.dialog-card')?.dataset.swaps === '1'"));
  const swapped = await program.run(`
    const card = document.querySelector(".dialog-card");
    const rem = parseFloat(getComputedStyle(document.documentElement).fontSize);
    return {
      opacity: getComputedStyle(card.querySelector(".swap")).opacity,
      outgoing: card.querySelectorAll(".swap-outgoing").length,
      width: card.getBoundingClientRect().width,
      expected: Math.min(40 * rem, innerWidth - 2 * rem - 2),
    };`);
  assert.equal(swapped.opacity, "1");
  assert.equal(swapped.outgoing, 0, "the old content is gone");
  assert.ok(Math.abs(swapped.width - swapped.expected) < 1, `the reader's width ${swapped.width}, not ${swapped.expected}`);
  for (const name of ["@codemirror/view", "svelte", "libwebkit2gtk-4.1-dev", "libgtk-3-dev"])
    assert.ok(notices.includes(name), `the notices name ${name}`);
  // Close in the reader closes the card under it too, and the editor has the focus again.
  const close = await centre(".dialog-card.document .buttons button", "Close");
  await clickInWindow(program, id, close[0], close[1]);
  await waitFor("the card and the reader to close", () => program.run("return document.querySelector('.dialog-layer') === null"));
  await waitFor("the editor focused", () => program.run("return document.activeElement?.classList.contains('cm-content') === true"));
});

test("Help ▸ About shows the card from the keyboard; Escape closes it and the editor takes keys again", async (t) => {
  const program = await editorOn(t, "escape.md", "Some text.\n", "Some text.");
  await openAbout(program);
  // No click into the page between: the keys go to it once the menu has closed.
  xdotool("key", "Escape");
  await waitFor("the card to close", () => program.run("return document.querySelector('.dialog-layer') === null"));
  await waitFor("the editor focused", () => program.run("return document.activeElement?.classList.contains('cm-content') === true"));
  xdotool("type", "--delay", "20", "Typed ");
  await waitFor("the typed text", async () =>
    (await program.run("return document.querySelector('.cm-content').innerText")).includes("Typed"),
  );
});

test("a save that fails is told in the window's own dialog over the dimmed text, and Escape closes it", async (t) => {
  const program = await startOnFile(t, "gone.md", "Some text.\n");
  await waitFor("the text drawn", async () =>
    (await program.run("return document.querySelector('.cm-content')?.innerText ?? ''")).includes("Some text."),
  );
  const [id] = await waitFor("the window", () => (visibleWindows("gone.md").length === 1 ? visibleWindows("gone.md") : null));
  xdotool("windowfocus", "--sync", id);
  await clickInWindow(program, id, 500, 300);
  // The document's folder goes away behind the program's back: the write cannot succeed.
  rmSync(join(program.home, "work"), { recursive: true, force: true });
  xdotool("type", "--delay", "20", "More");
  xdotool("key", "ctrl+s");
  const message = await waitFor("the message in the window", () =>
    program.run("const card = document.querySelector('.dialog-layer .dialog-card'); return card ? card.innerText : null"),
  );
  assert.match(message, /“gone\.md” could not be saved\./);
  assert.equal(visibleWindows("“gone.md” could not be saved.").length, 0, "no window of its own");
  xdotool("key", "Escape");
  await waitFor("the message to close", () => program.run("return document.querySelector('.dialog-layer') === null"));
  await waitFor("the editor focused", () => program.run("return document.activeElement?.classList.contains('cm-content') === true"));
});

test("a new home is asked to agree to the terms at start, and once agreed it is not asked again", async (t) => {
  const started = (options) => startProgram({ env: { LANGUAGE: "en", LANG: "C.UTF-8", LC_ALL: "" }, ...options });
  const first = await started({ isTermsAccepted: false, keepHome: true });
  let stopping = null;
  const stopFirst = () => (stopping ??= first.stop());
  t.after(stopFirst);
  await waitFor("the editor", () => first.run("return document.querySelector('.cm-content') !== null"));
  assert.equal(await first.run("return document.querySelector('.dialog-layer') !== null"), true, "asked with the editor");
  const question = await waitFor("the terms question", () =>
    first.run("const card = document.querySelector('.dialog-layer .dialog-card'); return card ? card.innerText : null"),
  );
  assert.match(question, /Welcome to Lumisoria/);
  assert.match(question, /Terms of Use/);
  assert.match(question, /Privacy Policy/);
  const [id] = await waitFor("the window", () => (programWindows().length === 1 ? programWindows() : null));
  const agree = await first.run(
    `const button = [...document.querySelectorAll(".dialog-card .buttons button")].find((each) => each.textContent.trim() === "Agree");
     const box = button.getBoundingClientRect(); return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];`,
  );
  await clickInWindow(first, id, agree[0], agree[1]);
  await waitFor("the question to close", () => first.run("return document.querySelector('.dialog-layer') === null"));
  await stopFirst();

  const again = await started({ home: first.home });
  t.after(() => again.stop());
  await waitFor("the editor", () => again.run("return document.querySelector('.cm-content') !== null"));
  // The question is asked as the window is made, before its editor is mounted.
  assert.equal(await again.run("return document.querySelector('.dialog-layer .dialog-card')?.innerText ?? null"), null, "not asked again");
});
