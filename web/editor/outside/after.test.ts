import { describe, expect, it } from "vitest";
import { EditorSelection } from "@codemirror/state";
import { undo } from "@codemirror/commands";
import { bareView } from "../core/testing";
import { endBlockOf, isOutsideAfter, outsideKeymap, typeOutside } from "./after";

const caret = "‸";

function viewOf(marked: string) {
  const view = bareView(marked.replace(caret, ""));
  view.dispatch({ selection: EditorSelection.cursor(Math.max(0, marked.indexOf(caret))) });
  return view;
}

const press = (view: ReturnType<typeof viewOf>, key: string) => outsideKeymap.find((b) => b.key === key)!.run!(view);

const shown = (view: ReturnType<typeof viewOf>) => {
  const text = view.state.doc.toString();
  const head = view.state.selection.main.head;
  return text.slice(0, head) + caret + text.slice(head);
};

describe("the place after a table or code block that ends the document", () => {
  it.each([
    ["Intro\n\n| a | b |\n| --- | --- |\n| 1 | 2 |\n", "table"],
    ["Intro\n\n| a | b |\n| --- | --- |\n| 1 | 2 |", "table"],
    ["Intro\n\n```\ncode here\n```\n", "code"],
    ["~~~js\nlet x\n~~~", "code"],
  ])("exists when the block's last line is the text's last: %j", (text, kind) => {
    expect(endBlockOf(bareView(text).state)?.kind).toBe(kind);
  });

  it.each(["| a | b |\n| --- | --- |\n| 1 | 2 |\n\nAfter.\n", "| a | b |\n| --- | --- |\n| 1 | 2 |\n\n\n", "```\n```\n", "Only text.\n"])(
    "is absent when text or an empty paragraph ends the document: %j",
    (text) => {
      expect(endBlockOf(bareView(text).state)).toBeNull();
    },
  );

  it.each([
    ["Mod-End from the top", "‸Intro\n\n| a | b |\n| --- | --- |\n| 1 | 2 |\n", "Mod-End"],
    ["Down from the last row", "Intro\n\n| a | b |\n| --- | --- |\n| 1 | ‸2 |\n", "ArrowDown"],
    ["Right at the last cell's end", "Intro\n\n| a | b |\n| --- | --- |\n| 1 | 2‸ |\n", "ArrowRight"],
  ])("%s reaches it, and typed text starts a paragraph after the table", (_, marked, key) => {
    const view = viewOf(marked);
    expect(press(view, key)).toBe(true);
    expect(isOutsideAfter(view.state)).toBe(true);
    expect(typeOutside(view, "xyz")).toBe(true);
    expect(shown(view)).toBe("Intro\n\n| a | b |\n| --- | --- |\n| 1 | 2 |\n\nxyz‸\n");
    expect(isOutsideAfter(view.state)).toBe(false);
  });

  it.each([
    ["Mod-End", "‸Intro\n\n```\ncode here\n```\n"],
    ["ArrowDown", "Intro\n\n```\ncode ‸here\n```\n"],
    ["ArrowRight", "Intro\n\n```\ncode here‸\n```\n"],
  ])("%s leaves a final code block, and typed text lands after its closing fence", (key, marked) => {
    const view = viewOf(marked);
    expect(press(view, key)).toBe(true);
    typeOutside(view, "xyz");
    expect(shown(view)).toBe("Intro\n\n```\ncode here\n```\n\nxyz‸\n");
  });

  it.each([
    ["```\nlet x = 1‸\n", "```\nlet x = 1\n```\n\nxyz‸\n"],
    ["Intro\n\n~~~~\nx‸", "Intro\n\n~~~~\nx\n~~~~\n\nxyz‸"],
  ])("leaving an open fence at the end closes it before the new paragraph: %j", (marked, after) => {
    const view = viewOf(marked);
    expect(press(view, "ArrowDown")).toBe(true);
    typeOutside(view, "xyz");
    expect(shown(view)).toBe(after);
  });

  it("Enter there opens an empty paragraph; Backspace goes back into the block unchanged", () => {
    const view = viewOf("‸| a |\n| --- |\n| 1 |");
    press(view, "Mod-End");
    expect(press(view, "Enter")).toBe(true);
    expect(shown(view)).toBe("| a |\n| --- |\n| 1 |\n\n‸");
    const back = viewOf("‸```\ncode\n```");
    press(back, "Mod-End");
    expect(press(back, "Backspace")).toBe(true);
    expect(shown(back)).toBe("```\ncode‸\n```");
    expect(isOutsideAfter(back.state)).toBe(false);
  });

  it("takes no key where no block ends the document, or away from its last line", () => {
    expect(press(viewOf("Text‸\n"), "Mod-End")).toBe(false);
    expect(press(viewOf("| a‸ |\n| --- |\n| 1 |\n"), "ArrowDown")).toBe(false);
    expect(press(viewOf("```\nco‸de\n```\n"), "ArrowRight")).toBe(false);
  });

  it("is where Undo of a paragraph typed there puts the caret back, so what is typed next starts a paragraph again", () => {
    const view = viewOf("‸Intro\n\n| a | b |\n| --- | --- |\n| 1 | 2 |\n");
    press(view, "Mod-End");
    typeOutside(view, "xyz");
    expect(undo(view)).toBe(true);
    expect(view.state.doc.toString()).toBe("Intro\n\n| a | b |\n| --- | --- |\n| 1 | 2 |\n");
    expect(isOutsideAfter(view.state)).toBe(true);
    expect(typeOutside(view, "abc")).toBe(true);
    expect(shown(view)).toBe("Intro\n\n| a | b |\n| --- | --- |\n| 1 | 2 |\n\nabc‸\n");
  });
});
