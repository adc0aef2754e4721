import { describe, expect, it } from "vitest";
import { EditorSelection } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { bareView } from "../core/testing";
import { deleteQuotePair, quoteSelection } from "./quotes";

// A text with the selection between « and » (a caret at ‸), written back the same way.
function view(marked: string, kind: "text" | "markdown" = "text"): EditorView {
  const from = marked.search(/[«‸]/);
  const to = marked.includes("»") ? marked.indexOf("»") - 1 : from;
  const bare = bareView(marked.replace(/[«»‸]/g, ""), { view: kind });
  bare.dispatch({ selection: EditorSelection.range(from, to) });
  return bare;
}

function marked(v: EditorView): string {
  const { from, to, empty } = v.state.selection.main;
  const text = v.state.doc.toString();
  return empty ? text.slice(0, from) + "‸" + text.slice(from) : text.slice(0, from) + "«" + text.slice(from, to) + "»" + text.slice(to);
}

function typeQuote(text: string, char: string, kind: "text" | "markdown" = "text"): string | null {
  const v = view(text, kind);
  const spec = quoteSelection(v.state, char);
  if (!spec) return null;
  v.dispatch(spec);
  return marked(v);
}

describe("quotes typed over a selection", () => {
  it.each([
    ["wrap a word", "a «word» b", "“", "a “«word»” b"],
    ["unwrap the same selection", "a “«word»” b", "“", "a «word» b"],
    ["unwrap with the quotes selected", "a «“word”» b", "”", "a «word» b"],
    ["the closing character finds its pair", "a «word» b", "”", "a “«word»” b"],
    ["singles", "a «word» b", "‘", "a ‘«word»’ b"],
    ["straight quotes", "a «word» b", '"', 'a "«word»" b'],
    ["outside whitespace stays out", "a« word »b", "“", "a “«word»” b"],
    ["the whole text of a bold word: quotes outside the marks", "a **«bold»** b", '"', 'a "**«bold»**" b'],
    ["unwrap around bold marks", 'a "**«bold»**" b', '"', "a **«bold»** b"],
    ["an apostrophe inside does not stop single quotes coming off", "‘«it's»’", "‘", "«it's»"],
    ["another double quote inside keeps them", "“«a “b” c»”", "“", "““«a “b” c»””"],
    ["inside fenced code: the text as it stands", "```\n«x = 1»\n```", "'", "```\n'«x = 1»'\n```"],
  ])("%s", (_, text, char, expected) => {
    expect(typeQuote(text, char)).toBe(expected);
  });

  it.each([
    ["a character that is no quote", "a «word» b", "x"],
    ["a caret", "a ‸word b", "“"],
    ["a selection leaving code", "```\n«x\n```\n\ny»", "“"],
    ["two cells of a table", "| a | b |\n| --- | --- |\n| «c | d» |", "“"],
  ])("replaces the selection instead: %s", (_, text, char) => {
    expect(typeQuote(text, char)).toBeNull();
  });

  it("takes the trimmed selection in the Markdown view, marks and all", () => {
    expect(typeQuote("a« **bold** »b", "“", "markdown")).toBe("a “«**bold**»” b");
  });

  it("is an undo step of its own, labelled", () => {
    const v = view("a «word» b");
    const tr = v.state.update(quoteSelection(v.state, "“")!);
    expect(tr.isUserEvent("input.quotes")).toBe(true);
  });
});

describe("Backspace in an empty pair", () => {
  it.each([
    ["curly pair", "a “‸” b", "a ‸ b"],
    ["low and high quotes", "„‸“", "‸"],
    ["straight pair after a space", 'say "‸"', "say ‸"],
    ["single curly pair after a letter", "x‘‸’", "x‸"],
  ])("deletes both: %s", (_, text, expected) => {
    const v = view(text);
    expect(deleteQuotePair(v)).toBe(true);
    expect(marked(v)).toBe(expected);
  });

  it.each([
    ["straight pair after a letter", 'a""‸'.replace('""‸', '"‸"')],
    ["straight pair after a full stop", 'end."‸"'],
    ["straight pair before a letter", ' "‸"x'],
    ["no pair", "a‸b"],
  ])("leaves it to the ordinary deletion: %s", (_, text) => {
    expect(deleteQuotePair(view(text))).toBe(false);
  });
});
