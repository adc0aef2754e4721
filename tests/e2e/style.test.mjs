// The real program's look: a document's settings line reaches the drawing, hostile values from it
// stay inert, and the web view underlines a misspelt word in the user's language, never in code.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createServer } from "node:http";
import { clickInWindow, startOnFile, visibleWindows, waitFor } from "./harness.mjs";

const pt = (points) => (points * 4) / 3;

// The computed style of the first line with a class, once it is drawn.
const styleOf = (program, selector) =>
  program.run(
    `
    const line = [...document.querySelectorAll(arguments[0])].find((l) => l.getBoundingClientRect().height > 0);
    if (!line) return null;
    const s = getComputedStyle(line);
    return { size: parseFloat(s.fontSize), weight: s.fontWeight, family: s.fontFamily, color: s.color, top: parseFloat(s.borderTopWidth),
      background: s.backgroundColor, image: s.backgroundImage, text: line.innerText };
  `,
    selector,
  );

const settingsLine = [
  "<!-- lumisoria v1",
  'text:{ font:{ family:"DejaVu Serif" size:14 } color:#aa3300 }',
  "heading:{ 1:{ font:{ size:2.2 } color:blue } 2:{ font:{ size:1.8 } } }",
  "-->",
].join("\n");

test("a settings line's sizes, colours and body font reach the drawing, as a formatted page", async (t) => {
  const body = "# Title\n\nBody text with **bold**.\n\n## Second\n\n- item one\n- item two\n\n> quoted\n\n```\ncode here\n```\n\nLast.\n";
  const program = await startOnFile(t, "styled.md", settingsLine + "\n\n" + body);
  await waitFor("the last block drawn", async () => (await styleOf(program, ".cm-block--paragraph.cm-after--code"))?.text === "Last.");
  const [h1, h2, text, quote, code] = await Promise.all(
    [".cm-block--level-1", ".cm-block--level-2", ".cm-block--paragraph.cm-after--heading", ".cm-quote-line", ".cm-block--code"].map((s) =>
      styleOf(program, s),
    ),
  );
  const near = (actual, expected, what, within = 0.1) =>
    assert.ok(Math.abs(actual - expected) < within, `${what}: ${actual} px, not ${expected}`);
  near(text.size, pt(14), "body size");
  near(h1.size, pt(14 * 2.2), "heading 1 size");
  near(h2.size, pt(14 * 1.8), "heading 2 size");
  assert.match(text.family, /^"?DejaVu Serif"?,/);
  assert.equal(text.color, "rgb(170, 51, 0)");
  assert.equal(h1.color, "rgb(0, 64, 221)");
  assert.equal(h1.weight, "700");
  // Spacing is a factor of the body size: a paragraph after a heading stands 0.45 x 14 pt below it.
  // Border widths are drawn in whole pixels.
  near(text.top, pt(14 * 0.45), "space above a paragraph", 1);
  assert.notEqual(code.background, "rgba(0, 0, 0, 0)");
  assert.match(code.family, /monospace/);
  // The quote takes the body colour the document sets, and draws its bar.
  assert.equal(quote.color, text.color);
  assert.notEqual(quote.image, "none");
  // A formatted page, not Markdown: no marks show, bullets are drawn.
  const shown = await program.run("return document.querySelector('.cm-content').innerText");
  for (const mark of ["# ", "**", "- item", "> ", "```", "lumisoria v1"]) assert.ok(!shown.includes(mark), `${JSON.stringify(mark)} shows`);
  assert.equal(await program.run("return document.querySelectorAll('.cm-bullet').length"), 2);
});

test("a font family or colour made to break out of its declaration stays inert and loads nothing", async (t) => {
  const requests = [];
  const server = createServer((request, reply) => {
    requests.push(request.url);
    reply.end();
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  t.after(() => server.close());
  const outside = `http://127.0.0.1:${server.address().port}`;
  // A quote ends the family's string, then declarations and a rule follow.
  const family = `Evil"; background-image: url(${outside}/family); color: rgb(1, 2, 3);} .cm-line { background: url(${outside}/rule) } a{ x: "`;
  const color = `red; background-image: url(${outside}/color)`;
  const line = `<!-- lumisoria v1\ntext:{ font:{ family:${JSON.stringify(family)} } color:${JSON.stringify(color)} }\n-->`;
  const program = await startOnFile(t, "hostile.md", `${line}\n\nPlain text.\n\n# Heading\n`);
  await waitFor("the text drawn", async () => (await styleOf(program, ".cm-block--heading"))?.text === "Heading");
  // Whatever the page would load has been asked for once the fonts are settled and a frame is drawn.
  await program.run(
    "return document.fonts.ready.then(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true)))))",
  );
  const text = await styleOf(program, ".cm-block--paragraph");
  const root = await program.run("const s = getComputedStyle(document.querySelector('.cm-editor')); return [s.backgroundImage, s.color]");
  assert.deepEqual(
    root.map((value, i) => (i === 0 ? value : value === "rgb(1, 2, 3)")),
    ["none", false],
  );
  assert.equal(text.image, "none");
  assert.notEqual(text.color, "rgb(1, 2, 3)");
  assert.match(text.family, /Evil/);
  assert.deepEqual(requests, []);
});

const german = { LANGUAGE: "", LC_ALL: "", LC_MESSAGES: "", LANG: "de_DE.UTF-8" };
const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

// Red marker pixels of the window. WebKit draws a misspelt word's underline as soft red dots
// over white, most of them blended (#ff7f7f, #ffbfbf): a pure-red count would see a handful.
function redPixels(window) {
  const out = execFileSync("sh", ["-c", `import -window ${window} -depth 8 rgb:-`], { maxBuffer: 64 << 20 });
  let red = 0;
  for (let i = 0; i + 2 < out.length; i += 3) {
    const [r, g, b] = [out[i], out[i + 1], out[i + 2]];
    if (r > 200 && r - g > 50 && r - b > 50 && Math.abs(g - b) < 30) red++;
  }
  return red;
}

test("a misspelt German word is marked in a paragraph and not inside code", async (t) => {
  const program = await startOnFile(t, "brief.md", "Ein Satz hier.\n\n```\nlet a = 1;\n```\n\nEnde.\n", german);
  await waitFor("the code drawn", () =>
    program.run("return !!document.querySelector('.cm-block--code') && document.querySelector('.cm-content').innerText.includes('Ende.')"),
  );
  await waitFor("the window", () => visibleWindows("brief.md").length === 1);
  const [window] = visibleWindows("brief.md");
  xdotool("windowfocus", "--sync", window);
  await clickInWindow(program, window, 400, 300);
  // The caret goes to the end of a line's text; the typed word is checked when the blank after it is typed.
  const typeAtEndOf = async (selector, word) => {
    await program.run(
      `
      const line = [...document.querySelectorAll(arguments[0])].filter((l) => l.innerText.trim() !== '').at(-1);
      const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
      let last = null;
      for (let node = walker.nextNode(); node; node = walker.nextNode()) last = node;
      const view = document.querySelector('.cm-content').cmTile.root.view;
      view.focus();
      view.dispatch({ selection: { anchor: view.posAtDOM(last, last.length) } });
      window.__typeAt = view.state.selection.main.head;
    `,
      selector,
    );
    // The keys go in only once the editor holds the caret there, in its state and on the page.
    await waitFor("the caret placed", () =>
      program.run(`
        const view = document.querySelector('.cm-content').cmTile.root.view;
        const { focusNode, focusOffset } = getSelection();
        return view.hasFocus && view.state.selection.main.head === window.__typeAt && !!focusNode &&
          view.posAtDOM(focusNode, focusOffset) === window.__typeAt;
      `),
    );
    // xdotool types a letter outside the keymap by remapping a spare key, which the program can
    // read after the mapping is undone; such a word goes in as text input.
    if (/^[\x20-\x7e]*$/.test(word)) xdotool("type", "--delay", "30", ` ${word} `);
    else await program.run("document.execCommand('insertText', false, arguments[0])", ` ${word} `);
    await waitFor(
      `"${word}" typed`,
      async () => (await program.run("return document.querySelector('.cm-content').innerText")).includes(word),
      { timeout: 45000 },
    );
  };
  // The code comes first, so that the caret stands in a paragraph when red is counted: in code the
  // toolbar's code button is drawn red.
  await typeAtEndOf(".cm-block--code", "Fehlerwortt");
  // A German word that English lacks is not marked: the checker reads the locale's language.
  await typeAtEndOf(".cm-block--paragraph", "Wörterbuch");
  // The toolbar's code button lets go of its red once the caret has left the code: at the next idle
  // send, and drawn a few frames later, which a busy machine delays.
  let before = -1;
  await waitFor("no red drawn before the misspelt word is typed", () => (before = redPixels(window)) === 0, {
    timeout: 30000,
    every: 250,
  }).catch(() => {});
  await typeAtEndOf(".cm-block--paragraph", "Fehlerwortt");
  let after = 0;
  let polls = 0;
  // The checker answers on its own time, and WebKit may paint a new mark only where the last key
  // was drawn: on a loaded machine the line is painted again now and then (a colour it does not
  // show), which draws the whole mark, until it shows.
  await waitFor(
    "the paragraph's word marked",
    async () => {
      if ((after = redPixels(window)) > 20) return true;
      if (++polls % 8 === 0) {
        await program.run(
          `const line = [...document.querySelectorAll('.cm-block--paragraph')].find((l) => l.innerText.includes('Fehlerwortt'));
           line.style.color = line.style.color ? '' : 'rgb(0, 0, 1)';`,
        );
      }
      return false;
    },
    { timeout: 60000, every: 250 },
  ).catch(() => {});
  assert.equal(before, 0, "a word is marked before the misspelt one is typed in the paragraph");
  assert.ok(after > 20, `${after} red pixels under the misspelt word`);
});
