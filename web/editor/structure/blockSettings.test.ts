import { describe, expect, test } from "vitest";
import { EditorState, type TransactionSpec } from "@codemirror/state";
import { undoDepth } from "@codemirror/commands";
import type { EditorView } from "@codemirror/view";
import { dialectLanguage, readBlockSettings } from "../../document";
import { blockAt, writeBlockSetting, writeOwnStyles } from "./blockSettings";
import { bareView, parsedToEnd } from "../core/testing";
import type { StateOptions } from "../core/setup";

// A parsed state; "^" marks the position and is taken out.
const marked = (text: string) => {
  const pos = text.indexOf("^");
  const doc = text.slice(0, pos) + text.slice(pos + 1);
  const state = parsedToEnd(EditorState.create({ doc, extensions: dialectLanguage() }));
  return { state, pos };
};

// A view whose caret stands at the "^" mark, recording the labels of what it dispatches.
const viewAt = (text: string, options: StateOptions = { view: "text" }) => {
  const pos = text.indexOf("^");
  const view = bareView(text.slice(0, pos) + text.slice(pos + 1), options);
  view.dispatch({ selection: { anchor: pos } });
  const labels: unknown[] = [];
  const dispatch = view.dispatch.bind(view);
  view.dispatch = ((spec: TransactionSpec) => {
    labels.push(spec.userEvent);
    dispatch(spec);
  }) as EditorView["dispatch"];
  return { view, labels };
};

const lineText = (view: EditorView, n: number) => view.state.doc.line(n).text;

describe("the block at a position", () => {
  test.each([
    [
      "a paragraph under its comment",
      "Intro\n\n<!-- align:center -->\nTe^xt",
      { key: "text", from: 29, line: 3, settings: { align: "center" }, prefix: "" },
    ],
    [
      "the comment line gives its block",
      "Intro\n\n<!-- align:c^enter -->\nText",
      { key: "text", from: 29, line: 3, settings: { align: "center" }, prefix: "" },
    ],
    ["the end of a block looks before", "Intro^\n\nText", { key: "text", from: 0, line: null, settings: {}, prefix: "" }],
    ["the leading blanks are the prefix", "Intro\n\n  Te^xt", { key: "text", from: 7, line: null, settings: {}, prefix: "  " }],
    [
      "a picture in a quote with its comment",
      "> <!-- align:right -->\n> ![a](b^.png)",
      { key: "image", from: 23, line: 1, settings: { align: "right" }, prefix: "> " },
    ],
    [
      "a quote picture's comment line",
      "> <!-- al^ign:right -->\n> ![a](b.png)",
      { key: "image", from: 23, line: 1, settings: { align: "right" }, prefix: "> " },
    ],
    ["a picture in a nested quote", "> > ![a](b^.png)", { key: "image", from: 0, line: null, settings: {}, prefix: "> > " }],
    [
      "a comment outside the quote is the quote's",
      "<!-- align:right -->\n> ![a](b^.png)",
      { key: "image", from: 21, line: null, settings: {}, prefix: "> " },
    ],
    [
      "an ordinary comment above a quote picture is the quote's",
      "> <!-- no^te -->\n> ![a](b.png)",
      { key: "quote", from: 0, line: null, settings: {}, prefix: "" },
    ],
    [
      "the quote itself on a text line",
      "<!-- align:right -->\n> wo^rds\n>\n> ![a](b.png)",
      { key: "quote", from: 21, line: 1, settings: { align: "right" }, prefix: "" },
    ],
  ])("%s", (_name, text, expected) => {
    const { state, pos } = marked(text);
    const { node, ...block } = blockAt(state, pos)!;
    const line = expected.line === null ? null : state.doc.line(expected.line);
    expect(block).toEqual({ ...expected, line: line && { from: line.from, to: line.to, text: line.text } });
    expect(state.doc.lineAt(node.from).from).toBe(block.from);
  });

  test.each([
    ["a blank line between blocks", "Intro\n^\nText"],
    ["a rule", "A\n\n--^-"],
    ["an ordinary comment", "<!-- no^te -->\n\nText"],
    ["an empty document", "^"],
  ])("none at %s", (_name, text) => {
    const { state, pos } = marked(text);
    expect(blockAt(state, pos)).toBeNull();
  });
});

describe("writing a block setting", () => {
  test("a new comment goes above the block and the caret stays on the block", () => {
    const { view, labels } = viewAt("Intro\n\n^Text");
    expect(writeBlockSetting(view, "align", "center")).toBe(true);
    expect(readBlockSettings(lineText(view, 3), "text")).toEqual({ align: "center" });
    const head = view.state.selection.main.head;
    expect(view.state.sliceDoc(head, head + 4)).toBe("Text");
    expect(labels).toEqual(["format.block"]);
  });

  test("a setting joins the others, with the label given", () => {
    const { view, labels } = viewAt("<!-- align:center -->\n## Ti^tle");
    expect(writeBlockSetting(view, "color", "red", "format.heading")).toBe(true);
    expect(view.state.doc.lines).toBe(2);
    expect(readBlockSettings(lineText(view, 1), "heading.2")).toEqual({ align: "center", color: "red" });
    expect(labels).toEqual(["format.heading"]);
  });

  test("removing the last setting removes the comment line", () => {
    const { view } = viewAt("Intro\n\n<!-- align:center -->\nTe^xt");
    expect(writeBlockSetting(view, "align", null)).toBe(true);
    expect(view.state.doc.toString()).toBe("Intro\n\nText");
    expect(view.state.sliceDoc(view.state.selection.main.head)).toBe("xt");
  });

  test("the same setting again changes nothing and adds no undo step", () => {
    const { view } = viewAt("Intro\n\n<!-- align:center -->\nTe^xt");
    const depth = undoDepth(view.state);
    expect(writeBlockSetting(view, "align", "center")).toBe(false);
    expect(writeBlockSetting(view, "color", null)).toBe(false);
    expect(undoDepth(view.state)).toBe(depth);
    expect(view.state.doc.toString()).toBe("Intro\n\n<!-- align:center -->\nText");
  });

  test("a comment that does not read for the block stays and a new line goes below it", () => {
    const { view } = viewAt("Intro\n\n<!-- font:{ size:1.5 } -->\nTe^xt");
    expect(writeBlockSetting(view, "align", "right")).toBe(true);
    expect(lineText(view, 3)).toBe("<!-- font:{ size:1.5 } -->");
    expect(readBlockSettings(lineText(view, 4), "text")).toEqual({ align: "right" });
    expect(blockAt(view.state, view.state.selection.main.head)?.settings).toEqual({ align: "right" });
  });

  test("nothing happens at a blank line", () => {
    // The formatted view keeps the caret off hidden blank lines; the Markdown view shows them.
    const { view, labels } = viewAt("Intro\n^\nText", { view: "markdown" });
    expect(writeBlockSetting(view, "align", "center")).toBe(false);
    expect(view.state.doc.toString()).toBe("Intro\n\nText");
    expect(labels).toEqual([]);
  });

  test.each([
    ["a picture in a quote takes a comment inside the quote", "> words\n>\n> ![a](b^.png)", 3, "> <!-- align:right -->"],
    ["a comment above the quote stays the quote's", "<!-- align:center -->\n> ![a](b^.png)", 2, "> <!-- align:right -->"],
  ])("%s", (_name, text, line, expected) => {
    const { view } = viewAt(text);
    expect(writeBlockSetting(view, "align", "right")).toBe(true);
    expect(lineText(view, line)).toBe(expected);
    const block = blockAt(view.state, view.state.selection.main.head);
    expect([block?.key, block?.settings]).toEqual(["image", { align: "right" }]);
  });
});

describe("writing own styles", () => {
  test("the styles replace the settings, keeping numbered columns and rows", () => {
    const { view } = viewAt("<!-- align:center column:{ 2:{ color:red } } -->\n| a | b |\n| - | - |\n| 1 | ^2 |");
    expect(writeOwnStyles(view, { border: { style: "dashed" } })).toBe(true);
    expect(readBlockSettings(lineText(view, 1), "table")).toEqual({ border: { style: "dashed" }, column: { 2: { color: "red" } } });
  });

  test("no styles on a block without parts remove its comment", () => {
    const { view } = viewAt("<!-- align:center -->\nTe^xt");
    expect(writeOwnStyles(view, {})).toBe(true);
    expect(view.state.doc.toString()).toBe("Text");
  });
});
