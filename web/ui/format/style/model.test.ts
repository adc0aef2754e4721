import { describe, expect, it, vi } from "vitest";
import { EditorSelection, type Transaction, type TransactionSpec } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { EditorStore, type EditorSettings } from "../../../editor/editor.svelte";
import { bareView } from "../../../editor/core/testing";
import { createState } from "../../../editor/core/setup";
import { caretFormatState, FormatsSource, type CaretFormats, type PublishedFormats } from "../../../editor/outline/formats";
import { writeBlockSetting, writeOwnStyles } from "../../../editor/structure/blockSettings";
import { setCellLook, setColumnAlign } from "../../../editor/tables";
import { setImageText } from "../../../editor/pictures";
import { SettingsStore } from "../../../settings/settings.svelte";
import { createStored } from "../../../settings/stored";
import {
  documentGroups,
  isChanged,
  isInherited,
  isOverridden,
  isSameColor,
  isZero,
  keptOf,
  overrideGroups,
  paramsOf,
  set,
  styleGroups,
  type StyleGroup,
  type StyleSource,
} from "./model";
import { selectionOf, Selector, type Selection } from "./selection";
import { StylePanel, type PanelStores } from "./panel.svelte";
import { getPath, shown } from "../../../document";
import { say } from "../../../words";

// A document in a real editor state and settings store, with the caret at "‸".
function opened(marked: string, defaults: Record<string, unknown> = {}) {
  const caret = marked.indexOf("‸");
  const text = marked.slice(0, caret) + marked.slice(caret + 1);
  const storage = new Map<string, string>([["defaults.settings", JSON.stringify(defaults)]]);
  const settings = new SettingsStore(
    createStored({
      storage: () => ({
        getItem: (key: string) => storage.get(key) ?? null,
        setItem: (key: string, value: string) => void storage.set(key, value),
      }),
      isShot: () => false,
      share: async () => undefined,
    }),
  );
  const view = bareView(text);
  view.dispatch({ selection: EditorSelection.cursor(caret) });
  const editor = new EditorStore(() => settings as unknown as EditorSettings);
  const cm = view as EditorView;
  editor.connect({
    cm,
    controllers: {
      blocks: {
        setOwnStyles: (styles) => void writeOwnStyles(cm, styles as never),
        setOwnStyle: (path, value) => void writeBlockSetting(cm, path, value as string | number | null),
        setCellLook: (part, param, value) => void setCellLook(cm, part, param, value),
        setColumnAlign: (align) => void setColumnAlign(cm, align),
      },
      images: { setImageText: (field: "alt" | "title", next: string) => setImageText(cm, field, next) } as never,
    },
    load: (next) => view.setState(createState(next, { view: "text" })),
    reload: () => undefined,
    showWidth: () => undefined,
  });
  settings.readDocumentSettings();
  const selection = (): Selection => {
    const formats = caretFormatState(view.state);
    return selectionOf({ ...formats, own: formats.own && { ...formats.own, element: formats.own.from } } as CaretFormats, false);
  };
  const source = (): StyleSource => ({
    applied: settings.applied,
    formatOwnSettings: settings.formatOwnSettings,
    formatDefaults: settings.formatDefaults,
    documentSettings: settings.documentSettings,
    app: settings.app,
    theme: "light",
    selection: selection(),
  });
  return { view, settings, editor, selection, source, text: () => view.state.doc.toString() };
}

const line = (body: string) => `<!-- lumisoria v1\n${body}\n-->`;
const ids = (groups: StyleGroup[]) => groups.map((group) => [group.key, group.id]);
const byKey = (groups: StyleGroup[], key: string) => groups.find((group) => group.key === key)!;

describe("the groups of a selection", () => {
  it.each([
    [
      "bold text of a level-2 heading",
      "## A **b‸old** title",
      [
        ["colors", "colors"],
        ["text", "text"],
        ["heading", "heading"],
        ["heading.2", "block"],
        ["bold", "bold"],
      ],
    ],
    [
      "a paragraph",
      "Some ‸words",
      [
        ["colors", "colors"],
        ["text", "text"],
      ],
    ],
    [
      "a table header row",
      "| A‸ | B |\n| --- | --- |\n| 1 | 2 |",
      [
        ["colors", "colors"],
        ["text", "text"],
        ["table", "block"],
        ["table.header", "table.header"],
      ],
    ],
    [
      "a bullet item",
      "- it‸em",
      [
        ["colors", "colors"],
        ["text", "text"],
        ["list", "list"],
        ["list.bullet", "block"],
      ],
    ],
  ])("with the caret in %s", (_name, marked, expected) => {
    expect(ids(styleGroups(opened(marked).selection()))).toEqual(expected);
  });

  it("gives the Markdown view and a running row their own keys", () => {
    expect(selectionOf(caretFormatState(bareView("# A").state) as never, true).keys).toEqual(["markdown"]);
    expect(selectionOf({ running: true }, false).keys).toEqual(["text", "running"]);
  });

  it("overrides a table with its header, column and row cells, and a colour span after them", () => {
    const header = opened("| A‸ | B |\n| --- | --- |\n| 1 | 2 |").selection();
    expect(ids(overrideGroups(header))).toEqual([
      ["table", "override"],
      ["table.header", "header"],
      ["table.column", "column"],
    ]);
    const body = opened("| A | B |\n| --- | --- |\n| 1 | 2‸ |").selection();
    expect(ids(overrideGroups(body))).toEqual([
      ["table", "override"],
      ["table.column", "column"],
      ["table.row", "row"],
    ]);
  });
});

describe("the parameters of a group", () => {
  it("leave the block-only ones to a block's own group and show the shades of the drawn theme", () => {
    const doc = opened("![a‸](p.png)");
    const source = doc.source();
    const style = byKey(styleGroups(source.selection), "image");
    expect(paramsOf(style, source)).not.toContain("width");
    expect(paramsOf(style, source)).toContain("caption.font.family");
    expect(paramsOf(overrideGroups(source.selection)[0], source)).toContain("width");
    expect(paramsOf(byKey(styleGroups(source.selection), "colors"), source)).toEqual(["primary.light", "secondary.light"]);
    expect(paramsOf(byKey(styleGroups(source.selection), "colors"), { ...source, theme: "dark" })).toEqual([
      "primary.dark",
      "secondary.dark",
    ]);
  });

  it("offer the picture themes only while separate pictures are on", () => {
    const doc = opened("![a‸](p.png)");
    const source = doc.source();
    const own = overrideGroups(source.selection)[0];
    expect(paramsOf(own, source).filter((param) => param.startsWith("theme."))).toEqual([]);
    const on = { ...source, app: { functionality: { content: { images: { separate: true } } } } };
    expect(paramsOf(own, on).filter((param) => param.startsWith("theme."))).toEqual(["theme.separate"]);
    const custom = { ...on, selection: { ...on.selection, own: { ...on.selection.own!, settings: { theme: { separate: "custom" } } } } };
    expect(paramsOf({ ...own, own: { "theme.separate": "custom" } }, custom).filter((param) => param.startsWith("theme."))).toEqual([
      "theme.separate",
      "theme.light",
      "theme.dark",
    ]);
  });
});

describe("how a value reads", () => {
  it("is changed only where a revert has work to do", () => {
    const doc = opened(`${line("heading:{ color:blue 2:{ color:red } }")}\n\n## A‸b`);
    const source = doc.source();
    const groups = styleGroups(source.selection);
    expect(isChanged(source, byKey(groups, "heading.2"), "color")).toBe(true);
    expect(isChanged(source, byKey(groups, "text"), "color")).toBe(false);
    // The heading's blue is hidden by the level's red, and the text's colour by both.
    expect(isOverridden(source, byKey(groups, "heading"), "color")).toBe(true);
    expect(isOverridden(source, byKey(groups, "text"), "color")).toBe(true);
    expect(isOverridden(source, byKey(groups, "heading.2"), "color")).toBe(false);
    expect(isInherited(source, byKey(groups, "heading.2"), "color")).toBe(false);
    expect(isInherited(source, byKey(groups, "heading.2"), "font.family")).toBe(true);
  });

  it("is changed where the document lacks a default the user set", () => {
    const doc = opened(`${line("text:{ font:{ size:12 } }")}\n\nA‸b`, { text: { color: "green" } });
    const source = doc.source();
    expect(isChanged(source, byKey(styleGroups(source.selection), "text"), "color")).toBe(true);
  });

  it("is zero only while nothing above gives more", () => {
    const doc = opened(`${line("text:{ margin:{ bottom:0 } }\nheading:{ margin:{ top:0 } 3:{ margin:{ top:0 } } }")}\n\n### A‸b`);
    const source = doc.source();
    const groups = styleGroups(source.selection);
    expect(isZero(source, byKey(groups, "heading.3"), "margin.top")).toBe(true);
    expect(isZero(source, byKey(groups, "text"), "margin.bottom")).toBe(true);
    expect(isZero(source, byKey(groups, "heading.3"), "margin.bottom")).toBe(false);
    expect(isZero(source, byKey(groups, "heading.3"), "color")).toBe(false);
  });

  it("lists in the document section only the groups whose values matter", () => {
    const doc = opened(`${line("heading:{ 1:{ color:red } }\ntext:{ line:{ height:1.6 } }")}\n\nA‸b`);
    expect(documentGroups(doc.source()).map((group) => group.key)).toEqual(["heading.1"]);
  });

  it.each([
    [null, "primary", false, true],
    ["Red", "red", false, true],
    [null, "primary", true, false],
    ["#ff0000", "red", false, false],
  ])("colour %s against %s (link %s) is the same: %s", (a, b, isLink, expected) => {
    expect(isSameColor(a, b, isLink)).toBe(expected);
  });
});

describe("the writes of each section", () => {
  const cases: [string, string, (source: StyleSource) => StyleGroup, string, unknown, string][] = [
    [
      "style: heading.1 colour",
      "# A‸b",
      (source) => byKey(styleGroups(source.selection), "heading.1"),
      "color",
      "red",
      `${line("heading:{ 1:{ color:red } }")}\n\n# Ab`,
    ],
    [
      "style: a heading's colour set to what it inherits stores nothing",
      `${line("heading:{ color:blue }")}\n\n## A‸b`,
      (source) => byKey(styleGroups(source.selection), "heading.2"),
      "color",
      "blue",
      `${line("heading:{ color:blue }")}\n\n## Ab`,
    ],
    [
      "style: the text's colour back to primary",
      `${line("text:{ color:red }")}\n\nA‸b`,
      (source) => byKey(styleGroups(source.selection), "text"),
      "color",
      "primary",
      "Ab",
    ],
    [
      "style: a bold family",
      "**A‸b**",
      (source) => byKey(styleGroups(source.selection), "bold"),
      "font.family",
      "Serif",
      `${line("bold:{ font:{ family:Serif } }")}\n\n**Ab**`,
    ],
    [
      "override: a paragraph's own margin",
      "A‸b",
      (source) => overrideGroups(source.selection)[0],
      "margin.top",
      2,
      "<!-- margin:{ top:2 } -->\nAb",
    ],
    [
      "override: a heading's own colour equal to its role's stores nothing",
      "<!-- color:red -->\n# A‸b",
      (source) => overrideGroups(source.selection)[0],
      "color",
      "primary",
      "# Ab",
    ],
    [
      "override: a header cell's colour",
      "| A‸ | B |\n| --- | --- |\n| 1 | 2 |",
      (source) => byKey(overrideGroups(source.selection), "table.header"),
      "color",
      "red",
      "<!-- header:{ color:red } -->\n| A | B |\n| --- | --- |\n| 1 | 2 |",
    ],
    [
      "override: a column's alignment",
      "| A | B |\n| --- | --- |\n| 1 | 2‸ |",
      (source) => byKey(overrideGroups(source.selection), "table.column"),
      "align",
      "right",
      "| A | B |\n| --- | ---: |\n| 1 | 2 |",
    ],
  ];

  it.each(cases)("%s", (_name, marked, groupOf, param, value, after) => {
    const doc = opened(marked);
    const source = doc.source();
    set(source, doc.editor, groupOf(source), param, value);
    expect(doc.text()).toBe(after);
  });

  it("writes a picture's texts escaped, so they read back whole", () => {
    const doc = opened("![a‸](p.png)");
    doc.editor.setImageText("alt", 'one ] two ) "three"');
    doc.editor.setImageText("title", 'say "hi" )');
    expect(doc.text()).toBe('![one \\] two ) "three"](p.png "say \\"hi\\" )")');
    const own = doc.selection().own!;
    expect([own.alt, own.title]).toEqual(['one ] two ) "three"', 'say "hi" )']);
  });
});

describe("following the caret", () => {
  function clock() {
    const due: { run: () => void; ms: number; handle: number }[] = [];
    let count = 0;
    return {
      due,
      timer: {
        set: (run: () => void, ms: number) => {
          due.push({ run, ms, handle: ++count });
          return count;
        },
        clear: (handle: unknown) => {
          const at = due.findIndex((entry) => entry.handle === handle);
          if (at >= 0) due.splice(at, 1);
        },
      },
      fire: () => due.splice(0).forEach((entry) => entry.run()),
    };
  }
  const at = (keys: string[], element = 1, column = 0): Selection => ({
    keys,
    own: { key: keys.at(-1)!, element, settings: {} },
    column: { index: column, align: "", look: {} },
    row: { index: 1, isHeader: false, look: {} },
    span: null,
  });

  it("takes a new block after the pause, only the last of quick moves, and a cell move at once", () => {
    const time = clock();
    let current = at(["text"]);
    let isShown = true;
    const take = vi.fn();
    const selector = new Selector({ read: () => current, isShown: () => isShown, take, timer: time.timer });
    current = at(["text", "quote"], 2);
    selector.selectAt();
    current = at(["text", "table"], 3);
    selector.selectAt();
    expect(time.due.map((entry) => entry.ms)).toEqual([150]);
    expect(take).not.toHaveBeenCalled();
    time.fire();
    expect(take.mock.calls).toEqual([[current, "new"]]);
    current = at(["text", "table"], 3, 1);
    selector.selectAt();
    expect(take).toHaveBeenLastCalledWith(current, "cell");
    expect(time.due).toEqual([]);
    isShown = false;
    current = at(["text"], 4);
    selector.selectAt();
    expect(time.due).toEqual([]);
    selector.selectAt(true);
    expect(take).toHaveBeenLastCalledWith(current, "new");
    // Inline roles within the block, and the first block after none, keep the block.
    current = at(["text", "bold"], 4);
    selector.selectAt(true);
    expect(take).toHaveBeenLastCalledWith(current, "block");
    current = { ...at(["text"]), own: null };
    selector.selectAt(true);
    current = at(["text", "heading", "heading.1"], 5);
    selector.selectAt(true);
    expect(take).toHaveBeenLastCalledWith(current, "block");
  });
});

describe("what a group keeps while filtered", () => {
  it("keeps the set and used parameters, not the inherited, zero or overridden ones", () => {
    const doc = opened(`${line("heading:{ color:blue 2:{ color:red } }")}\n\n## A‸b`);
    const source = doc.source();
    const groups = styleGroups(source.selection);
    const kept = (key: string) => {
      const group = byKey(groups, key);
      return keptOf(source, group, paramsOf(group, source));
    };
    expect(kept("heading.2")).toMatchObject({ color: "red", "font.size": null });
    expect(kept("heading.2")).not.toHaveProperty("font.family");
    expect(kept("heading.2")).not.toHaveProperty("break.before");
    expect(kept("heading")).not.toHaveProperty("color");
    expect(kept("heading")).toHaveProperty("font.weight", null);
    const own = opened("<!-- margin:{ top:2 } -->\nA‸b");
    const ownGroup = overrideGroups(own.selection())[0];
    expect(keptOf(own.source(), ownGroup, paramsOf(ownGroup, own.source()))).toEqual({ "margin.top": 2 });
  });
});

// The panel over a real document, its blocks counted by the formats source; `isEmpty` starts it as a
// window does before its document is in.
function paneled(
  marked: string,
  defaults: Record<string, unknown> = {},
  instantly?: (run: () => void) => void,
  { isEmpty = false, stores = {} }: { isEmpty?: boolean; stores?: Partial<PanelStores> } = {},
) {
  const doc = opened(marked, defaults);
  const theme = { value: "light" as "light" | "dark" };
  let published: PublishedFormats | null = null;
  const formats = new FormatsSource(
    (next) => (published = next),
    () => undefined,
  );
  // Each edit reaches the source, which maps the block's start through it as the editor's does.
  const dispatch = doc.view.dispatch.bind(doc.view);
  doc.view.dispatch = ((...specs: TransactionSpec[]) => {
    const before = doc.view.state;
    dispatch(...specs);
    const [first] = specs;
    const tr = first instanceof Object && "startState" in first ? (first as Transaction) : before.update(...(specs as TransactionSpec[]));
    formats.update({ docChanged: tr.docChanged, selectionSet: true, transactions: [tr], changes: tr.changes, state: doc.view.state });
  }) as EditorView["dispatch"];
  const loaded = { isIn: !isEmpty };
  const panel = new StylePanel({
    settings: doc.settings as never,
    editor: doc.editor as never,
    formats: () => {
      formats.send(loaded.isIn ? doc.view.state : bareView("").state);
      return published!;
    },
    isMarkdown: () => false,
    isShown: () => true,
    theme: () => theme.value,
    listFonts: async () => [],
    systemFontName: async () => null,
    weights: async () => [],
    instantly,
    ...stores,
  });
  panel.selectAt(true);
  panel.snapshotAll();
  const groupOf = (key: string, section = "style") =>
    [...panel.styleGroups, ...panel.overrideGroups].find((group) => group.key === key && group.section === section)!;
  const rowOf = (key: string, param: string, section = "style") =>
    panel.rowsOf(groupOf(key, section), true).find((row) => row.param === param)!;
  return {
    ...doc,
    panel,
    theme,
    groupOf,
    rowOf,
    loaded,
    kept: (key: string, section?: string) => panel.keptOf(groupOf(key, section)),
  };
}

describe("fold motion while following the caret", () => {
  it("shows a new block at once, and lets a move to another cell of the table move", () => {
    const instant: string[][] = [];
    const doc = paneled("# H\n\n| a‸ | b |\n| - | - |\n| c | d |", {}, (run) => {
      run();
      instant.push(doc.panel.selection.keys);
    });
    instant.length = 0;
    const caretAt = (text: string) => {
      const at = doc.view.state.doc.toString().indexOf(text);
      doc.view.dispatch({ selection: EditorSelection.cursor(at) });
      doc.panel.selectAt(true);
    };
    caretAt("b |");
    expect([instant, doc.panel.selection.column?.index]).toEqual([[], 1]);
    caretAt("H");
    expect(instant).toEqual([["text", "heading", "heading.1"]]);
  });
});

describe("what the user chose for a group", () => {
  it("stays while the block does: its first block after none, an inline role within it; another block filters anew", () => {
    const doc = paneled("# T‸itle with **bold**\n\nText.", {}, undefined, { isEmpty: true });
    expect(doc.panel.selection.keys).toEqual(["text"]);
    doc.panel.toggleFilter(doc.groupOf("text"));
    expect(doc.kept("text")).toBeNull();
    doc.loaded.isIn = true;
    doc.panel.selectAt(true);
    expect([doc.kept("text"), doc.kept("heading.1")]).toEqual([null, expect.any(Object)]);
    doc.panel.toggleFilter(doc.groupOf("heading.1"));
    const caretAt = (text: string) => {
      doc.view.dispatch({ selection: EditorSelection.cursor(doc.view.state.doc.toString().indexOf(text) + 1) });
      doc.panel.selectAt(true);
    };
    caretAt("bold");
    expect(doc.panel.selection.keys).toContain("bold");
    expect([doc.kept("text"), doc.kept("heading.1"), doc.kept("bold")]).toEqual([null, null, expect.any(Object)]);
    caretAt("Text.");
    expect(doc.kept("text")).toEqual(expect.any(Object));
  });

  it("stays when a change writes the settings line above the block", () => {
    const doc = paneled("# Re‸port\n\nText.");
    doc.panel.toggleFilter(doc.groupOf("heading.1"));
    doc.editor.setStyle("heading.1", "color", "red");
    doc.panel.follow();
    doc.panel.selectAt(true);
    expect(doc.text()).toMatch(/^<!-- lumisoria v1\nheading:\{ 1:\{ color:red \} \}/);
    expect(doc.kept("heading.1")).toBeNull();
    expect(doc.panel.shownParams(doc.groupOf("text"))).toContain("color");
  });
});

describe("snapshots following changes", () => {
  it("refresh the groups a change did not touch, keeping what a deeper group took over", () => {
    const doc = paneled(`${line("heading:{ color:blue 2:{ color:red } }")}\n\n## A‸b`);
    expect(doc.kept("heading")).not.toHaveProperty("color");
    expect(doc.kept("heading")).toHaveProperty("font.weight", null);
    doc.editor.setStyle("heading.2", "font.weight", 300);
    doc.panel.follow();
    expect(doc.kept("heading")).toHaveProperty("font.weight", null);
    expect(doc.kept("heading.2")).not.toHaveProperty("font.weight");
    doc.editor.setStyle("heading.2", "color", null);
    doc.panel.follow();
    // The level no longer hides the headings' colour; the level keeps what it had to revert to.
    expect(doc.kept("heading")).toHaveProperty("color", "blue");
    expect(doc.kept("heading.2")).toHaveProperty("color", "red");
  });

  it("carry the colours group to the shades of the new theme", () => {
    const doc = paneled(`${line("colors:{ primary:{ light:#101010 dark:#eeeeee } }")}\n\nA‸b`);
    expect(doc.kept("colors")).toHaveProperty("primary.light", "#101010");
    doc.theme.value = "dark";
    doc.panel.follow();
    expect(doc.kept("colors")).toHaveProperty("primary.dark", "#eeeeee");
    expect(doc.kept("colors")).not.toHaveProperty("primary.light");
    expect(doc.panel.shownParams(doc.groupOf("colors"))).toContain("primary.dark");
  });

  it("give a block's own snapshot the values set in it since, to revert to none", () => {
    const doc = paneled("<!-- margin:{ top:2 } -->\nA‸b");
    expect(doc.kept("text", "override")).toEqual({ "margin.top": 2 });
    doc.editor.setOwnStyle("margin.bottom", 3);
    doc.panel.selectAt(true);
    expect(doc.kept("text", "override")).toEqual({ "margin.top": 2, "margin.bottom": null });
    expect(doc.panel.isRevertible(doc.rowOf("text", "margin.bottom", "override"))).toBe(true);
  });
});

describe("the revert texts", () => {
  const label = (doc: ReturnType<typeof paneled>, key: string, param: string) => {
    const group = doc.groupOf(key);
    if (doc.panel.keptOf(group)) doc.panel.toggleFilter(group);
    const { key: text, values } = doc.panel.revertLabel(doc.rowOf(key, param));
    return say(text, values ?? {});
  };
  it.each([
    ["a level back to all headings", line("heading:{ 2:{ color:red } }") + "\n\n## A‸b", {}, "heading.2", "color", /that of all headings$/],
    [
      "a list kind back to all lists",
      line("list:{ bullet:{ color:red } }") + "\n\n- A‸b",
      {},
      "list.bullet",
      "color",
      /that of all lists$/,
    ],
    [
      "a level's font back to the text's",
      line("heading:{ 2:{ font:{ family:Mono } } }") + "\n\n## A‸b",
      {},
      "heading.2",
      "font.family",
      /font back to that of the text$/,
    ],
    [
      "a level's font back to the headings'",
      line("heading:{ font:{ family:Serif } 2:{ font:{ family:Mono } } }") + "\n\n## A‸b",
      {},
      "heading.2",
      "font.family",
      /font back to that of headings$/,
    ],
    [
      "a level back to the user's default",
      line("heading:{ 2:{ color:red } }") + "\n\n## A‸b",
      { heading: { 2: { color: "green" } } },
      "heading.2",
      "color",
      /back to green$/,
    ],
  ])("set %s", (_name, text, defaults, key, param, expected) => {
    expect(label(paneled(text, defaults), key, param)).toMatch(expected);
  });

  it("name the factory value in the user's defaults", () => {
    const doc = paneled("A‸b", { text: { font: { size: 14 } } });
    doc.panel.isUserShown = true;
    const factory = doc.panel.revertLabel(doc.rowOf("text", "font.size"));
    expect(factory.key).toBe("format.back.factory");
    expect(factory.values?.value).toBe(String(getPath(shown({}, "text"), "font.size")));
  });
});

describe("what the panel asks the program", () => {
  it("asks a family's weights once for all its rows and rebuilds until the answer", async () => {
    const asked: string[] = [];
    let answer = (_weights: number[]) => {};
    const { panel, groupOf } = paneled("## He‸ading\n\nText.", {}, undefined, {
      stores: { weights: (family) => (asked.push(family), new Promise<number[]>((done) => (answer = done))) },
    });
    const weightRows = () =>
      ["text", "heading.2"].map((key) => panel.rowsOf(groupOf(key), true).find((row) => row.param === "font.weight")!);
    weightRows();
    weightRows();
    expect(asked).toEqual([""]);
    answer([400, 700]);
    await vi.waitFor(() => expect(weightRows()[0].props?.choices).toHaveLength(2));
    expect(asked).toEqual([""]);
  });

  it("shows the name the last start was told until this start's answer, and keeps only a new one", async () => {
    for (const [known, answer, kept] of [
      ["Old Sans", "DejaVu Sans", ["DejaVu Sans"]],
      ["DejaVu Sans", "DejaVu Sans", []],
      [null, null, []],
    ] as const) {
      const keeps: (string | null)[] = [];
      let reply = (_name: string | null) => {};
      const { panel, rowOf } = paneled("Te‸xt.", {}, undefined, {
        stores: {
          systemFontName: () => new Promise((done) => (reply = done)),
          knownSystemFont: { read: () => known, keep: (name) => void keeps.push(name) },
        },
      });
      const systemChoice = () => (rowOf("text", "font.family").props?.choices as { name: string }[])[0].name;
      expect(systemChoice()).toBe(known ? say("format.fonts.named", { name: known }) : say("format.fonts.system"));
      panel.listFonts();
      reply(answer);
      await vi.waitFor(() => expect(panel.systemFont).toBe(answer));
      expect(keeps).toEqual(kept);
    }
  });

  it("shows the system font's name without waiting for the font list", async () => {
    let list = (_fonts: never[]) => {};
    const { panel } = paneled("Te‸xt.", {}, undefined, {
      stores: {
        listFonts: () => new Promise((done) => (list = done)),
        systemFontName: async () => "DejaVu Sans",
      },
    });
    panel.listFonts();
    await vi.waitFor(() => expect(panel.systemFont).toBe("DejaVu Sans"));
    expect(panel.fonts).toEqual([]);
    list([]);
  });
});
