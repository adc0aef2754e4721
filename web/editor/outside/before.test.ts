import { describe, expect, it } from "vitest";
import { EditorSelection } from "@codemirror/state";
import { bareView } from "../core/testing";
import { isOutsideBefore, startCodeOf, typeBefore } from "./before";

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
