import { describe, expect, it, vi } from "vitest";
import { SettingsStore } from "../../../settings/settings.svelte";
import { createStored } from "../../../settings/stored";
import { flatChoices } from "../../settings/controls/choices";
import {
  isChanged,
  layoutGroups,
  paperWithSide,
  revert,
  revertValue,
  userParams,
  zoomChoices,
  type LayoutActions,
  type LayoutSource,
} from "./layout";
import { cleanName } from "./variables";

const a4 = { format: "a4", width: 595, height: 842 };

// A window's settings over a document with the given settings line and the user's stored defaults.
function windowWith(line: string | null, stored: Record<string, unknown> = {}) {
  const entries = new Map(Object.entries(stored).map(([key, value]) => [key, JSON.stringify(value)]));
  const storage = {
    getItem: (key: string) => entries.get(key) ?? null,
    setItem: (key: string, text: string) => void entries.set(key, text),
  };
  const settings = new SettingsStore(createStored({ storage: () => storage, isShot: () => false, share: async () => undefined }));
  const doc = { line };
  settings.connect({ read: () => doc.line, write: (text) => (doc.line = text) });
  settings.readDocumentSettings();
  return { settings, doc };
}

function sourceOf(settings: SettingsStore, over: Partial<LayoutSource> = {}): LayoutSource {
  return {
    isPage: true,
    layout: "centered",
    textThemeKey: "editor.text.theme",
    isGuidelines: false,
    isUserShown: false,
    params: settings.layoutParamDefaults,
    paper: settings.paper,
    defaultPaper: settings.defaultPaper,
    page: settings.page,
    running: settings.running,
    zoomPercent: 100,
    pinch: null,
    ...over,
  };
}

// Actions that write through the settings store, as the editor store's do, and record every call.
function actionsOf(settings: SettingsStore) {
  const calls: [string, ...unknown[]][] = [];
  const recorded =
    <A extends unknown[]>(name: string, run: (...args: A) => void) =>
    (...args: A) => {
      calls.push([name, ...args]);
      run(...args);
    };
  const actions: LayoutActions = {
    toggleCentered: recorded("toggleCentered", () => undefined),
    toggleGuidelines: recorded("toggleGuidelines", () => settings.toggleGuidelines()),
    setLayout: recorded("setLayout", (key: string, value: unknown) => settings.setLayout(key, value)),
    setPageSetting: recorded("setPageSetting", (key: string, value: unknown) => void settings.setPageSetting(key, value)),
    setPaper: recorded("setPaper", (paper: Parameters<SettingsStore["setPaper"]>[0]) => void settings.setPaper(paper)),
    resetLayoutToFactory: recorded("resetLayoutToFactory", (key: string) => settings.resetLayoutDefault(key)),
    redefineLayoutDefault: recorded("redefineLayoutDefault", (key: string) => settings.redefineLayoutDefault(key)),
    editRunning: recorded("editRunning", (action, edit) => settings.editRunning(action, edit)),
  };
  return { actions, calls };
}

const keysOf = (source: LayoutSource) =>
  layoutGroups(source, actionsOf(windowWith(null).settings).actions).map((group) => [group.name, group.rows.map((row) => row.key)]);
const rowOf = (source: LayoutSource, actions: LayoutActions, key: string) =>
  layoutGroups(source, actions)
    .flatMap((group) => group.rows)
    .find((row) => row.key === key)!;
const set = (source: LayoutSource, actions: LayoutActions, key: string, value: unknown) =>
  (rowOf(source, actions, key).on!.set as unknown as (value: unknown) => void)(value);

describe("rows per view", () => {
  it("the text views: one untitled group; the centred layout adds its width rows and guidelines", () => {
    const { settings } = windowWith(null);
    expect(keysOf(sourceOf(settings, { isPage: false, layout: "flush" }))).toEqual([
      [
        "layout",
        [
          "editor.layout",
          "editor.text.flush.margin.top",
          "editor.text.flush.margin.side",
          "editor.text.flush.handle.gap",
          "editor.text.theme",
        ],
      ],
    ]);
    expect(keysOf(sourceOf(settings, { isPage: false, textThemeKey: "editor.text.centered.theme" }))[0][1]).toEqual([
      "editor.layout",
      "editor.text.centered.margin.top",
      "editor.text.centered.margin.side",
      "editor.text.centered.handle.gap",
      "editor.text.centered.offset",
      "editor.text.centered.width",
      "editor.text.centered.guidelines",
      "editor.text.centered.theme",
    ]);
  });

  it("the page view: view and paper groups; separator none hides the gap; running rows follow the document", () => {
    const plain = windowWith("<!-- lumisoria v1 -->").settings;
    expect(keysOf(sourceOf(plain))).toEqual([
      [
        "view",
        ["editor.layout", "editor.page.zoom", "editor.page.separator", "editor.page.gap", "editor.page.handle.gap", "editor.page.theme"],
      ],
      [
        "paper",
        [
          "page.size",
          "page.orientation",
          "page.size.width",
          "page.size.height",
          "page.margin.top",
          "page.margin.bottom",
          "page.margin.left",
          "page.margin.right",
          "page.header.content",
          "page.footer.content",
        ],
      ],
    ]);
    plain.setLayout("editor.page.separator", "none");
    expect(keysOf(sourceOf(plain))[0][1]).not.toContain("editor.page.gap");

    const headed = windowWith('<!-- lumisoria v1 page:{ header:{ content:"| a |\\n|---|" } } -->').settings;
    expect(keysOf(sourceOf(headed))[1][1].slice(-4)).toEqual([
      "page.header.content",
      "page.header.margin",
      "page.footer.content",
      "page.header.first",
    ]);
  });

  it("the user-defaults mode shows only the keys whose default differs from the factory", () => {
    const { settings } = windowWith(null, {
      "editor.defaults": { page: { theme: "dark", gap: 40, separator: "dashed" } },
      "defaults.settings": { page: { margin: { top: 100 } } },
    });
    const source = sourceOf(settings, { isUserShown: true });
    // The gap counts only while the pages stand apart.
    expect(userParams(source)).toEqual(["editor.page.theme", "page.margin.top", "editor.page.separator"]);
    expect(keysOf(source)).toEqual([
      ["view", ["editor.page.separator", "editor.page.theme"]],
      ["paper", ["page.margin.top"]],
    ]);
    expect(userParams(sourceOf(settings, { isPage: false }))).toEqual([]);
  });
});

describe("the paper", () => {
  it("a side that makes a table paper's two sides, in either order, gives that paper; else custom", () => {
    const landscape = paperWithSide(paperWithSide(a4, "width", 842), "height", 595);
    expect(landscape).toEqual({ format: "a4", width: 842, height: 595 });
    expect(paperWithSide(a4, "width", 600)).toEqual({ format: "custom", width: 600, height: 842 });
  });

  it("the rows send the paper to the store: width and height, word, orientation", () => {
    const { settings, doc } = windowWith("<!-- lumisoria v1 -->");
    const { actions, calls } = actionsOf(settings);
    set(sourceOf(settings), actions, "page.size.width", 842);
    set(sourceOf(settings), actions, "page.size.height", 595);
    expect(settings.paper).toEqual({ format: "a4", width: 842, height: 595 });
    set(sourceOf(settings), actions, "page.size", "letter");
    expect(settings.paper).toEqual({ format: "letter", width: 792, height: 612 });
    set(sourceOf(settings), actions, "page.orientation", "landscape");
    set(sourceOf(settings), actions, "page.orientation", "portrait");
    expect(settings.paper).toEqual({ format: "letter", width: 612, height: 792 });
    expect(calls.map(([name]) => name)).toEqual(["setPaper", "setPaper", "setPaper", "setPaper"]);
    expect(doc.line).toContain("letter");
  });
});

describe("zoom", () => {
  it("offers the words, then the percentages with an outside number in its place", () => {
    const [words, percents] = zoomChoices(110) as { items: { value: string; name: string }[] }[];
    expect(words.items.map((choice) => choice.value)).toEqual(["editor", "width", "height"]);
    expect(percents.items.map((choice) => choice.name)).toEqual([
      "25%",
      "50%",
      "75%",
      "100%",
      "110%",
      "125%",
      "150%",
      "200%",
      "300%",
      "400%",
    ]);
    expect(flatChoices(zoomChoices(100))).toHaveLength(12);
  });

  it("sends a percentage as a number and a word as it is", () => {
    const { settings } = windowWith(null);
    const setLayout = vi.fn();
    const actions = { ...actionsOf(settings).actions, setLayout };
    set(sourceOf(settings), actions, "editor.page.zoom", "150");
    set(sourceOf(settings), actions, "editor.page.zoom", "width");
    expect(setLayout.mock.calls).toEqual([
      ["editor.page.zoom", 150],
      ["editor.page.zoom", "width"],
    ]);
    expect(rowOf(sourceOf(settings, { zoomPercent: 87.6, pinch: null }), actions, "editor.page.zoom").title).toBe("Zoom (88 %)");
    expect(rowOf(sourceOf(settings, { pinch: 140.2 }), actions, "editor.page.zoom").title).toBe("Zoom (140 %)");
  });
});

describe("changed rows and going back", () => {
  it("names the value a row goes back to and puts it back", () => {
    const { settings, doc } = windowWith("<!-- lumisoria v1 page:{ margin:{ top:100 } } -->", {
      "editor.defaults": { page: { separator: "dashed" } },
    });
    const { actions } = actionsOf(settings);
    settings.setLayout("editor.page.separator", "full");
    const source = sourceOf(settings);
    expect([isChanged(source, "page.margin.top"), revertValue(source, "page.margin.top")]).toEqual([true, "48 pt"]);
    expect([isChanged(source, "editor.page.separator"), revertValue(source, "editor.page.separator")]).toEqual([true, "Dashed Line"]);
    expect(isChanged(source, "page.margin.bottom")).toBe(false);
    revert(source, actions, "page.margin.top");
    revert(source, actions, "editor.page.separator");
    expect(doc.line ?? "").not.toContain("margin");
    expect(settings.layoutParamDefaults["editor.page.separator"].value).toBe("dashed");
  });

  it("the sides count as changed only on a custom paper, and go back to the default paper's side", () => {
    const { settings } = windowWith("<!-- lumisoria v1 -->");
    const { actions } = actionsOf(settings);
    settings.setPaper({ format: "a4", width: 842, height: 595 });
    // Turned a4 is still a4: its sides are the default paper's, turned.
    expect([isChanged(sourceOf(settings), "page.size.width"), isChanged(sourceOf(settings), "page.orientation")]).toEqual([false, true]);
    settings.setPaper({ format: "custom", width: 900, height: 595 });
    const source = sourceOf(settings);
    expect([isChanged(source, "page.size.width"), revertValue(source, "page.size.width")]).toEqual([true, "842 pt"]);
    expect([isChanged(source, "page.size"), revertValue(source, "page.size")]).toEqual([true, "A4"]);
    revert(source, actions, "page.size.width");
    expect(settings.paper).toEqual({ format: "a4", width: 842, height: 595 });
    revert(sourceOf(settings), actions, "page.orientation");
    expect(settings.paper).toEqual(a4);
  });

  it("a header margin goes back to the factory margin; user-defaults mode goes back to the factory value", () => {
    const { settings } = windowWith('<!-- lumisoria v1 page:{ header:{ content:"| a |\\n|---|" margin:40 } } -->', {
      "defaults.settings": { page: { margin: { top: 100 } } },
    });
    const { actions, calls } = actionsOf(settings);
    const source = sourceOf(settings);
    expect(isChanged(source, "page.header.margin")).toBe(true);
    expect(revertValue(source, "page.header.margin")).toBe(`${String(settings.running.factory.header)} pt`);
    const user = sourceOf(settings, { isUserShown: true });
    expect(revertValue(user, "page.margin.top")).toBe("48 pt");
    revert(user, actions, "page.margin.top");
    expect(calls.at(-1)).toEqual(["resetLayoutToFactory", "page.margin.top"]);
    expect(settings.layoutParamDefaults["page.margin.top"].default).toBe(48);
  });
});

describe("variable names", () => {
  it.each([
    ["my title", "my-title"],
    ["  spaced \t out  ", "spaced-out"],
    ["größe_2", "größe_2"],
    ["a:b #c", "ab-c"],
    ["{{x}}", "x"],
    [" !? ", ""],
  ])("%j becomes %j", (typed, clean) => {
    expect(cleanName(typed)).toBe(clean);
  });
});
