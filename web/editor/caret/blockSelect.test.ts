import { describe, expect, it } from "vitest";
import { EditorSelection } from "@codemirror/state";
import { bareView } from "../core/testing";
import { blockwiseHead } from "./blockSelect";

// The head after Shift-Down or Shift-Up from the caret at ‸, shown as ⁋ in the text.
function after(marked: string, isDown: boolean): string | null {
  const at = marked.indexOf("‸");
  const text = marked.replace("‸", "");
  const view = bareView(text);
  view.dispatch({ selection: EditorSelection.cursor(at) });
  const head = blockwiseHead(view.state, isDown);
  return head === null ? null : text.slice(0, head) + "⁋" + text.slice(head);
}

describe("block-wise Shift-Up and Shift-Down", () => {
  it.each([
    ["from a paragraph's middle to its end", "one t‸wo\n\nnext", true, "one two⁋\n\nnext"],
    ["from a paragraph's end to the next block's end", "one two‸\n\nnext block", true, "one two\n\nnext block⁋"],
    ["one line down inside a block", "a‸b\ncd\nef", true, "ab\nc⁋d\nef"],
    [
      "into a table: its first row's end",
      "text‸\n\n| a | b |\n| --- | --- |\n| c | d |",
      true,
      "text\n\n| a | b |⁋\n| --- | --- |\n| c | d |",
    ],
    ["through a table over its delimiter row", "| a | b‸ |\n| --- | --- |\n| c | d |", true, "| a | b |\n| --- | --- |\n| c | d |⁋"],
    ["up from a heading's text start to the paragraph's start", "Intro text\n\n## ‸Title", false, "⁋Intro text\n\n## Title"],
    ["up inside a paragraph stops at its text start", "- it‸em", false, "- ⁋item"],
    ["past the last block: not taken", "only‸", true, null],
  ])("%s", (_, marked, isDown, expected) => {
    expect(after(marked, isDown)).toBe(expected);
  });
});
