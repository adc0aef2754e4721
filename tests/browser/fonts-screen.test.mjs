import { test } from "node:test";
import assert from "node:assert/strict";
import { join, resolve } from "node:path";
import { buildTestPage, launchBrowser, serveFolder } from "./harness.mjs";

const root = resolve(import.meta.dirname, "../..");
const at = (path) => JSON.stringify(join(root, path));

// The whole interface as the page starts it, with the editor's store reachable from the test.
const out = await buildTestPage(
  "fonts-screen-",
  '<style>html, body { margin: 0; height: 100%; }</style><div id="backdrop"></div><div id="app"></div>',
  `import ${at("web/app/main.ts")};
   import { editorStore } from ${at("web/editor/editor.svelte.ts")};
   import { editorHost } from ${at("web/editor/host.svelte.ts")};
   Object.assign(window, { __editor: { store: editorStore.use(), host: editorHost } });`,
);

async function openApp(t) {
  const browser = await launchBrowser();
  const server = await serveFolder(out);
  t.after(async () => {
    await browser.close();
    await server.close();
  });
  const page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
  const failures = [];
  page.on("pageerror", (error) => failures.push(error.message));
  t.after(() => assert.deepEqual(failures, []));
  await page.goto(server.url);
  await page.waitForSelector(".cm-content");
  return page;
}

// The faces the page registered under a family, with their load status.
const facesOf = (page, family) =>
  page.evaluate(
    (name) => [...document.fonts].filter((face) => face.family.replace(/["']/g, "") === name).map((face) => face.status),
    family,
  );

// Once every registered code face has settled, and the page's fonts are ready.
async function codeFacesLoaded(page) {
  await page.waitForFunction(
    () => {
      const faces = [...document.fonts].filter((face) => face.family.replace(/["']/g, "") === "Source Code Pro");
      return faces.length > 0 && faces.every((face) => face.status === "loaded" || face.status === "error");
    },
    null,
    { timeout: 60_000 },
  );
  await page.evaluate(() => document.fonts.ready.then(() => true));
}

test("after start the page holds the embedded code faces, loaded", async (t) => {
  const page = await openApp(t);
  await codeFacesLoaded(page);
  assert.deepEqual(await facesOf(page, "Source Code Pro"), ["loaded", "loaded", "loaded", "loaded"]);
});

// The faces the browser really drew a line's text with, and the line's text width in unscaled
// pixels; null while the line is being drawn again (it leaves the page for a moment, and the
// browser's node ids with it).
async function drawn(page, cdp, text) {
  const width = await page.evaluate((wanted) => {
    const view = window.__editor.store.view();
    const line = [...view.contentDOM.querySelectorAll(".cm-line")].find((element) => element.textContent === wanted);
    if (!line) return null;
    line.id = "measured";
    const range = document.createRange();
    range.selectNodeContents(line);
    return range.getBoundingClientRect().width / view.scaleX;
  }, text);
  if (width === null) return null;
  try {
    const { root: document } = await cdp.send("DOM.getDocument", { depth: -1 });
    const { nodeId } = await cdp.send("DOM.querySelector", { nodeId: document.nodeId, selector: "#measured" });
    if (!nodeId) return null;
    const { fonts } = await cdp.send("CSS.getPlatformFontsForNode", { nodeId });
    return { width, fonts: fonts.map((font) => `${font.familyName}${font.isCustomFont ? " (embedded)" : ""}`) };
  } catch (error) {
    if (/Could not find node|No node with given id/.test(error.message)) return null;
    throw error;
  } finally {
    await page.evaluate(() => document.getElementById("measured")?.removeAttribute("id"));
  }
}

// The lines as drawn once every one is in the page and `isDone` accepts them, or as last drawn
// when a bound a loaded machine meets runs out.
async function drawnWhen(page, cdp, texts, isDone) {
  let lines;
  for (const end = Date.now() + 60_000; ; await new Promise((done) => setTimeout(done, 250))) {
    await page.evaluate(() => document.fonts.ready.then(() => true));
    lines = [];
    for (const text of texts) lines.push(await drawn(page, cdp, text));
    if ((lines.every((line) => line !== null) && isDone(lines)) || Date.now() > end) return lines;
  }
}

test("a paragraph and a code line are set in the same faces and widths in the formatted view and in the page view", async (t) => {
  const page = await openApp(t);
  const paragraph = "Writers want their words to look the same on screen and on paper.";
  const code = "const width = measure(line, face) + 42;";
  await page.evaluate((text) => window.__editor.store.load(text), `${paragraph}\n\n\`\`\`\n${code}\n\`\`\`\n`);
  await codeFacesLoaded(page);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("DOM.enable");
  await cdp.send("CSS.enable");
  const formatted = await drawnWhen(page, cdp, [paragraph, code], () => true);
  assert.deepEqual(formatted[1].fonts, ["Source Code Pro (embedded)"]);

  await page.evaluate(() => (window.__editor.host.window().view = "page"));
  await page.waitForSelector(".editor.page:not(.pages-waiting)", { state: "attached", timeout: 60_000 });
  // The page view sets its lines again and may load a face on the way: read until the drawing
  // has settled on what it will keep.
  const isSame = (line, other) => JSON.stringify(line.fonts) === JSON.stringify(other.fonts) && Math.abs(line.width - other.width) < 0.5;
  const paged = await drawnWhen(page, cdp, [paragraph, code], (lines) => lines.every((line, index) => isSame(line, formatted[index])));
  for (const [index, line] of paged.entries()) {
    assert.deepEqual(line.fonts, formatted[index].fonts);
    assert.ok(Math.abs(line.width - formatted[index].width) < 0.5, `${line.width} against ${formatted[index].width}`);
  }
});
