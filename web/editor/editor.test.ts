import { describe, expect, it } from "vitest";
import { EditorStore, type EditorSettings } from "./editor.svelte";
import type { EditorComponent, EditorControllers } from "./component";
import { bareView } from "./core/testing";
import { createState } from "./core/setup";

type Link = { read(): string | null; write(text: string | null, options: { isRecorded: boolean }): void };

function fakeSettings(styleLine: string | null = null) {
  const calls: unknown[][] = [];
  const settings = {
    link: null as Link | null,
    styleLine,
    documentSettings: null as unknown,
    editor: { text: { centered: { width: 800 } } },
    connect(link: Link) {
      settings.link = link;
    },
    applySetting(key: string, value: unknown) {
      calls.push(["applySetting", key, value]);
      if (key === "editor.settings") settings.editor = value as typeof settings.editor;
    },
    setStyle: (...args: unknown[]) => calls.push(["setStyle", ...args]),
    setLayout: (...args: unknown[]) => calls.push(["setLayout", ...args]),
    setPageSetting: (...args: unknown[]) => calls.push(["setPageSetting", ...args]),
    setPaper: (...args: unknown[]) => calls.push(["setPaper", ...args]),
    resetLayoutDefault: (...args: unknown[]) => calls.push(["resetLayoutDefault", ...args]),
    resetStyleDefault: (...args: unknown[]) => calls.push(["resetStyleDefault", ...args]),
    isDocumentParam: () => true,
  };
  return { settings, calls };
}

function connected(text: string, styleLine: string | null = null, controllers: EditorControllers = {}) {
  const { settings, calls } = fakeSettings(styleLine);
  const store = new EditorStore(() => settings as unknown as EditorSettings);
  const view = bareView(text);
  let widths = 0;
  const component: EditorComponent = {
    cm: view,
    controllers,
    load: (next) => view.setState(createState(next, { view: "text" })),
    reload: () => undefined,
    showWidth: () => widths++,
  };
  store.connect(component);
  return { store, view, settings, calls, widths: () => widths };
}

describe("the editor store before the editor is connected", () => {
  it("answers null, never an empty text, for the file text", () => {
    const store = new EditorStore(() => fakeSettings().settings as unknown as EditorSettings);
    expect(store.getText()).toBeNull();
    expect(store.fileText()).toBeNull();
    expect(store.styledFileText()).toBeNull();
    expect(store.getLength()).toBeNull();
    expect(() => store.showDropCaret(null)).not.toThrow();
    expect(store.controllers).toEqual({});
  });

  it("holds a text it is asked to show until the editor connects", () => {
    const { settings } = fakeSettings();
    const store = new EditorStore(() => settings as unknown as EditorSettings);
    store.load("\uFEFFShown\r\n");
    const view = bareView("");
    store.connect({
      cm: view,
      controllers: {},
      load: (t) => view.setState(createState(t, { view: "text" })),
      reload: () => undefined,
      showWidth: () => undefined,
    });
    expect(store.getText()).toBe("\uFEFFShown\r\n");
  });
});

describe("the editor store", () => {
  it("gives the settings store a reader and a writer of the settings line", () => {
    const { settings, store } = connected("<!-- lumisoria a -->\n\nText");
    expect(settings.link?.read()).toBe("<!-- lumisoria a -->");
    settings.link?.write(null, { isRecorded: true });
    expect(store.getText()).toBe("Text");
  });

  it("writes the style line into a copy for the styled file text, keeping mark and CRLF", () => {
    const { store } = connected("\uFEFFText\r\n", "<!-- lumisoria text.color:red -->");
    expect(store.styledFileText()).toBe("\uFEFF<!-- lumisoria text.color:red -->\r\n\r\nText\r\n");
    expect(store.fileText()).toBe("\uFEFFText\r\n");
  });

  it("gives the file text itself without a style line", () => {
    const { store } = connected("Text\r\n");
    expect(store.styledFileText()).toBe("Text\r\n");
  });

  it("does nothing for an empty list of changed pictures", () => {
    const seen: string[] = [];
    const { store } = connected("x", null, {
      pageLayout: { anew: () => seen.push("anew"), schedule: () => seen.push("schedule"), hold: () => undefined, force: () => undefined },
    });
    store.picturesChanged([]);
    expect(seen).toEqual([]);
    store.layOutAnew();
    expect(seen).toEqual(["anew"]);
  });

  it("hands each feature the controller the component made for it", () => {
    const find = {
      setQuery: () => undefined,
      findNext: () => false,
      replace: () => undefined,
      replaceAll: () => 0,
      selectionQuery: () => "",
      jumpToSelection: () => undefined,
    };
    const { store } = connected("x", null, { find });
    expect(store.controllers.find).toBe(find);
    expect(store.controllers.outline).toBeUndefined();
  });

  it("sends the page zoom to the zoom alone", () => {
    const zooms: unknown[] = [];
    const { store, calls } = connected("x", null, { pageZoom: { zoomTo: (v) => zooms.push(v), stepZoom: () => undefined } });
    store.setLayout("editor.page.zoom", "width");
    expect(zooms).toEqual(["width"]);
    expect(calls).toEqual([]);
  });

  it("puts the page zoom back to its default: the setting written, then zoomed to", () => {
    const zooms: unknown[] = [];
    const { store, settings, calls } = connected("x", null, { pageZoom: { zoomTo: (v) => zooms.push(v), stepZoom: () => undefined } });
    // The default the store writes for null.
    settings.editor = { page: { zoom: "height" } } as unknown as typeof settings.editor;
    settings.isDocumentParam = () => false;
    store.setLayout("editor.page.zoom", null);
    store.resetLayoutToFactory("editor.page.zoom");
    expect(zooms).toEqual(["height", "height"]);
    expect(calls).toEqual([
      ["setLayout", "editor.page.zoom", null],
      ["resetLayoutDefault", "editor.page.zoom"],
      ["setLayout", "editor.page.zoom", null],
    ]);
  });

  it("shows the width guides for page keys and the centred width", () => {
    const { store, widths } = connected("x");
    store.setLayout("editor.text.flush.margin", 10);
    expect(widths()).toBe(0);
    store.setLayout("page.margin.top", 10);
    store.setLayout("editor.text.centered.width", 900);
    expect(widths()).toBe(2);
  });

  it("clears the Markdown view's own value when its factory style is restored", () => {
    const { store, calls } = connected("x");
    store.resetStyleToFactory("markdown", "font.size");
    store.resetStyleToFactory("text", "font.size");
    expect(calls).toEqual([
      ["resetStyleDefault", "markdown", "font.size"],
      ["setStyle", "markdown", "font.size", null],
      ["resetStyleDefault", "text", "font.size"],
    ]);
  });

  it("shows the width guides when a shared setting changes the centred width", () => {
    const { store, widths } = connected("x");
    store.applySetting("editor.settings", { text: { centered: { width: 800 } } });
    expect(widths()).toBe(0);
    store.applySetting("editor.settings", { text: { centered: { width: 900 } } });
    expect(widths()).toBe(1);
  });
});
