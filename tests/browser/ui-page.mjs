// A page that mounts the toolbar (with its find bar) above the editor, with the window, editor
// and document host reachable from tests and benchmarks.
import { fileURLToPath } from "node:url";
import { launchBrowser } from "./harness.mjs";
import { bundleEntry } from "./editor-page.mjs";

const root = fileURLToPath(new URL("../../", import.meta.url));

const entryCode = `
import { mount } from "svelte";
import Toolbar from "${root}web/ui/toolbar/Toolbar.svelte";
import Editor from "${root}web/editor/Editor.svelte";
import { editorStore } from "${root}web/editor/editor.svelte";
import { editorHost, provideEditorHost } from "${root}web/editor/host.svelte";
import { windowStore } from "${root}web/window/window.svelte";
import { documentStore } from "${root}web/files/document.svelte";
// The editor publishes to the document store the toolbar reads, as in a window.
const documents = documentStore.use();
provideEditorHost({ document: () => documents });
window.__ui = { editor: editorStore.use(), window: windowStore.use(), host: editorHost, documents };
mount(Toolbar, { target: document.getElementById("top") });
mount(Editor, { target: document.getElementById("app") });
`;

/// The page bundled: its script and its style sheet.
export function uiBundle() {
  return bundleEntry(entryCode, "ui");
}

/// Opens the page in Chromium at a width; page errors are collected.
export async function openUiPage(t, { width = 1400, height = 700, bundle } = {}) {
  const [browser, made] = await Promise.all([launchBrowser(), bundle ?? uiBundle()]);
  t?.after(() => browser.close());
  const page = await browser.newPage({ viewport: { width, height } });
  const failures = [];
  page.on("pageerror", (error) => failures.push(error.message));
  const html = `<!doctype html><html><head><meta charset="utf-8"><style>${made.css}
    html, body { margin: 0; height: 100%; } body { display: flex; flex-direction: column; }
    #app { flex: 1 1 0; min-height: 0; }</style></head>
    <body><div id="top"></div><div id="app"></div><script type="module" src="/ui.js"></script></body></html>`;
  await page.route("http://ui.test/**", (route) => {
    const name = new URL(route.request().url()).pathname.slice(1);
    if (name === "ui.js") return route.fulfill({ body: made.script, contentType: "text/javascript" });
    if (made.files?.has(name)) {
      const type = name.endsWith(".wasm") ? "application/wasm" : "text/javascript";
      return route.fulfill({ body: Buffer.from(made.files.get(name)), contentType: type });
    }
    route.fulfill({ body: html, contentType: "text/html" });
  });
  await page.goto("http://ui.test/");
  await page.waitForSelector(".cm-content");
  await page.waitForSelector(".toolbar .buttons");
  return { page, failures, browser };
}
