import { before, test } from "node:test";
import assert from "node:assert/strict";
import { editorBundle, openEditorPage } from "./editor-page.mjs";

let bundle;
before(async () => {
  bundle = await editorBundle();
});

const text = (page) => page.evaluate(() => window.__editor.store.getText());
const load = (page, value) => page.evaluate((v) => window.__editor.store.load(v), value);
const caret = (page) => page.evaluate(() => window.__editor.store.view().state.selection.main.head);
const toEnd = (page) =>
  page.evaluate(() => {
    const view = window.__editor.store.view();
    view.dispatch({ selection: { anchor: view.state.doc.length } });
    view.focus();
  });

test("typed text reaches the document, keeping its CRLF and byte-order mark", async (t) => {
  const { page, failures } = await openEditorPage(t, { bundle });
  await load(page, "\uFEFFFirst line.\r\n");
  await toEnd(page);
  await page.keyboard.type("Typed");
  await page.keyboard.press("Enter");
  await page.keyboard.type("Next");
  // The formatted view hides the empty last line, so typing continues the paragraph before it;
  // Enter opens a new paragraph after it.
  assert.equal(await text(page), "\uFEFFFirst line.Typed\r\n\r\nNext\r\n");
  assert.deepEqual(failures, []);
});

test("undo after a reload restores the text before it, then the typing, and the caret stays", async (t) => {
  const { page } = await openEditorPage(t, { bundle });
  await load(page, "Alpha.\n\nBeta.");
  await toEnd(page);
  await page.keyboard.type(" Gamma.");
  const typed = await caret(page);
  await page.evaluate(() => window.__editor.store.reload("Alpha changed.\n\nBeta. Gamma."));
  assert.equal(await text(page), "Alpha changed.\n\nBeta. Gamma.");
  assert.equal(await caret(page), typed + "changed ".length);
  await page.keyboard.press("Control+z");
  assert.equal(await text(page), "Alpha.\n\nBeta. Gamma.");
  await page.keyboard.press("Control+z");
  assert.equal(await text(page), "Alpha.\n\nBeta.");
});

test("a reload whose line ends changed starts a new history", async (t) => {
  const { page } = await openEditorPage(t, { bundle });
  await load(page, "One\ntwo");
  await toEnd(page);
  await page.keyboard.type("!");
  await page.evaluate(() => window.__editor.store.reload("One\r\ntwo!"));
  await page.keyboard.press("Control+z");
  assert.equal(await text(page), "One\r\ntwo!");
});

test("switching to the Markdown view and back keeps the paragraph at the top in place", async (t) => {
  // The two views draw at different sizes, so only a kept anchor keeps the place.
  const style = ".cm-markdown .cm-content { font-size: 22px; line-height: 1.6; } .cm-text .cm-content { font-size: 15px; }";
  const { page } = await openEditorPage(t, { bundle, style });
  const paragraphs = Array.from({ length: 300 }, (_, i) => `Paragraph ${i} ` + "words ".repeat(20 + (i % 7) * 9));
  await load(page, paragraphs.join("\n\n"));
  const topOf = (number) =>
    page.evaluate((n) => {
      const view = window.__editor.store.view();
      const top = view.documentTop - view.scrollDOM.getBoundingClientRect().top;
      return top + view.lineBlockAt(view.state.doc.line(n).from).top;
    }, number);
  await page.evaluate(() => {
    const view = window.__editor.store.view();
    view.scrollDOM.scrollTop = view.lineBlockAt(view.state.doc.line(241).from).top + 30;
  });
  // The view measures the lines it scrolled to and keeps its own place while their heights change,
  // which a busy page does frames later; the reader's place is read once it has held for a while.
  await page.evaluate(
    () =>
      new Promise((done) => {
        const view = window.__editor.store.view();
        const place = () => [view.scrollDOM.scrollTop, view.lineBlockAt(view.state.doc.line(243).from).top].join();
        let last = place();
        let steady = 0;
        const check = () => {
          view.requestMeasure();
          const now = place();
          steady = now === last ? steady + 1 : 0;
          last = now;
          if (steady >= 10) done();
          else requestAnimationFrame(check);
        };
        requestAnimationFrame(check);
      }),
  );
  // The reader's line: the first paragraph whose top is inside the window.
  const line = await page.evaluate(() => {
    const view = window.__editor.store.view();
    const scrollTop = view.scrollDOM.scrollTop;
    const base = view.documentTop - view.scrollDOM.getBoundingClientRect().top + scrollTop;
    for (let n = 1; n <= view.state.doc.lines; n++) {
      const at = view.state.doc.line(n);
      if (at.text.trim() !== "" && base + view.lineBlockAt(at.from).top >= scrollTop) return n;
    }
    return 1;
  });
  const before = await topOf(line);
  const settles = (view) =>
    page.waitForFunction(
      ([n, expected, view]) => {
        const editor = window.__editor.store.view();
        const top =
          editor.documentTop - editor.scrollDOM.getBoundingClientRect().top + editor.lineBlockAt(editor.state.doc.line(n).from).top;
        // The views draw at 22 px and 15 px, so the size tells which one is drawn.
        const size = getComputedStyle(editor.contentDOM).fontSize;
        return size === (view === "markdown" ? "22px" : "15px") && Math.abs(top - expected) <= 2;
      },
      [line, before, view],
      { timeout: 20000 },
    );
  await setView(page, "markdown");
  await settles("markdown").catch(async () => assert.fail(`line ${line} moved from ${before} to ${await topOf(line)}`));
  await setView(page, "text");
  await settles("text").catch(async () => assert.fail(`line ${line} moved from ${before} to ${await topOf(line)} on the way back`));
});

test("a scroll or a jump made while the switched view settles is kept, not pulled back to the reader's place", async (t) => {
  const { page } = await openEditorPage(t, { bundle });
  const paragraphs = Array.from({ length: 300 }, (_, i) => `Paragraph ${i} ` + "words ".repeat(20 + (i % 7) * 9));
  await load(page, paragraphs.join("\n\n"));
  const frames = (count) =>
    page.evaluate(
      (n) =>
        new Promise((done) =>
          (function next(left) {
            left ? requestAnimationFrame(() => next(left - 1)) : done();
          })(n),
        ),
      count,
    );
  // From the top: the page scrolls at once after the switch.
  await page.evaluate(() => {
    window.__editor.host.window().view = "markdown";
    queueMicrotask(() => (window.__editor.store.view().scrollDOM.scrollTop = 4000));
  });
  await frames(30);
  const scrolled = await page.evaluate(() => window.__editor.store.view().scrollDOM.scrollTop);
  // The view keeps the line it was scrolled to while it measures, so the figure itself may move.
  assert.ok(scrolled > 2000, `scrolled to ${scrolled}`);
  // From a line: a jump to a far paragraph while the view settles.
  const far = await page.evaluate(() => window.__editor.store.getText().indexOf("Paragraph 280 "));
  await page.evaluate((at) => {
    window.__editor.host.window().view = "text";
    setTimeout(() => window.__editor.store.view().dispatch({ selection: { anchor: at }, scrollIntoView: true }), 0);
  }, far);
  await frames(30);
  const shown = await page.evaluate((at) => {
    const view = window.__editor.store.view();
    const rect = view.coordsAtPos(at);
    const box = view.scrollDOM.getBoundingClientRect();
    return rect !== null && rect.top >= box.top && rect.top < box.bottom;
  }, far);
  assert.ok(shown, "the jumped-to paragraph is in the window");
});

test("Mod+U with underline off does nothing, and Mod+Minus toggles the Markdown view", async (t) => {
  const { page } = await openEditorPage(t, { bundle });
  await load(page, "Some text");
  await toEnd(page);
  await page.keyboard.press("Shift+Home");
  await page.keyboard.press("Control+u");
  assert.equal(await text(page), "Some text");
  await page.keyboard.press("Control+-");
  assert.equal(await page.evaluate(() => window.__editor.host.window().view), "markdown");
});

test("the content is checked for spelling, code lines are not", async (t) => {
  const { page } = await openEditorPage(t, { bundle });
  await load(page, "Words here.\n\n```\ncode line\n```\n\n    indented code");
  // The code lines are known once the parser has reached them, which a busy page does later.
  await page.waitForFunction(() =>
    [...document.querySelectorAll(".cm-line")].some(
      (line) => line.textContent.includes("indented code") && line.getAttribute("spellcheck") === "false",
    ),
  );
  const attributes = await page.evaluate(() => {
    const content = document.querySelector(".cm-content");
    const lines = Object.fromEntries(
      [...content.querySelectorAll(".cm-line")].map((line) => [line.textContent, line.getAttribute("spellcheck")]),
    );
    return { spellcheck: content.getAttribute("spellcheck"), autocorrect: content.getAttribute("autocorrect"), lines };
  });
  assert.equal(attributes.spellcheck, "true");
  assert.equal(attributes.autocorrect, "on");
  // Fences and blank lines may be drawn hidden in the formatted view; the text lines decide.
  assert.equal(attributes.lines["Words here."], null);
  assert.equal(attributes.lines["code line"], "false");
  assert.equal(attributes.lines["    indented code"] ?? attributes.lines["indented code"], "false");
});

test("the view measures text with its own probe and reads outer scrolling as wheel motion in the page view", async (t) => {
  const { page } = await openEditorPage(t, { bundle });
  const seen = await page.evaluate(async () => {
    const { store, host, internalsOf } = window.__editor;
    const view = store.view();
    const inner = internalsOf(view);
    const size = inner.docView.measureTextSize();
    const old = inner.inputState.lastWheelEvent;
    host.window().view = "page";
    await new Promise((done) => setTimeout(done, 50));
    const now = Date.now();
    return { size, isOld: old < now - 1000 || old === 0, pageWheel: inner.inputState.lastWheelEvent, now };
  });
  assert.ok(seen.size.lineHeight > 0 && seen.size.charWidth > 0 && seen.size.textHeight > 0);
  assert.ok(seen.isOld);
  assert.ok(Math.abs(seen.pageWheel - seen.now) < 100);
});

test("a hidden comment cut with the text around it comes back once when pasted", async (t) => {
  const { page } = await openEditorPage(t, { bundle });
  await load(page, "One.\n\n<!-- note -->\n\nTwo.\n\nThree.");
  await page.evaluate(() => {
    const view = window.__editor.store.view();
    view.dispatch({ selection: { anchor: 0, head: view.state.doc.toString().indexOf("Two.") + 4 } });
    view.focus();
  });
  await page.keyboard.press("Control+x");
  assert.equal(await text(page), "\n\nThree.");
  await page.keyboard.press("Control+v");
  const after = await text(page);
  assert.equal(after.match(/<!-- note -->/g)?.length, 1, after);
});

// Switches the view and waits until the editor draws it.
async function setView(page, view) {
  await page.evaluate((v) => (window.__editor.host.window().view = v), view);
  await page.waitForFunction((v) => document.querySelector(v === "markdown" ? ".cm-editor.cm-markdown" : ".cm-editor.cm-text"), view);
}
const place = (page, pos) =>
  page.evaluate((p) => {
    const view = window.__editor.store.view();
    view.dispatch({ selection: { anchor: p } });
    view.focus();
  }, pos);

test("Backspace takes one character in the Markdown view and the list marker in the formatted view", async (t) => {
  const { page } = await openEditorPage(t, { bundle });
  await load(page, "- a");
  await setView(page, "markdown");
  await place(page, 2);
  await page.keyboard.press("Backspace");
  assert.equal(await text(page), "-a");
  await load(page, "- a");
  await setView(page, "text");
  await place(page, 2);
  await page.keyboard.press("Backspace");
  assert.equal(await text(page), "a");
});

test("Tab indents in the Markdown view and keeps the focus in the editor", async (t) => {
  const { page } = await openEditorPage(t, { bundle });
  await load(page, "line");
  await setView(page, "markdown");
  await place(page, 2);
  await page.keyboard.press("Tab");
  assert.match(await text(page), /^\s+line$/);
  assert.ok(await page.evaluate(() => window.__editor.store.view().hasFocus));
});

test("in the Markdown view hidden comments take no room and the caret steps over them", async (t) => {
  const { page } = await openEditorPage(t, { bundle });
  await load(page, "<!-- lumisoria -->\n\nFirst\n\n<!-- note -->\n\nSecond");
  await setView(page, "markdown");
  const heights = await page.evaluate(() =>
    [...document.querySelectorAll(".cm-line")].map((line) => [line.classList.contains("cm-collapsed-line"), line.textContent]),
  );
  assert.deepEqual(heights.filter(([isCollapsed]) => isCollapsed).length, 4);
  assert.ok(heights.filter(([isCollapsed]) => isCollapsed).every(([, content]) => content === ""));
  const first = "<!-- lumisoria -->\n\n".length;
  const doc = "<!-- lumisoria -->\n\nFirst\n\n<!-- note -->\n\nSecond";
  // From the blank line after "First" the next line down is "Second": the comment and the blank line after it are gone.
  await place(page, doc.indexOf("\n\n<!-- note") + 1);
  await page.keyboard.press("ArrowDown");
  const at = await caret(page);
  assert.ok(at >= doc.indexOf("Second"), `the caret stopped at ${at}`);
  await place(page, first);
  await page.keyboard.press("ArrowUp");
  assert.equal(await caret(page), first);
});

test("the program's own page shows the editor in its centre and takes typed text", async (t) => {
  const { openBuiltPage } = await import("./harness.mjs");
  const { page, failures } = await openBuiltPage(t);
  await page.waitForSelector(".body .editor .cm-content");
  await page.click(".cm-content");
  await page.keyboard.press("Control+End");
  await page.keyboard.type(" Hello");
  assert.match(await page.textContent(".cm-content"), / Hello$/);
  assert.deepEqual(failures, []);
});
