// A page holding one editor view made from the program's own state set-up (no interface around
// it), for tests that drive the formatted or the Markdown view with real keys.
import { fileURLToPath } from "node:url";
import { build } from "vite";
import { launchBrowser } from "./harness.mjs";

const root = fileURLToPath(new URL("../../", import.meta.url));
const entry = "\0lumisoria-state-page";
const entryCode = `
import { EditorView } from "@codemirror/view";
import { StateEffect } from "@codemirror/state";
import { syntaxTree } from "@codemirror/language";
import { imageUrlResolver } from "${root}web/editor/core/facets";
import { pictures } from "${root}web/editor/pictures";
import { createState } from "${root}web/editor/core/setup";
import { markupRefresh } from "${root}web/editor/formatted/formatted";
import { setLooks } from "${root}web/editor/core/setup";
import { blockLooksOf, listMarkersOf, lookProperties } from "${root}web/editor/style/lookProperties";
import { readSettingsLine, resolve } from "${root}web/document";
const view = new EditorView({ parent: document.getElementById("app") });
// Draws with the looks of a settings line (the factory looks without one).
const useLooks = (line) => {
  const looks = resolve(line ? readSettingsLine(line)?.settings : undefined);
  view.dispatch(setLooks({
    blockLooks: blockLooksOf(looks), properties: lookProperties(looks), listMarkers: listMarkersOf(looks),
    table: { align: "left", border: { style: "solid" } }, image: { align: "center", shadow: "none" },
  }));
};
const load = (text, options) => view.setState(createState(text, options ?? { view: "text" }));
load("");
window.__fmt = {
  view, load, text: () => view.state.doc.toString(), parsed: () => syntaxTree(view.state).length === view.state.doc.length,
  refresh: () => view.dispatch({ effects: markupRefresh.of(null) }),
  // The parse's nodes as [name, from, to], for reading back what the view shows.
  nodes: () => { const out = []; syntaxTree(view.state).iterate({ enter: (n) => { out.push([n.name, n.from, n.to]); } }); return out; },
  useLooks,
  // Pictures drawn, loaded from this address followed by their path.
  picturesFrom: (base) =>
    view.dispatch({ effects: StateEffect.appendConfig.of([pictures(), imageUrlResolver.of((path) => base + path)]) }),
};
`;

let script = null;

async function bundle() {
  script ??= build({
    configFile: `${root}vite.config.ts`,
    logLevel: "silent",
    plugins: [
      {
        name: "state-page",
        enforce: "pre",
        resolveId: (id) => (id.endsWith("lumisoria-state-page") ? entry : null),
        load: (id) => (id === entry ? entryCode : null),
      },
    ],
    build: { write: false, minify: false, emptyOutDir: false, lib: { entry: "lumisoria-state-page", formats: ["es"], fileName: "state" } },
    // Code loaded when first used comes in chunks of its own, which the entry imports by name.
  }).then((result) => {
    const chunks = (Array.isArray(result) ? result[0] : result).output.filter((file) => file.type === "chunk");
    return new Map(chunks.map((file) => [file.isEntry ? "state.js" : file.fileName, file.code]));
  });
  return script;
}

/// Opens a page with an editor on `text` in the given view options, once the parse has reached the end and two frames were drawn.
export async function openStatePage(t, text, options = { view: "text" }) {
  const [browser, code] = await Promise.all([launchBrowser(), bundle()]);
  t.after(() => browser.close());
  const page = await browser.newPage({ viewport: { width: 900, height: 700 } });
  const failures = [];
  page.on("pageerror", (error) => failures.push(error.message));
  const html = `<!doctype html><html><head><meta charset="utf-8"><style>
    body { margin: 0; font: 16px sans-serif; } .cm-editor { height: 100vh; } .cm-collapsed-line { display: none; } .cm-bullet::before { content: "•"; }
  </style></head><body><div id="app"></div><script type="module" src="/state.js"></script></body></html>`;
  await page.route("http://state.test/**", (route) => {
    if (new URL(route.request().url()).pathname.startsWith("/pictures/")) return route.fallback();
    const script = code.get(new URL(route.request().url()).pathname.slice(1));
    route.fulfill({ body: script ?? html, contentType: script !== undefined ? "text/javascript" : "text/html" });
  });
  await page.goto("http://state.test/");
  await page.waitForFunction(() => window.__fmt);
  await page.evaluate(([value, given]) => window.__fmt.load(value, given), [text, options]);
  // Decorations follow the parse, which may finish after the first drawing.
  await page.waitForFunction(() => window.__fmt.parsed());
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  return { page, failures };
}

/// Focuses the editor and puts the caret at a position.
export const placeCaret = (page, pos) =>
  page.evaluate((at) => {
    const { view } = window.__fmt;
    view.focus();
    view.dispatch({ selection: { anchor: at } });
  }, pos);

/// Focuses the editor and selects from `anchor` to `head`.
export const selectRange = (page, anchor, head) =>
  page.evaluate(
    ([a, h]) => {
      const { view } = window.__fmt;
      view.focus();
      view.dispatch({ selection: { anchor: a, head: h } });
    },
    [anchor, head],
  );

/// A small random generator, so a failing run can be repeated from its seed.
export function seeded(seed) {
  let state = seed >>> 0 || 1;
  return (n) => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return (state >>> 0) % n;
  };
}
