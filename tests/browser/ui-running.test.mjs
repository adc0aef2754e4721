import { test, after } from "node:test";
import assert from "node:assert/strict";
import { fileURLToPath } from "node:url";
import { launchBrowser } from "./harness.mjs";
import { bundleEntry } from "./editor-page.mjs";

const root = fileURLToPath(new URL("../../", import.meta.url));

// The running editor alone over a layer, with an outside field to click into; what it reports is
// collected in order.
const entryCode = `
import { mount, unmount } from "svelte";
import RunningEditor from "${root}web/ui/running/RunningEditor.svelte";
const events = [];
let shown = null;
window.__running = {
  events,
  open(edit) {
    const layer = document.getElementById("layer");
    shown = mount(RunningEditor, {
      target: document.getElementById("host"),
      props: {
        edit,
        layer,
        oncommit: (cells, isEnter) => events.push(["commit", cells, isEnter]),
        oncancel: () => events.push(["cancel"]),
        onmenu: (menu) => events.push(["menu", menu]),
      },
    });
  },
  insert: (name, column) => shown.insert(name, column),
  close: () => unmount(shown),
};
`;

let made;
let browser;
after(() => browser?.close());

async function openRunning(t, cells = ["Left", "Mid", "Right"], column = 1) {
  made ??= bundleEntry(entryCode, "running");
  browser ??= await launchBrowser();
  const { css, script } = await made;
  const page = await browser.newPage({ viewport: { width: 900, height: 400 } });
  t.after(() => page.close());
  const failures = [];
  page.on("pageerror", (error) => failures.push(error.message));
  t.after(() => assert.deepEqual(failures, []));
  const html = `<!doctype html><html><head><meta charset="utf-8"><style>${css}</style></head>
    <body><div id="layer" style="position: relative; height: 200px"></div><div id="host"></div>
    <input id="outside" style="position: absolute; top: 300px; left: 20px"><script type="module" src="/running.js"></script></body></html>`;
  await page.route("http://running.test/**", (route) => {
    const isScript = new URL(route.request().url()).pathname === "/running.js";
    route.fulfill({ body: isScript ? script : html, contentType: isScript ? "text/javascript" : "text/html" });
  });
  await page.goto("http://running.test/");
  await page.waitForFunction(() => window.__running !== undefined);
  const font = { family: "serif", size: 14, weight: "400", letterSpacing: "normal", lineHeight: "21px", gap: 14 };
  const edit = { id: 1, place: "header", isFirst: false, cells, align: ["left", "center", "right"], columns: "1fr 1fr 1fr" };
  await page.evaluate((record) => window.__running.open(record), { ...edit, column, left: 40, top: 30, width: 600, height: 25, font });
  await page.waitForSelector("#layer > .running-editor.header input");
  return page;
}

const events = (page) => page.evaluate(() => window.__running.events);
const focused = (page) =>
  page.evaluate(() => {
    const field = document.activeElement;
    const fields = [...document.querySelectorAll(".running-editor input")];
    return { column: fields.indexOf(field), caret: field?.selectionStart ?? null };
  });

test("the running editor lies in its layer in the row's font, focused at the end of the edited column", async (t) => {
  const page = await openRunning(t);
  const look = await page.$eval(".running-editor", (row) => {
    const style = getComputedStyle(row);
    const fields = [...row.querySelectorAll("input")].map((field) => [getComputedStyle(field).textAlign, field.spellcheck]);
    return { left: style.left, top: style.top, width: style.width, font: style.fontFamily, size: style.fontSize, fields };
  });
  assert.deepEqual(look, {
    left: "40px",
    top: "30px",
    width: "600px",
    font: "serif",
    size: "14px",
    fields: [
      ["left", false],
      ["center", false],
      ["right", false],
    ],
  });
  assert.deepEqual(await focused(page), { column: 1, caret: 3 });
});

test("clicking elsewhere commits the typed cells once; Enter commits with Enter", async (t) => {
  const page = await openRunning(t);
  await page.keyboard.type("dle");
  await page.click("#outside");
  await page.click(".running-editor input >> nth=0");
  await page.click("#outside");
  assert.deepEqual(await events(page), [["commit", ["Left", "Middle", "Right"], false]]);

  const again = await openRunning(t, ["", "", ""], 2);
  await again.keyboard.type("p. 1");
  await again.keyboard.press("Enter");
  await again.click("#outside");
  assert.deepEqual(await events(again), [["commit", ["", "", "p. 1"], true]]);
});

test("Escape cancels and a click afterwards commits nothing", async (t) => {
  const page = await openRunning(t);
  await page.keyboard.type("x");
  await page.keyboard.press("Escape");
  await page.click("#outside");
  assert.deepEqual(await events(page), [["cancel"]]);
});

test("a placeholder goes in at the caret with the caret after it; a field's context menu reports its column", async (t) => {
  const page = await openRunning(t, ["Page  of 9", "", ""], 0);
  await page.keyboard.press("Home");
  for (let i = 0; i < 5; i++) await page.keyboard.press("ArrowRight");
  await page.evaluate(() => window.__running.insert("page.number", 0));
  await page.keyboard.type("!");
  assert.equal(await page.$eval(".running-editor input", (field) => field.value), "Page {{page.number}}! of 9");
  // A field without the focus takes it at its end.
  await page.evaluate(() => window.__running.insert("title", 2));
  assert.deepEqual(await focused(page), { column: 2, caret: "{{title}}".length });

  const box = await (await page.$(".running-editor input >> nth=1")).boundingBox();
  await page.mouse.click(box.x + 10, box.y + 5, { button: "right" });
  await page.keyboard.press("Enter");
  assert.deepEqual(await events(page), [
    ["menu", { column: 1, x: Math.round(box.x + 10), y: Math.round(box.y + 5) }],
    ["commit", ["Page {{page.number}}! of 9", "", "{{title}}"], true],
  ]);
});
