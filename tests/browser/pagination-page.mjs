// The editor page with the page view's state and zoom store reachable from tests.
import { fileURLToPath } from "node:url";
import { bundleEntry, openEditorPage } from "./editor-page.mjs";

const root = fileURLToPath(new URL("../../", import.meta.url));

const entryCode = `
import { mount } from "svelte";
import Editor from "${root}web/editor/Editor.svelte";
import { editorStore } from "${root}web/editor/editor.svelte";
import { editorHost } from "${root}web/editor/host.svelte";
import * as pages from "${root}web/editor/pagination";
import { pageViewStore } from "${root}web/editor/zoom";
import { settingsStore } from "${root}web/settings/settings.svelte";
import { noMarks } from "${root}web/document";
window.__editor = { store: editorStore.use(), host: editorHost, pages, pageView: pageViewStore.use(), settings: settingsStore.use(), noMarks };
mount(Editor, { target: document.getElementById("app") });
`;

/// The page view's test page bundled.
export function pagesBundle() {
  return bundleEntry(entryCode, "editor");
}

/// Paragraphs named "Paragraph N" of `words(N)` words each.
export const paragraphsText = (count, words) =>
  Array.from({ length: count }, (_, i) => `Paragraph ${i} ` + "words ".repeat(words(i))).join("\n\n");

/// Opens the page view of a text, without the page layout controller, with pages set at the starts of the named paragraphs (with
/// `until` when given); resolves once every page has its measured fill. In the page,
/// `__at(n)` is the offset of paragraph n and `__state()` the pagination state.
export async function openPageView(t, bundle, { text, sizes, starts, until }) {
  const { page, failures } = await openEditorPage(t, { bundle });
  await page.evaluate((value) => {
    // The pages come from the test alone: the page layout controller is stood down.
    const idle = () => undefined;
    window.__editor.store.controllers.pageLayout = { anew: idle, schedule: idle, hold: () => false, force: idle };
    window.__editor.store.load(value);
    window.__editor.host.window().view = "page";
  }, text);
  await page.waitForSelector(".editor.page .cm-editor");
  await page.evaluate(
    ({ sizes, starts, until }) => {
      const { store, pages } = window.__editor;
      const view = store.view();
      const doc = view.state.doc.toString();
      window.__at = (n) => doc.indexOf(`Paragraph ${n} `);
      window.__state = () => view.state.field(pages.paginationField);
      pages.sendPages(view, { separator: "full", sizes, starts: starts.map(window.__at), ...(until === undefined ? {} : { until }) });
    },
    { sizes, starts, until },
  );
  await page.waitForFunction((count) => window.__state().fills.length === count, starts.length + 1);
  return { page, failures };
}
