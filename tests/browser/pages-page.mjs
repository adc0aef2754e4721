// A page that mounts the editor alone, built with the project's Vite set-up so that the layout
// worker, the PDF engine and the embedded fonts are emitted as in the program, served on loopback.
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";

import { join, resolve } from "node:path";
import { build } from "vite";
import { launchBrowser, serveFolder } from "./harness.mjs";

const root = resolve(import.meta.dirname, "../..");
const types = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
  ".ttf": "font/ttf",
  ".otf": "font/otf",
};

/// Builds the page once; its folder is served by `openPagesPage`.
export async function buildPagesPage() {
  // Inside the tree, so the page resolves the project's packages.
  mkdirSync(join(root, "build"), { recursive: true });
  const folder = mkdtempSync(join(root, "build", "pages-page-"));
  const source = join(folder, "source");
  const out = join(folder, "out");
  mkdirSync(source);
  writeFileSync(
    join(source, "index.html"),
    '<!doctype html><meta charset="utf-8"><style>html, body { margin: 0; height: 100%; } #app { height: 100vh; }</style><div id="app"></div><script type="module" src="./main.ts"></script>',
  );
  const at = (path) => JSON.stringify(join(root, path));
  writeFileSync(
    join(source, "main.ts"),
    `import { mount } from "svelte";
     import Editor from ${at("web/editor/Editor.svelte")};
     import { editorStore } from ${at("web/editor/editor.svelte.ts")};
     import { editorHost } from ${at("web/editor/host.svelte.ts")};
     import { paginationOf } from ${at("web/editor/pagination/index.ts")};
     import { settingsPageSource } from ${at("web/editor/pageLayout/index.ts")};
     import { settingsStore } from ${at("web/settings/settings.svelte.ts")};
     import { parseBlocks } from ${at("web/document/index.ts")};
     // The PDF of a text with the options the page view lays it out with.
     const pdfOf = async (text) => {
       const [{ write }, options] = await Promise.all([import(${at("web/write/pdf/index.ts")}), settingsPageSource(settingsStore.use(), () => "doc").options(text)]);
       return Array.from(await write(parseBlocks(text, { images: true }), "doc", text, options));
     };
     Object.assign(window, { __editor: { store: editorStore.use(), host: editorHost, paginationOf, pdfOf } });
     mount(Editor, { target: document.getElementById("app") });`,
  );
  await build({
    configFile: join(root, "vite.config.ts"),
    root: source,
    logLevel: "silent",
    build: { outDir: out, emptyOutDir: true, minify: false },
  });
  return out;
}

/// Chromium on the page view page; `window.__editor` holds the store, host and the state reader.
export async function openPagesPage(t, out, { width = 1000, height = 800 } = {}) {
  const browser = await launchBrowser();
  const server = await serveFolder(out);
  t.after(async () => {
    await browser.close();
    await server.close();
  });
  const page = await browser.newPage({ viewport: { width, height } });
  const failures = [];
  const errors = [];
  page.on("pageerror", (error) => failures.push(error.message));
  page.on("console", (message) => message.type() === "error" && errors.push(message.text()));
  await page.goto(server.url);
  await page.waitForSelector(".cm-content");
  return { page, failures, errors };
}

/// The pagination state's starts and pages record of the page's editor.
export function paginationIn(page) {
  return page.evaluate(() => {
    const { store, paginationOf } = window.__editor;
    const state = paginationOf(store.view().state);
    return { starts: [...state.starts], pages: state.pages, pending: state.pending, dirty: state.dirty, dirtyFrom: state.dirtyFrom };
  });
}
