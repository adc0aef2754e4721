// Inline formatting with real keys in Chromium: pending marks, spaces at a run's edge, Enter inside
// a run, and randomised runs of toggles, typing and deletions whose Markdown cmark-gfm must read
// as exactly the visible text and strong or emphasis structure the actions asked for.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { openStatePage, placeCaret, seeded, selectRange } from "./state-page.mjs";

const docText = (page) => page.evaluate(() => window.__fmt.text());
const select = selectRange;
const xml = (text) => execFileSync("cmark-gfm", ["-t", "xml"], { input: text, encoding: "utf8" });

const decode = (text) =>
  text
    .replace(/&lt;/g, "<")
    .replace(/&gt;/g, ">")
    .replace(/&quot;/g, '"')
    .replace(/&amp;/g, "&");

/// The visible characters of a Markdown text as cmark-gfm reads it, each with its strong and
/// emphasis flags; paragraphs joined by a blank line. Empty strong or emphasis elements fail.
function readBack(markdown) {
  const out = [];
  const stack = [];
  let paragraphs = 0;
  for (const [, tag, body] of xml(markdown).matchAll(/<(\/?\w+)[^>]*?(?:\/>|>(?:([^<]*)<\/\w+>)?)/g)) {
    if (tag === "paragraph" && paragraphs++ > 0)
      out.push({ char: "\n", strong: false, emph: false }, { char: "\n", strong: false, emph: false });
    if (tag === "strong" || tag === "emph") stack.push({ tag, start: out.length });
    if (tag === "/strong" || tag === "/emph")
      assert.ok(stack.pop().start < out.length, `an empty ${tag.slice(1)} in ${JSON.stringify(markdown)}`);
    if (tag === "softbreak") out.push({ char: "\n", strong: false, emph: false });
    if (tag === "text" || tag === "code") {
      for (const char of decode(body ?? "")) {
        out.push({ char, strong: stack.some((e) => e.tag === "strong"), emph: stack.some((e) => e.tag === "emph") });
      }
    }
  }
  return out;
}

test("a caret between two spaces: Ctrl+B changes no text, and the next letter typed is bold", async (t) => {
  const { page } = await openStatePage(t, "one  two");
  await placeCaret(page, 4);
  await page.keyboard.press("Control+b");
  assert.equal(await docText(page), "one  two");
  await page.keyboard.type("x");
  assert.equal(await docText(page), "one **x** two");
  // Moved away first, the pending bold is gone.
  await placeCaret(page, 3);
  await page.keyboard.press("Control+b");
  await page.keyboard.press("ArrowLeft");
  await page.keyboard.press("ArrowRight");
  await page.keyboard.type("y");
  assert.equal(await docText(page), "oney **x** two");
});

test("a space typed at a bold word's end stays in the run only when a letter follows", async (t) => {
  const { page } = await openStatePage(t, "**bold**\n\nnext");
  await placeCaret(page, 6);
  await page.keyboard.type(" ");
  assert.equal(await docText(page), "**bold** \n\nnext");
  await page.keyboard.type("x");
  assert.equal(await docText(page), "**bold x**\n\nnext");
});

test("Enter in the middle of bold text gives two paragraphs, each with well-formed bold", async (t) => {
  const { page } = await openStatePage(t, "**one two**");
  await placeCaret(page, 6);
  await page.keyboard.press("Enter");
  const text = await docText(page);
  const chars = readBack(text);
  assert.equal(chars.map((c) => c.char).join(""), "one\n\ntwo", text);
  assert.ok(
    chars.filter((c) => c.char.trim()).every((c) => c.strong),
    text,
  );
});

test("deleting the whole text of a bold word removes its marks, and typing at once types bold", async (t) => {
  const { page } = await openStatePage(t, "a bold b");
  await select(page, 2, 6);
  await page.keyboard.press("Control+b");
  assert.equal(await docText(page), "a **bold** b");
  await select(page, 4, 8);
  await page.keyboard.press("Backspace");
  assert.equal(await docText(page), "a  b");
  await page.keyboard.type("new");
  assert.equal(await docText(page), "a **new** b");
});

const random = seeded;

// The editor position of a visible character (every star in these documents is a mark).
function docPosition(text, visible, side) {
  let seen = 0;
  for (let pos = 0; pos <= text.length; pos++) {
    if (seen === visible && (side < 0 || text[pos] !== "*")) return pos;
    if (pos < text.length && text[pos] !== "*") seen++;
  }
  return text.length;
}

const words = ["alpha", "beta", "gamma", "delta", "omega", "sigma"];

for (const [format, key, flag] of [
  ["bold", "Control+b", "strong"],
  ["italic", "Control+i", "emph"],
]) {
  test(`randomised ${format} toggles, typing and deletions leave exactly the marks asked for`, async (t) => {
    const seedText = Array.from({ length: 3 }, (_, p) =>
      Array.from({ length: 6 }, (_, w) => words[(p * 6 + w) % words.length]).join(" "),
    ).join("\n\n");
    const { page } = await openStatePage(t, seedText);
    for (const seed of [1, 2, 3, 4, 5]) {
      const pick = random(seed * 7919);
      await page.evaluate((text) => window.__fmt.load(text), seedText);
      await page.waitForFunction(() => window.__fmt.parsed());
      // The model: visible characters with the flag each should carry.
      let model = [...seedText].map((char) => ({ char, on: false }));
      const log = [];
      for (let step = 0; step < 14; step++) {
        const text = await docText(page);
        const spans = [];
        for (const match of model
          .map((c) => c.char)
          .join("")
          .matchAll(/[a-z]+/g))
          spans.push([match.index, match.index + match[0].length]);
        if (spans.length === 0) break;
        const action = pick(3);
        const [a] = spans[pick(spans.length)];
        const [, b] = spans[Math.min(spans.length - 1, spans.findIndex(([s]) => s === a) + pick(3))];
        const para = model.slice(a, b).some((c) => c.char === "\n");
        if (action === 0) {
          log.push(`toggle ${a}-${b}`);
          await select(page, docPosition(text, a, 1), docPosition(text, b, -1));
          await page.keyboard.press(key);
          // Per paragraph piece: off when every letter has it, else on everywhere in the pieces.
          const letters = model.slice(a, b).filter((c) => c.char.trim());
          const isOn = letters.every((c) => c.on);
          for (let i = a; i < b; i++) if (model[i].char !== "\n") model[i] = { ...model[i], on: !isOn };
        } else if (action === 1 && !para) {
          log.push(`delete ${a}-${b}`);
          await select(page, docPosition(text, a, 1), docPosition(text, b, -1));
          await page.keyboard.press("Backspace");
          model.splice(a, b - a);
        } else {
          // Typing strictly inside a word, between two letters of the same format.
          const [s, e] = spans[pick(spans.length)];
          const at = s + 1 + pick(Math.max(1, e - s - 1));
          if (at >= e || model[at - 1].on !== model[at].on) continue;
          log.push(`type ${at}`);
          await placeCaret(page, docPosition(text, at, -1));
          await page.keyboard.type("zq");
          model.splice(at, 0, { char: "z", on: model[at].on }, { char: "q", on: model[at].on });
        }
        const now = await docText(page);
        const read = readBack(now);
        const where = `seed ${seed}, ${log.join(", ")}: ${JSON.stringify(now)}`;
        assert.ok(!read.some((c) => c.char === "*"), `a stray star, ${where}`);
        // Spaces around edited words may close up; the letters and their formats must be exact.
        const letters = (chars) =>
          chars
            .filter((c) => c.char.trim())
            .map((c) => c.char)
            .join("");
        assert.equal(letters(read), letters(model), where);
        const flags = (chars, get) =>
          chars
            .filter((c) => c.char.trim())
            .map((c) => (get(c) ? "1" : "0"))
            .join("");
        assert.equal(
          flags(read, (c) => c[flag]),
          flags(model, (c) => c.on),
          where,
        );
        // Keep the model in step with the text the editor shows (spaces included).
        const shown = now.replace(/\*/g, "");
        if (shown !== model.map((c) => c.char).join("")) {
          const flagsOfLetters = model.filter((m) => m.char.trim()).map((m) => m.on);
          let k = 0;
          model = [...shown].map((char) => ({ char, on: char.trim() ? flagsOfLetters[k++] : false }));
        }
      }
    }
  });
}
