// A page that mounts the editor component alone, with its store and host reachable from tests.
import { fileURLToPath } from "node:url";
import { build } from "vite";
import { launchBrowser } from "./harness.mjs";

const root = fileURLToPath(new URL("../../", import.meta.url));

const entryCode = `
import { mount } from "svelte";
import { EditorView } from "@codemirror/view";
import Editor from "${root}web/editor/Editor.svelte";
import { editorStore } from "${root}web/editor/editor.svelte";
import { editorHost } from "${root}web/editor/host.svelte";
import { internalsOf } from "${root}web/editor/core/internals";
window.__editor = { store: editorStore.use(), host: editorHost, EditorView, internalsOf };
mount(Editor, { target: document.getElementById("app") });
`;

/// A page's entry code bundled with the project's own plugins: its script and its style sheet.
export async function bundleEntry(code, fileName) {
  const id = `\0lumisoria-${fileName}-page`;
  const result = await build({
    configFile: `${root}vite.config.ts`,
    logLevel: "silent",
    plugins: [
      {
        name: `${fileName}-page`,
        enforce: "pre",
        resolveId: (name) => (name.endsWith(`lumisoria-${fileName}-page`) ? id : null),
        load: (name) => (name === id ? code : null),
      },
    ],
    build: {
      write: false,
      minify: false,
      emptyOutDir: false,
      lib: { entry: `lumisoria-${fileName}-page`, formats: ["es"], fileName },
    },
  });
  const output = (Array.isArray(result) ? result[0] : result).output;
  const script = output.find((file) => file.type === "chunk" && file.isEntry).code;
  const css = output
    .filter((file) => file.fileName.endsWith(".css"))
    .map((file) => file.source)
    .join("\n");
  // What the entry loads later (readers, workers, decoders), by the name it asks for.
  const files = new Map(output.map((file) => [file.fileName, file.type === "chunk" ? file.code : file.source]));
  return { script, css, files };
}

/// The editor page bundled: its script and its style sheet.
export function editorBundle() {
  return bundleEntry(entryCode, "editor");
}

/// Opens the editor page in Chromium; `style` is added to the page's own sheet.
export async function openEditorPage(t, { style = "", bundle } = {}) {
  const [browser, made] = await Promise.all([launchBrowser(), bundle ?? editorBundle()]);
  t.after(() => browser.close());
  const page = await browser.newPage({ viewport: { width: 900, height: 700 } });
  const failures = [];
  page.on("pageerror", (error) => failures.push(error.message));
  const html = `<!doctype html><html><head><meta charset="utf-8"><style>${made.css}
    html, body { margin: 0; height: 100%; } #app { height: 100vh; } ${style}</style></head>
    <body><div id="app"></div><script type="module" src="/editor.js"></script></body></html>`;
  await page.route("http://editor.test/**", (route) => {
    const name = new URL(route.request().url()).pathname.slice(1);
    const isScript = name === "editor.js";
    // The chunks the entry loads later (the layout worker's client, the writers) by their names.
    const chunk = isScript ? null : made.files?.get(name);
    if (chunk !== undefined && chunk !== null) {
      const type = name.endsWith(".js") ? "text/javascript" : name.endsWith(".css") ? "text/css" : "application/octet-stream";
      return route.fulfill({ body: typeof chunk === "string" ? chunk : Buffer.from(chunk), contentType: type });
    }
    route.fulfill({ body: isScript ? made.script : html, contentType: isScript ? "text/javascript" : "text/html" });
  });
  await page.goto("http://editor.test/");
  await page.waitForSelector(".cm-content");
  return { page, failures };
}
