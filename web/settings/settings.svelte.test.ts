import { describe, expect, it, vi } from "vitest";
import { SettingsStore, type SettingsLineLink } from "./settings.svelte";
import { createStored } from "./stored";

// One local storage shared by every window of a test, as the program's windows share theirs.
function sharedStorage(entries: Record<string, unknown> = {}) {
  const store = new Map(Object.entries(entries).map(([key, value]) => [key, JSON.stringify(value)]));
  return {
    store,
    getItem: (key: string) => store.get(key) ?? null,
    setItem: vi.fn((key: string, text: string) => void store.set(key, text)),
  };
}

function windowOn(storage: ReturnType<typeof sharedStorage>, isShot = false) {
  const share = vi.fn(async (_key: string, _value: unknown) => undefined);
  const settings = new SettingsStore(createStored({ storage: () => storage, isShot: () => isShot, share }));
  return { settings, share };
}

const stored = (storage: ReturnType<typeof sharedStorage>, key: string) => JSON.parse(storage.store.get(key) ?? "null");

// A document whose settings line lives in a variable.
function documentLink(settings: SettingsStore, line: string | null = null) {
  const doc = { line, writes: [] as [string | null, boolean][] };
  const link: SettingsLineLink = {
    read: () => doc.line,
    write: (text, { isRecorded }) => {
      doc.line = text;
      doc.writes.push([text, isRecorded]);
    },
  };
  settings.connect(link);
  settings.readDocumentSettings();
  return doc;
}

describe("app and editor settings", () => {
  it("store only differences from the defaults and prune emptied parents", () => {
    const storage = sharedStorage();
    const { settings } = windowOn(storage);
    settings.setApp("functionality.files.autosave", true);
    expect(stored(storage, "app.settings")).toEqual({ functionality: { files: { autosave: true } } });
    expect(settings.isAutosave).toBe(true);
    settings.setApp("functionality.files.autosave", false);
    expect(stored(storage, "app.settings")).toEqual({});
    expect(settings.app.functionality).toMatchObject({ files: { autosave: false, interval: 5 } });
  });

  it("take null as the default and skip writing a value that is already stored", () => {
    const storage = sharedStorage({ "app.settings": { appearance: { theme: "dark" } } });
    const { settings, share } = windowOn(storage);
    expect(settings.theme).toBe("dark");
    settings.setApp("appearance.theme", "dark");
    expect(storage.setItem).not.toHaveBeenCalled();
    expect(share).not.toHaveBeenCalled();
    settings.setApp("appearance.theme", null);
    expect([settings.theme, stored(storage, "app.settings")]).toEqual(["auto", {}]);
    expect(share).toHaveBeenCalledWith("app.settings", {});
  });

  it("compare the window's editor settings with the user's editor defaults", () => {
    const storage = sharedStorage({ "editor.defaults": { text: { centered: { width: 900 } } } });
    const { settings } = windowOn(storage);
    expect(settings.editor).toMatchObject({ text: { centered: { width: 900, offset: 0 } } });
    settings.setEditor("text.centered.width", 800);
    expect(stored(storage, "editor.settings")).toEqual({ text: { centered: { width: 800 } } });
    settings.redefineLayoutDefault("editor.text.centered.width");
    expect(stored(storage, "editor.defaults")).toEqual({});
    expect(stored(storage, "editor.settings")).toEqual({});
    settings.toggleGuidelines();
    settings.toggleComments();
    expect(stored(storage, "editor.settings")).toEqual({ text: { centered: { guidelines: false } }, markdown: { comments: "shown" } });
  });

  it("keep the Markdown look's identity while its content is unchanged", () => {
    const { settings } = windowOn(sharedStorage({ "editor.settings": { markdown: { font: { size: 1 } } } }));
    const before = settings.markdownStyle;
    settings.toggleComments();
    expect(settings.markdownStyle).toBe(before);
    settings.setStyle("markdown", "font.size", 1.2);
    expect(settings.markdownStyle).toEqual({ font: { size: 1.2 } });
    expect(settings.editorOwn.markdown).toEqual({ font: { size: 1.2 }, comments: "shown" });
  });
});

describe("sharing between windows", () => {
  it("replaces the whole record on a received setting without writing it", () => {
    const storage = sharedStorage({ "app.settings": { appearance: { theme: "dark", language: "de" } } });
    const { settings } = windowOn(storage);
    settings.applySetting("app.settings", { appearance: { theme: "light" } });
    expect([settings.theme, settings.app.appearance]).toMatchObject(["light", { language: "auto" }]);
    settings.applySetting("app.isExperimental", true);
    settings.applySetting("unknown.key", 1);
    expect(settings.isExperimental).toBe(true);
    expect(storage.setItem).not.toHaveBeenCalled();
  });

  it("does not let a window that missed a change write its stale record back", () => {
    const storage = sharedStorage();
    const first = windowOn(storage);
    const second = windowOn(storage);
    first.settings.setApp("appearance.theme", "dark");
    // The second window never received that change; its own change must keep it.
    second.settings.setApp("functionality.files.autosave", true);
    const both = { appearance: { theme: "dark" }, functionality: { files: { autosave: true } } };
    expect(stored(storage, "app.settings")).toEqual(both);
    expect(second.share).toHaveBeenLastCalledWith("app.settings", both);
    expect(second.settings.theme).toBe("dark");
    // The first window takes the shared record and keeps both changes.
    first.settings.applySetting("app.settings", second.share.mock.lastCall?.[1]);
    expect(first.settings.appOwn).toEqual(both);
  });

  it("neither writes nor shares in a screenshot window", () => {
    const storage = sharedStorage();
    const { settings, share } = windowOn(storage, true);
    settings.setApp("appearance.theme", "dark");
    settings.setEditorDefault("page.gap", 40);
    expect([settings.theme, settings.editor.page]).toMatchObject(["dark", { gap: 40 }]);
    expect(storage.setItem).not.toHaveBeenCalled();
    expect(share).not.toHaveBeenCalled();
  });
});

describe("document settings", () => {
  const defaults = { "defaults.settings": { text: { font: { size: 12 } } } };

  it("draw a document without a line with the user's defaults and write them on request", () => {
    const { settings } = windowOn(sharedStorage(defaults));
    const doc = documentLink(settings);
    expect(settings.looks.text.sizePt).toBe(12);
    expect(settings.styleLine).toBe("<!-- lumisoria v1\ntext:{ font:{ size:12 } }\n-->");
    settings.writeStyle();
    expect(doc.writes).toEqual([[settings.documentSettingsText, false]]);
    expect(settings.styleLine).toBeNull();
  });

  it("keep an empty line when the last own style goes while user defaults exist, else remove it", () => {
    for (const [entries, line] of [
      [defaults, "<!-- lumisoria v1 -->"],
      [{}, null],
    ] as const) {
      const { settings } = windowOn(sharedStorage(entries));
      const doc = documentLink(settings, "<!-- lumisoria v1 quote:{ color:red } -->");
      settings.setStyle("quote", "color", null);
      expect(doc.line).toBe(line);
    }
    const { settings } = windowOn(sharedStorage(defaults));
    documentLink(settings, "<!-- lumisoria v1 -->");
    expect(settings.looks.text.sizePt).toBe(11);
  });

  it("write the user's default into the document when a page setting is cleared", () => {
    for (const [entries, margin] of [
      [{ "defaults.settings": { page: { margin: { top: 72 } } } }, 72],
      [{}, undefined],
    ] as const) {
      const { settings } = windowOn(sharedStorage(entries));
      documentLink(settings, "<!-- lumisoria v1 page:{ margin:{ top:100 } } -->");
      settings.setPageSetting("page.margin.top", null);
      expect(settings.documentSettings?.settings.page).toEqual(margin === undefined ? undefined : { margin: { top: margin } });
    }
  });

  it("refuse page settings whose margins leave no text width", () => {
    const { settings } = windowOn(sharedStorage());
    const line = "<!-- lumisoria v1 page:{ size:144x144 margin:{ left:72 } } -->";
    const doc = documentLink(settings, line);
    expect(settings.setPageSetting("page.margin.right", 72)).toBe(false);
    settings.setLayout("page.margin.right", 80);
    expect(doc.line).toBe(line);
    expect(settings.setPageSetting("page.margin.right", 68)).toBe(true);
    expect(settings.documentSettings?.settings.page).toEqual({ size: "144x144", margin: { left: 72, right: 68 } });
    // A narrower paper under wide margins is refused too.
    documentLink(settings, "<!-- lumisoria v1 page:{ margin:{ left:100 right:100 } } -->");
    expect(settings.setPaper({ format: "custom", width: 200, height: 400 })).toBe(false);
    expect(settings.paper.format).toBe("a4");
    // So are the user's defaults.
    expect(settings.setDocumentDefault("page.margin.left", 144)).toBe(true);
    expect(settings.setDocumentDefault("page.size", "144x144")).toBe(false);
    expect(settings.defaultSettings).toEqual({ page: { margin: { left: 144 } } });
  });

  it("store a paper apart from the factory paper and drop the factory paper", () => {
    const { settings } = windowOn(sharedStorage());
    const doc = documentLink(settings, "<!-- lumisoria v1 -->");
    settings.setLayout("page.size", "letter");
    settings.setLayout("page.orientation", "landscape");
    expect([settings.paperSize, settings.orientation]).toEqual(["letter", "landscape"]);
    settings.setPaperSize("a4");
    settings.setOrientation("portrait");
    // Back at the factory paper with nothing else set, the line goes.
    expect(doc.line).toBeNull();
    settings.setDocumentDefault("page.size", "a5");
    expect(settings.layoutParamDefaults["page.size"]).toEqual({ value: "a5", default: "a5", factory: "a4" });
  });

  it("keeps level groups when a group's own values change and prunes an emptied group", () => {
    const { settings } = windowOn(sharedStorage());
    documentLink(settings, "<!-- lumisoria v1 heading:{ font:{ weight:600 } 2:{ font:{ size:2 } } } -->");
    settings.setGroupNode("heading", {});
    expect(settings.documentSettings?.settings).toEqual({ heading: { 2: { font: { size: 2 } } } });
  });

  it("moves a style into the user's defaults and out again", () => {
    const storage = sharedStorage();
    const { settings } = windowOn(storage);
    documentLink(settings, "<!-- lumisoria v1 quote:{ color:red } -->");
    settings.redefineStyleDefault("quote", "color");
    expect(stored(storage, "defaults.settings")).toEqual({ quote: { color: "red" } });
    settings.resetStyleDefault("quote", "color");
    expect(stored(storage, "defaults.settings")).toEqual({});
  });
});

describe("settings sidebar keys", () => {
  it("edit the shown theme's appearance overrides and go back to the preset", () => {
    const storage = sharedStorage();
    const { settings } = windowOn(storage);
    const key = "app.appearance.topBar.buttons";
    const preset = settings.settingValue(key, "light");
    settings.setSetting(key, "accent", "light");
    expect(stored(storage, "app.settings")).toEqual({ appearance: { topBar: { light: { buttons: "accent" } } } });
    expect([settings.settingValue(key, "light"), settings.settingValue(key, "dark")]).toEqual(["accent", preset]);
    expect([settings.isSettingChanged(key, "light"), settings.isSettingChanged(key, "dark")]).toEqual([true, false]);
    expect([settings.hasOverrides("topBars", "light"), settings.defaultSettingValue(key, "light")]).toEqual([true, preset]);
    // The preset chosen again drops the theme's overrides with it.
    settings.choosePreset("topBars", "original", "light");
    expect(stored(storage, "app.settings")).toEqual({});
    settings.setSetting("app.appearance.tone.tint", null, "dark");
    settings.choosePreset("tones", "slate", "dark");
    expect(stored(storage, "app.settings")).toEqual({ appearance: { tones: { dark: "slate" } } });
  });

  it("edit plain app settings through their key and reset them to the default", () => {
    const storage = sharedStorage();
    const { settings } = windowOn(storage);
    const key = "app.functionality.editor.spelling.check";
    expect([settings.settingValue(key, "light"), settings.isSettingChanged(key, "light")]).toEqual([true, false]);
    settings.setSetting(key, false, "light");
    expect([settings.settingValue(key, "light"), settings.isSettingChanged(key, "light")]).toEqual([false, true]);
    settings.resetSetting(key, "light");
    expect(stored(storage, "app.settings")).toEqual({});
  });

  it("count a stored value equal to its default as unchanged, so it offers no revert", () => {
    const { settings } = windowOn(
      sharedStorage({ "app.settings": { about: { updates: false }, functionality: { files: { autosave: true } } } }),
    );
    expect(settings.isSettingChanged("app.about.updates", "light")).toBe(false);
    expect(settings.isSettingChanged("app.functionality.files.autosave", "light")).toBe(true);
  });
});
