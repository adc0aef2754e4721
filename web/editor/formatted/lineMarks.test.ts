import { parsedToEnd } from "../core/testing";
import { describe, expect, test } from "vitest";
import { EditorSelection, EditorState } from "@codemirror/state";
import { dialectLanguage } from "../../document";
import { contentStart, lineMarkCaret, previousContentEnd } from "./lineMarks";

const stateOf = (doc: string) => {
  return parsedToEnd(EditorState.create({ doc, extensions: [dialectLanguage(), lineMarkCaret()] }));
};

describe("line marks", () => {
  test.each([
    ["## Title", 3],
    ["> > quoted", 4],
    ["- [ ] task", 6],
    ["12. item", 4],
    ["#", 0],
    ["-", 0],
    ["#tag", 0],
  ])("the content of %j starts at %i", (doc, start) => {
    expect(contentStart(stateOf(doc), 1)).toBe(start);
  });

  test("a caret put inside a heading's marks stands before its first visible character", () => {
    const state = stateOf("Text\n\n## Head").update({ selection: { anchor: 7 }, userEvent: "select.pointer" }).state;
    expect(state.selection.main.head).toBe(9);
  });

  test("the previous content line passes blank lines and code fences", () => {
    expect(previousContentEnd(stateOf("- a\n\n\n- b"), 4)).toBe(3);
    expect(previousContentEnd(stateOf("```\ncode\n```\nafter"), 4)).toBe(8);
  });

  test("deleting an escaped character takes its backslash along", () => {
    const state = stateOf("a \\* b");
    const after = state.update({ changes: { from: 3, to: 4 }, userEvent: "delete.backward" }).state;
    expect(after.doc.toString()).toBe("a  b");
  });

  test("deleting from a paragraph to the start of a heading joins the heading's text without its marks", () => {
    const state = stateOf("Para text\n## Head").update({ selection: EditorSelection.range(4, 10) }).state;
    const after = state.update({ changes: { from: 4, to: 10 }, userEvent: "delete.backward" }).state;
    expect(after.doc.toString()).toBe("ParaHead");
  });
});
