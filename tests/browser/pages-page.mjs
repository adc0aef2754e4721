// A page that mounts the editor alone, built with the project's Vite set-up so that the layout
// worker, the PDF engine and the embedded fonts are emitted as in the program, served on loopback.
import { join, resolve } from "node:path";
import { buildTestPage, launchBrowser, serveFolder } from "./harness.mjs";

const root = resolve(import.meta.dirname, "../..");

/// Builds the page once; its folder is served by `openPagesPage`.
export function buildPagesPage() {
  const at = (path) => JSON.stringify(join(root, path));
  return buildTestPage(
    "pages-page-",
    '<style>html, body { margin: 0; height: 100%; } #app { height: 100vh; }</style><div id="app"></div>',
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
}

/// Chromium on the page view page; `window.__editor` holds the store, host and the state reader.
/// `init` runs in the page before its own scripts.
export async function openPagesPage(t, out, { width = 1000, height = 800, init } = {}) {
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
  if (init) await page.addInitScript(init);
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
