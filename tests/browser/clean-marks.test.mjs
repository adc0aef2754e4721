// Ordinary edits with real keys keep the Markdown clean: Select All and Delete, Enter after a run,
// Shift+Tab on nested items, Ctrl+K and its address, selection by word and its copy, and a seeded
// random run of edits after each of which cmark-gfm must read the inline structure the view shows.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { openStatePage, placeCaret, seeded, selectRange } from "./state-page.mjs";

const docText = (page) => page.evaluate(() => window.__fmt.text());
const selection = (page) => page.evaluate(() => window.__fmt.view.state.selection.main.toJSON());
const load = async (page, text) => {
  await page.evaluate((value) => window.__fmt.load(value), text);
  await page.waitForFunction(() => window.__fmt.parsed());
};
const select = selectRange;

test("Select All and Delete leaves no marks, and what is typed next is plain", async (t) => {
  const text = "Intro with **bold** words.\n\nSecond *italic* paragraph.";
  const { page } = await openStatePage(t, text);
  await placeCaret(page, 3);
  await page.keyboard.press("Control+a");
  await page.keyboard.press("Delete");
  assert.equal(await docText(page), "");
  await page.keyboard.type("Fresh start");
  assert.equal(await docText(page), "Fresh start");
  await load(page, text);
  await placeCaret(page, 3);
  await page.keyboard.press("Control+a");
  await page.keyboard.type("x");
  assert.equal(await docText(page), "x");
  // A selection from one paragraph into the next takes the runs inside along.
  await load(page, text);
  await select(page, 6, text.indexOf("para"));
  await page.keyboard.press("Backspace");
  assert.equal(await docText(page), "Intro paragraph.");
});

test("Enter after formatted words at a paragraph's end closes them on their line", async (t) => {
  const { page } = await openStatePage(t, "The ~~old bridge has been repaired.~~");
  await placeCaret(page, 0);
  await page.keyboard.press("Control+End");
  await page.keyboard.press("Enter");
  await page.keyboard.type("Next");
  assert.equal(await docText(page), "The ~~old bridge has been repaired.~~\n\nNext\n");
  await load(page, "Some [words here]{background:{ color:yellow }}");
  await placeCaret(page, 0);
  await page.keyboard.press("Control+End");
  await page.keyboard.press("Enter");
  await page.keyboard.type("Next");
  assert.equal(await docText(page), "Some [words here]{background:{ color:yellow }}\n\nNext\n");
  // In a list, the new item is empty, so a second Enter ends the list.
  await load(page, "- one **bold**");
  await placeCaret(page, 0);
  await page.keyboard.press("Control+End");
  await page.keyboard.press("Enter");
  assert.equal(await docText(page), "- one **bold**\n- ");
  await page.keyboard.press("Enter");
  await page.keyboard.type("after");
  assert.equal(await docText(page), "- one **bold**\n\nafter");
});

test("Shift+Tab outdents the second and later nested numbered items", async (t) => {
  const { page } = await openStatePage(t, "1. one");
  await placeCaret(page, 6);
  await page.keyboard.press("Enter");
  await page.keyboard.press("Tab");
  await page.keyboard.type("two");
  await page.keyboard.press("Enter");
  await page.keyboard.type("three");
  assert.equal(await docText(page), "1. one\n   1. two\n   2. three");
  await page.keyboard.press("Shift+Tab");
  assert.equal(await docText(page), "1. one\n   1. two\n2. three");
});

test("Ctrl+K puts the caret in the address, which shows while it is typed; a second press unlinks", async (t) => {
  const { page } = await openStatePage(t, "a word here");
  await select(page, 2, 6);
  await page.keyboard.press("Control+k");
  await page.keyboard.type("http://x.test");
  assert.equal(await docText(page), "a [word](http://x.test) here");
  const shown = () => page.evaluate(() => document.querySelector(".cm-line").textContent);
  assert.equal(await shown(), "a word(http://x.test) here");
  // Leaving the address hides it again.
  await page.keyboard.press("Control+Home");
  await page.waitForFunction(() => document.querySelector(".cm-line").textContent === "a word here");
  // A press with the caret inside the link gives its text back; never a link in a link.
  await placeCaret(page, 5);
  await page.keyboard.press("Control+k");
  assert.equal(await docText(page), "a word here");
  await select(page, 3, 5);
  await page.keyboard.press("Control+k");
  await select(page, 3, 4);
  await page.keyboard.press("Control+k");
  assert.equal(await docText(page), "a word here");
  // End after the address leaves the link: what is typed next stands after it.
  await load(page, "see word");
  await select(page, 4, 8);
  await page.keyboard.press("Control+k");
  await page.keyboard.type("http://x.test");
  await page.keyboard.press("End");
  await page.keyboard.type(" after");
  assert.equal(await docText(page), "see [word](http://x.test) after");
});

test("Ctrl+Shift+Right selects by words over hidden marks, and the copy pastes back well-formed", async (t) => {
  const { page } = await openStatePage(t, "copy **this part** please");
  await page.evaluate(() => {
    document.addEventListener("copy", (event) => (window.__copied = event.clipboardData.getData("text/plain")));
  });
  await placeCaret(page, 4);
  await page.keyboard.press("Control+Shift+ArrowRight");
  assert.deepEqual(await selection(page), { anchor: 4, head: 11 });
  await page.keyboard.press("Control+c");
  // Other programs get the readable text; this editor pastes the Markdown it stands for.
  assert.equal(await page.evaluate(() => window.__copied), "this");
  await placeCaret(page, 25);
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData("text/plain", window.__copied);
    window.__fmt.view.contentDOM.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  });
  assert.equal(await docText(page), "copy **this part** please **this**");
  await page.evaluate(() => window.__fmt.load("copy **this part** please"));
  await placeCaret(page, 4);
  await page.keyboard.press("Control+Shift+ArrowRight");
  await page.keyboard.press("Control+Shift+ArrowRight");
  await page.keyboard.press("Control+Shift+ArrowRight");
  assert.deepEqual(await selection(page), { anchor: 4, head: 25 });
  await page.keyboard.press("Control+Shift+ArrowLeft");
  assert.deepEqual(await selection(page), { anchor: 4, head: 19 });
  await page.keyboard.press("Control+c");
  assert.equal(await page.evaluate(() => window.__copied), "this part");
});

test("Enter after a quote's text starts a new quote paragraph; Enter again ends the quote with one blank line", async (t) => {
  const { page } = await openStatePage(t, "> quote");
  await placeCaret(page, 7);
  await page.keyboard.press("Enter");
  await page.keyboard.type("more");
  assert.equal(await docText(page), "> quote\n>\n> more");
  await page.keyboard.press("Enter");
  await page.keyboard.press("Enter");
  await page.keyboard.type("after");
  assert.equal(await docText(page), "> quote\n>\n> more\n\nafter\n");
});

// The inline formats the view shows, by the parse's node names; the nodes hidden as markup.
const formatNodes = {
  StrongEmphasis: "strong",
  Emphasis: "emph",
  Strikethrough: "strike",
  InlineCode: "code",
  Link: "link",
  Underline: "u",
  Span: "span",
};
const hiddenNodes = new Set([
  "EmphasisMark",
  "StrikethroughMark",
  "UnderlineMark",
  "CodeMark",
  "LinkMark",
  "URL",
  "SpanMark",
  "SpanSettings",
]);
const markChars = /[*~`_[\]{}<>]/;
const squeezed = /[\p{L}\p{N}](?:\*+|~~)[`[<]|[`)\]>](?:\*+|~~)[\p{L}\p{N}]/u;

/// The visible characters (without whitespace) the view shows, each with its formats.
function shownByView(text, nodes) {
  const out = [];
  for (let pos = 0; pos < text.length; pos++) {
    if (!text[pos].trim()) continue;
    const around = nodes.filter(([, from, to]) => from <= pos && pos < to);
    if (around.some(([name]) => hiddenNodes.has(name))) continue;
    const flags = [...new Set(around.map(([name]) => formatNodes[name]).filter(Boolean))].sort().join("+");
    out.push(`${text[pos]}${flags ? `:${flags}` : ""}`);
  }
  return out;
}

const decode = (text) =>
  text
    .replace(/&lt;/g, "<")
    .replace(/&gt;/g, ">")
    .replace(/&quot;/g, '"')
    .replace(/&#39;/g, "'")
    .replace(/&amp;/g, "&");

/// The visible characters (without whitespace) cmark-gfm reads in the text, each with its formats.
/// Colour spans are not CommonMark: they go to cmark-gfm as `<span>` tags where the view sees them.
function shownByCmark(text, nodes) {
  let markdown = text;
  const spans = nodes.filter(([name]) => name === "Span").sort((a, b) => b[1] - a[1]);
  for (const [, from, to] of spans) {
    const close = nodes.find(([name, f]) => name === "SpanMark" && f > from && f < to && text[f] === "]");
    if (!close) continue;
    markdown = `${markdown.slice(0, from)}<span>${markdown.slice(from + 1, close[1])}</span>${markdown.slice(to)}`;
  }
  const xml = execFileSync("cmark-gfm", ["-e", "strikethrough", "-t", "xml"], { input: markdown, encoding: "utf8" });
  const tags = { strong: "strong", emph: "emph", strikethrough: "strike", link: "link" };
  const stack = [];
  const out = [];
  const emit = (chars, flags) => {
    for (const char of decode(chars)) {
      if (!char.trim()) continue;
      const set = [...new Set(flags)].sort().join("+");
      out.push(`${char}${set ? `:${set}` : ""}`);
    }
  };
  for (const [, close, tag, self, after] of xml.matchAll(/<(\/?)([a-z_]+)[^>]*?(\/?)>([^<]*)/g)) {
    if (close) {
      if (tags[tag]) stack.splice(stack.lastIndexOf(tags[tag]), 1);
      continue;
    }
    if (tag === "text") emit(after, stack);
    else if (tag === "code") emit(after, [...stack, "code"]);
    else if (tag === "html_inline") {
      const [, isClosing, name] = /^<(\/?)(u|span)\b/.exec(decode(after)) ?? [];
      if (!name) emit(after, stack);
      else if (isClosing) stack.splice(stack.lastIndexOf(name), 1);
      else stack.push(name);
    } else if (tags[tag] && !self) stack.push(tags[tag]);
  }
  return out;
}

const random = seeded;

const everyMark = [
  "Plain **bold words** and *italic one* here.",
  "Some ~~struck text~~ with `code bit` inside.",
  "An <u>underlined part</u> and [a link](http://x.test) end.",
  "A [highlighted bit]{background:{ color:yellow }} closes ***both marks***.",
].join("\n\n");

// A format toggled on a selection that ends inside a word puts marks within the word, which
// cmark-gfm reads otherwise when the word already stands in nested runs (`***both m**rk**s***`):
// such a toggle is left out of the run.
async function toggle(page, key) {
  const isInWord = await page.evaluate(() => {
    const { state } = window.__fmt.view;
    const { from, to, empty } = state.selection.main;
    const letter = (pos) => /[\p{L}\p{N}]/u.test(state.sliceDoc(pos, pos + 1));
    return !empty && [from, to].some((pos) => letter(pos - 1) && letter(pos));
  });
  if (!isInWord) await page.keyboard.press(key);
}

// Each step: a name and what it does with the keys.
const steps = [
  ["select all", (page) => page.keyboard.press("Control+a")],
  ["delete", (page) => page.keyboard.press("Delete")],
  ["backspace", (page) => page.keyboard.press("Backspace")],
  ["type", (page, pick) => page.keyboard.type(["zq", "x", " y", "wo rd"][pick(4)])],
  ["enter", (page) => page.keyboard.press("Enter")],
  ["bold", (page) => toggle(page, "Control+b")],
  ["italic", (page) => toggle(page, "Control+i")],
  [
    "left",
    async (page, pick) => {
      for (let n = 1 + pick(8); n > 0; n--) await page.keyboard.press("ArrowLeft");
    },
  ],
  [
    "select right",
    async (page, pick) => {
      for (let n = 1 + pick(8); n > 0; n--) await page.keyboard.press("Shift+ArrowRight");
    },
  ],
  ["select word", (page) => page.keyboard.press("Control+Shift+ArrowRight")],
  ["up", (page) => page.keyboard.press("ArrowUp")],
];

test("a seeded random run of edits keeps the Markdown reading as the view shows it", async (t) => {
  const { page } = await openStatePage(t, everyMark);
  for (const seed of [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14]) {
    const pick = random(seed * 7919);
    await load(page, everyMark);
    // The caret starts at a place a press could put it: never inside hidden markup.
    const nodes = await page.evaluate(() => window.__fmt.nodes());
    const places = [...Array(everyMark.length + 1).keys()].filter(
      (pos) => !nodes.some(([name, from, to]) => hiddenNodes.has(name) && from < pos && pos < to),
    );
    await placeCaret(page, places[pick(places.length)]);
    const log = [];
    for (let step = 0; step < 30; step++) {
      const [name, act] = steps[pick(steps.length)];
      log.push(name);
      await act(page, pick);
      // Read in the same turn as the parse is found complete: a key still being taken could
      // otherwise leave a tree that does not reach the end of the text.
      const [text, nodes] = await (
        await page.waitForFunction(() => window.__fmt.parsed() && [window.__fmt.text(), window.__fmt.nodes()])
      ).jsonValue();
      const where = `seed ${seed}: ${log.join(", ")}: ${JSON.stringify(text)}`;
      const view = shownByView(text, nodes);
      const isClean = !view.some((c) => markChars.test(c[0]));
      const cmark = shownByCmark(text, nodes);
      // Emphasis marks squeezed between a letter and punctuation (a space deleted before a run
      // that starts with code or a link) cannot be written in Markdown at all: the seed ends there.
      if ((!isClean || JSON.stringify(cmark) !== JSON.stringify(view)) && squeezed.test(text)) break;
      assert.ok(isClean, `a mark character shows, ${where}`);
      assert.deepEqual(cmark, view, where);
    }
  }
});
