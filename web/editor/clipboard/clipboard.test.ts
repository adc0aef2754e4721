import { describe, expect, it } from "vitest";
import { EditorSelection } from "@codemirror/state";
import { bareView } from "../core/testing";
import { cellText, copyForms } from "./forms";
import { pasteAsTable, pasteIntoCell, pastedText, remember, tableOfTabs } from "./paste";

// A text with the selection between « and » (or a caret at ‸).
function stateOf(marked: string, view: "text" | "markdown" = "text") {
  const from = marked.search(/[«‸]/);
  const text = marked.replace(/[«»‸]/g, "");
  const to = marked.includes("»") ? marked.indexOf("»") - 1 : from;
  const bare = bareView(text, { view });
  bare.dispatch({ selection: EditorSelection.range(from, to) });
  return bare;
}

describe("copy", () => {
  it.each([
    ["a bold word", "a **«bold»** word", { text: "bold", markdown: "**bold**", html: /<strong>bold<\/strong>/ }],
    ["part of a bold word", "a **bo«ld wo»rd** x", { text: "ld wo", markdown: "**ld wo**", html: /<strong>ld wo<\/strong>/ }],
    ["two cells of one row", "| a | b | c |\n| --- | --- | --- |\n| «d | e» | f |", { text: "d e", markdown: "d e", html: /<p>d e<\/p>/ }],
    [
      "code content to the next paragraph",
      "```\none\n«two\n```\n\nafter» more",
      { text: "two\n\nafter", markdown: "```\ntwo\n```\n\nafter", html: /<pre><code>two\n?<\/code><\/pre>/ },
    ],
    ["a heading from its text start", "# «Title»\n\nx", { text: "Title", markdown: "# Title", html: /<h1[^>]*>Title<\/h1>/ }],
    [
      "whole rows of a table",
      "«| a | b |\n| --- | --- |\n| c | d |»",
      { text: "a\tb\nc\td", markdown: "| a | b |\n| --- | --- |\n| c | d |", html: /<table/ },
    ],
    [
      "a paragraph without its hidden comment",
      "«One.\n\n<!-- note -->\n\nTwo.»",
      { text: "One.\n\nTwo.", markdown: "One.\n\nTwo.", html: /One/ },
    ],
  ])("%s", (_, marked, expected) => {
    const { state } = stateOf(marked);
    const plain = copyForms(state, false);
    expect(plain.text).toBe(expected.text);
    expect(plain.html).toMatch(expected.html);
    expect(copyForms(state, true).text).toBe(expected.markdown);
  });

  it.each([
    ["two cells of one row", "| a | b | c |\n| --- | --- | --- |\n| «d | e» | f |", "d\te"],
    [
      "a covered row padded to the columns, then part of the next",
      "| a | b | c |\n| --- | --- | --- |\n«| d | e |\n| f | g» | h |",
      "d\te\t\nf\tg",
    ],
    ["escapes and breaks undone", "| a | b |\n| --- | --- |\n| «x \\| y | p<br>q» |", "x | y\tp q"],
    ["inside one cell", "| a | b |\n| --- | --- |\n| «xy» | z |", null],
    ["out of the table", "«| a | b |\n| --- | --- |\n| c | d |\n\npara»", null],
  ])("tab-separated text: %s", (_, marked, expected) => {
    expect(copyForms(stateOf(marked).state, false).tsv).toBe(expected);
  });

  it("copies a caret's whole line when nothing is selected", () => {
    expect(copyForms(stateOf("one\n\nt‸wo **b**").state, true).text).toBe("two **b**");
  });
});

describe("paste", () => {
  it("pastes this editor's own copy as the Markdown it stands for, also with other line ends", () => {
    remember({ plain: "bold\nword", text: "**bold**\nword" });
    expect(pastedText("bold\r\nword")).toBe("**bold**\nword");
    expect(pastedText("other")).toBe("other");
    remember(null);
  });

  it.each([
    ["line breaks become <br>, trailing ones go", "a\r\nb\n\n", "a<br>b"],
    ["pipes are escaped once", "x|y\\|z||", "x\\|y\\|z\\|\\|"],
    ["tabs become spaces", "a\tb", "a b"],
  ])("cell text: %s", (_, text, expected) => {
    expect(cellText(text)).toBe(expected);
  });

  it("puts text with a line break into one cell as cell text", () => {
    const view = stateOf("| a | b |\n| --- | --- |\n| c‸ | d |");
    view.dispatch(pasteIntoCell(view.state, "x\ny|z")!);
    expect(view.state.doc.toString()).toBe("| a | b |\n| --- | --- |\n| cx<br>y\\|z | d |");
    expect(view.state.selection.main.head).toBe(view.state.doc.toString().indexOf(" | d"));
    expect(pasteIntoCell(stateOf("| a | b |\n| --- | --- |\n| c‸ | d |").state, "plain")).toBeNull();
    expect(pasteIntoCell(stateOf("para‸").state, "x\ny")).toBeNull();
  });

  it.each([
    ["two columns, three lines", "a\tb\nc\td\ne\tf\n", "| a | b |\n| --- | --- |\n| c | d |\n| e | f |"],
    ["pipes in cells escaped, cells trimmed", " x|y \tz\r\n1\t2", "| x\\|y | z |\n| --- | --- |\n| 1 | 2 |"],
    ["one line", "a\tb", null],
    ["one column", "a\nb", null],
    ["uneven rows", "a\tb\nc", null],
  ])("tab-separated lines: %s", (_, text, expected) => {
    expect(tableOfTabs(text)).toBe(expected);
  });

  it.each([
    ["on an empty line between paragraphs", "one\n‸\ntwo", "one\n\n| a | b |\n| --- | --- |\n| c | d |\n\ntwo"],
    ["after text on its line", "one‸", "one\n\n| a | b |\n| --- | --- |\n| c | d |"],
    ["before text on its line", "‸two", "| a | b |\n| --- | --- |\n| c | d |\n\ntwo"],
    ["after a heading's marks only: at the line's start", "# ‸", "| a | b |\n| --- | --- |\n| c | d |\n\n# "],
  ])("pasted table %s", (_, marked, expected) => {
    const view = stateOf(marked);
    view.dispatch(pasteAsTable(view.state, "a\tb\nc\td")!);
    expect(view.state.doc.toString()).toBe(expected);
    // After the table: the caret rules of tables hold it at the last cell's end.
    const last = view.state.doc.toString().indexOf("| c | d |");
    expect(view.state.selection.main.head).toBe(last + "| c | d".length);
  });

  it.each([
    ["in a table", "| a | b |\n| --- | --- |\n| c‸ | d |"],
    ["in fenced code", "```\nx‸\n```"],
    // The formatted view keeps the caret out of the frontmatter; the Markdown view lets it in.
    ["in the frontmatter", "---\nk: v‸\n---\ntext", "markdown"],
  ])("tab-separated lines stay text %s", (_, marked, view = "text") => {
    expect(pasteAsTable(stateOf(marked, view as "text").state, "a\tb\nc\td")).toBeNull();
  });
});
