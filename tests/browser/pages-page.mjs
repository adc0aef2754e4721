// The editor page with the page view's state and zoom store reachable from tests.
import { fileURLToPath } from "node:url";
import { bundleEntry } from "./editor-page.mjs";

const root = fileURLToPath(new URL("../../", import.meta.url));

const entryCode = `
import { mount } from "svelte";
import Editor from "${root}web/editor/Editor.svelte";
import { editorStore } from "${root}web/editor/editor.svelte";
import { editorHost } from "${root}web/editor/host.svelte";
import * as pages from "${root}web/editor/pagination";
import { pageViewStore } from "${root}web/editor/zoom";
import { settingsStore } from "${root}web/settings/settings.svelte";
window.__editor = { store: editorStore.use(), host: editorHost, pages, pageView: pageViewStore.use(), settings: settingsStore.use() };
mount(Editor, { target: document.getElementById("app") });
`;

/// The page view's test page bundled.
export function pagesBundle() {
  return bundleEntry(entryCode, "editor");
}
