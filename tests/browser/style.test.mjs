// The style sheet in Chromium: the looks arrive as custom properties on the editor, the rules draw
// with them, and spacing follows the body size.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openStatePage as openPage } from "./state-page.mjs";
import { openUiPage } from "./ui-page.mjs";
import { drawnMarkers, expectedMarkers } from "../fixtures/lists.mjs";

const doc = "# Title\n\nBody text.\n\nMore text.\n\n- one\n- two\n  - [ ] nested task\n- three\n";

// Custom properties of the editor's root, and computed values of the first line of some classes.
const drawn = (page) =>
  page.evaluate(() => {
    const root = getComputedStyle(document.querySelector(".cm-editor"));
    const property = (name) => root.getPropertyValue(name).trim();
    const line = (selector) => {
      const s = getComputedStyle(document.querySelector(selector));
      return { size: parseFloat(s.fontSize), top: parseFloat(s.borderTopWidth), weight: s.fontWeight };
    };
    return {
      base: property("--base-size"),
      h1: property("--heading-1--font-size"),
      h1Bold: property("--heading-1--bold"),
      shape: property("--list-bullet--marker-shape-1"),
      room: property("--list-bullet--marker-room"),
      text: line(".cm-block--paragraph.cm-after--paragraph"),
      heading: line(".cm-block--level-1"),
    };
  });

const settled = (page) =>
  page.waitForFunction(() => document.querySelector(".cm-block--paragraph.cm-after--paragraph") && document.querySelector(".cm-bullet"));

test("the factory looks and a settings line reach the editor as the properties the looks give", async (t) => {
  const { page, failures } = await openPage(t, doc);
  await page.evaluate(() => window.__fmt.useLooks(null));
  await settled(page);
  const factory = await drawn(page);
  assert.deepEqual([factory.base, factory.h1, factory.h1Bold, factory.room], ["11pt", "1.6", "700", "0.9"]);
  assert.match(factory.shape, /^url\("data:image\/svg\+xml,/);
  const px = (points) => (points * 4) / 3;
  assert.ok(Math.abs(factory.heading.size - px(11 * 1.6)) < 0.05, `heading at ${factory.heading.size} px`);
  assert.equal(factory.heading.weight, "700");

  await page.evaluate(() =>
    window.__fmt.useLooks("<!-- lumisoria v1\ntext:{ font:{ size:16 } }\nheading:{ 1:{ font:{ size:2.5 } } }\n-->"),
  );
  await page.waitForFunction(
    () => getComputedStyle(document.querySelector(".cm-editor")).getPropertyValue("--base-size").trim() === "16pt",
  );
  const own = await drawn(page);
  assert.equal(own.h1, "2.5");
  assert.ok(Math.abs(own.heading.size - px(16 * 2.5)) < 0.05, `heading at ${own.heading.size} px`);
  // Spacing is a factor of the body size: the gap above a paragraph grows with it.
  assert.ok(Math.abs(own.text.top / factory.text.top - 16 / 11) < 0.15, `gaps ${factory.text.top} and ${own.text.top} px`);
  assert.deepEqual(failures, []);
});

test("list lines hang by the bullet room and box size the list styles give", async (t) => {
  const { page } = await openPage(t, doc);
  await page.evaluate(() =>
    window.__fmt.useLooks("<!-- lumisoria v1\nlist:{ bullet:{ marker:{ size:3 } } task:{ marker:{ size:2 } } }\n-->"),
  );
  await settled(page);
  await page.waitForFunction(
    () => getComputedStyle(document.querySelector(".cm-editor")).getPropertyValue("--list-task--marker-size").trim() === "2",
  );
  const result = await page.evaluate(`(${drawnMarkers})()`);
  assert.deepEqual(result.faults, []);
  assert.deepEqual(result.lines, expectedMarkers(doc));
});

test("a paragraph with its own settings draws in its own look, the others in the document's", async (t) => {
  const { page } = await openPage(t, "<!-- font:{ size:20 } color:#112233 -->\nOwn paragraph.\n\nPlain paragraph.\n");
  await page.evaluate(() => window.__fmt.useLooks(null));
  await page.waitForFunction(
    () => document.querySelector(".cm-own-text") && document.querySelector(".cm-block--paragraph.cm-after--paragraph"),
  );
  const [own, plain] = await page.evaluate(() =>
    [".cm-own-text", ".cm-block--paragraph.cm-after--paragraph"].map((selector) => {
      const s = getComputedStyle(document.querySelector(selector));
      return [parseFloat(s.fontSize), s.color];
    }),
  );
  assert.ok(Math.abs(own[0] - (20 * 4) / 3) < 0.05, `own paragraph at ${own[0]} px`);
  assert.equal(own[1], "rgb(17, 34, 51)");
  assert.ok(Math.abs(plain[0] - (11 * 4) / 3) < 0.05, `plain paragraph at ${plain[0]} px`);
  assert.notEqual(plain[1], own[1]);
});

test("a bold word in a heading takes the heading's bold weight, in a paragraph the body's", async (t) => {
  const { page } = await openPage(t, "# Title with **bold** word\n\nBody with **bold** word.\n");
  await page.evaluate(() => window.__fmt.useLooks("<!-- lumisoria v1\nheading:{ 1:{ font:{ weight:500 } } }\n-->"));
  await page.waitForFunction(
    () => document.querySelector(".cm-block--level-1 .cm-strong") && document.querySelector(".cm-block--paragraph .cm-strong"),
  );
  const weights = await page.evaluate(() =>
    [".cm-block--level-1", ".cm-block--level-1 .cm-strong", ".cm-block--paragraph .cm-strong"].map(
      (s) => getComputedStyle(document.querySelector(s)).fontWeight,
    ),
  );
  assert.deepEqual(weights, ["500", "800", "700"]);
});

for (const view of ["text", "page"]) {
  test(`block pictures stand where their alignment puts them, centred without one (${view} view)`, async (t) => {
    const text = "<!-- align:right -->\n![](right.png)\n\n<!-- align:left -->\n![](left.png)\n\n![](middle.png)\n";
    const { page } = await openUiPage(t, { width: 1200, height: 800 });
    await page.evaluate(
      ([value, isPage]) => {
        window.__ui.editor.load(value);
        if (isPage) window.__ui.window.toggleLayout("page");
      },
      [text, view === "page"],
    );
    await page.waitForFunction(() => document.querySelectorAll(".cm-image-block .cm-image").length === 3);
    const places = await page.evaluate(() =>
      [...document.querySelectorAll(".cm-image-block")].map((line) => {
        const s = getComputedStyle(line);
        const box = line.getBoundingClientRect();
        const inner = { left: box.left + parseFloat(s.paddingLeft), right: box.right - parseFloat(s.paddingRight) };
        const picture = line.querySelector(".cm-image").getBoundingClientRect();
        return { left: picture.left - inner.left, right: inner.right - picture.right };
      }),
    );
    const [right, left, middle] = places;
    assert.ok(right.right < 2 && right.left > 50, `right: ${JSON.stringify(right)}`);
    assert.ok(left.left < 2 && left.right > 50, `left: ${JSON.stringify(left)}`);
    assert.ok(Math.abs(middle.left - middle.right) < 2, `middle: ${JSON.stringify(middle)}`);
  });

  test(`colour spans draw their highlight and text colours (${view} view)`, async (t) => {
    const text =
      "Some [marked words]{background:{ color:yellow }} and [red words]{color:red} and [both]{color:blue background:{ color:green }}.\n";
    const { page } = await openPage(t, text, { view });
    await page.evaluate(() => window.__fmt.useLooks(null));
    await page.waitForFunction(() => document.querySelectorAll(".cm-span").length === 3);
    const drawnSpans = await page.evaluate(() =>
      [...document.querySelectorAll(".cm-span")].map((span) => {
        const s = getComputedStyle(span);
        return [span.textContent, s.backgroundColor, s.color];
      }),
    );
    assert.deepEqual(drawnSpans, [
      ["marked words", "rgb(255, 214, 10)", "rgb(29, 29, 31)"],
      ["red words", "rgba(0, 0, 0, 0)", "rgb(215, 0, 21)"],
      ["both", "rgb(40, 167, 69)", "rgb(0, 64, 221)"],
    ]);
  });
}
