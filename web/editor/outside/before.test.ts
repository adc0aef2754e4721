import { describe, expect, it } from "vitest";
import { EditorSelection } from "@codemirror/state";
import { bareView } from "../core/testing";
import { isOutsideBefore, startCodeOf, startTableOf, toBeforeTable, typeBefore } from "./before";

const viewOf = (text: string, at: number) => {
  const view = bareView(text);
  view.dispatch({ selection: EditorSelection.cursor(at) });
  return view;
};

describe("the place before a code block that opens the document", () => {
  it.each([
    ["```\ncode\n```\n", 4],
    ["~~~js\nlet x\n~~~", 6],
    ["```\nopen to the end", 4],
  ])("exists for %j, the code starting at %i", (text, inside) => {
    expect(startCodeOf(bareView(text).state)?.inside).toBe(inside);
  });

  it.each(["```\n```\n", "Text\n\n```\ncode\n```", "    indented code\n"])("is absent for %j", (text) => {
    expect(startCodeOf(bareView(text).state)).toBeNull();
  });

  it("takes a caret put into the hidden fence line to the document's start", () => {
    expect(viewOf("```js\ncode\n```", 3).state.selection.main.head).toBe(0);
    expect(viewOf("```js\ncode\n```", 8).state.selection.main.head).toBe(8);
    expect(viewOf("Text\n\n```\ncode\n```", 2).state.selection.main.head).toBe(2);
  });

  it.each([
    ["a letter", "x", "x\n\n```\ncode\n```", 1],
    ["Enter", "", "\n\n```\ncode\n```", 0],
  ])("typing %s makes a paragraph above the block", (_, typed, text, head) => {
    const view = viewOf("```\ncode\n```", 0);
    expect(isOutsideBefore(view.state)).toBe(true);
    expect(typeBefore(view, typed)).toBe(true);
    expect(view.state.doc.toString()).toBe(text);
    expect(view.state.selection.main.head).toBe(head);
  });

  it("types nothing elsewhere", () => {
    expect(typeBefore(viewOf("```\ncode\n```", 5), "x")).toBe(false);
  });
});

describe("the place before a table that opens the document", () => {
  const table = "| a | b |\n| --- | --- |\n| 1 | 2 |\n";

  it.each([
    [table, 0, 2],
    ["<!-- align:center -->\n" + table, 22, 24],
  ])("lies at the first row's start in %j", (text, before, inside) => {
    expect(startTableOf(bareView(text).state)).toEqual({ before, inside });
  });

  it.each(["Text\n\n" + table, "> | a |\n> | --- |\n"])("is absent for %j", (text) => {
    expect(startTableOf(bareView(text).state)).toBeNull();
  });

  it("is reached by Left from the first cell, and typing there makes a paragraph above the table", () => {
    const view = viewOf(table, 2);
    expect(isOutsideBefore(view.state)).toBe(false);
    expect(toBeforeTable(view)).toBe(true);
    expect(view.state.selection.main.head).toBe(0);
    expect(isOutsideBefore(view.state)).toBe(true);
    expect(typeBefore(view, "x")).toBe(true);
    expect(view.state.doc.toString()).toBe("x\n\n" + table);
    expect(view.state.selection.main.head).toBe(1);
  });

  it("is left by any other move, and a click at the row's start means the first cell", () => {
    const view = viewOf(table, 2);
    toBeforeTable(view);
    view.dispatch({ selection: EditorSelection.cursor(0) });
    expect(isOutsideBefore(view.state)).toBe(false);
    expect(view.state.selection.main.head).toBe(2);
    expect(toBeforeTable(viewOf(table, 3))).toBe(false);
  });
});
