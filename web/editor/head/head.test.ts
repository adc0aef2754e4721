import { parsedToEnd } from "../core/testing";
import { describe, expect, it } from "vitest";
import { EditorSelection, type EditorState, type TransactionSpec } from "@codemirror/state";
import { createState, setCommentsShown, switchView, type ViewId } from "../core/setup";
import { filterOrder } from "../core/filters";
import { textOf } from "../core/fileText";

const make = (text: string, view: ViewId = "text") => {
  return parsedToEnd(createState(text, { view }));
};
const apply = (state: EditorState, spec: TransactionSpec) => state.update(spec).state;

const front = "---\ntitle: Notes\n---\n<!-- lumisoria page.size:A4 -->\n\nFirst paragraph.\n\nSecond.";
const headEnd = front.indexOf("\n\nFirst") + 1; // after the settings line's break

describe("filter order", () => {
  it("runs the hidden-comment keeper before the head guard, and line breaks last", () => {
    // Registered in the set-up table's order, they run from the lowest precedence up: the later
    // rows first, the line-mark rules (high precedence) and the line-break split (highest) last.
    const formatted = [
      "typingOverFences",
      "listIndentation",
      "markNormalisation",
      "blankLinesSelection",
      "blankLinesAfterDelete",
      "hiddenCommentKeeper",
      "documentHead",
      "inlineMarkPlacement",
      "lineMarkJoining",
      "lineMarkEscapes",
      "lineMarkSelectionEnds",
      "lineMarkCaretFloor",
    ];
    expect(filterOrder(make("a"))).toEqual(formatted);
    expect(filterOrder(make("a\r\nb"))).toEqual([...formatted, "lineBreaks"]);
    expect(filterOrder(make("a", "markdown"))).toEqual(["hiddenCommentKeeper", "documentHead"]);
  });
});

describe("document head", () => {
  it("keeps frontmatter and settings line when a selection from the start is typed over", () => {
    const to = front.indexOf("paragraph");
    const state = apply(make(front), { changes: { from: 0, to, insert: "New " }, selection: { anchor: 4 }, userEvent: "input.type" });
    expect(state.doc.toString()).toBe(front.slice(0, headEnd) + "New paragraph.\n\nSecond.");
    expect(state.selection.main.head).toBe(headEnd + 4);
  });

  it("lets typing at the very start land after the head", () => {
    const state = apply(make("<!-- lumisoria -->\nText"), { changes: { from: 0, insert: "x" }, userEvent: "input.type" });
    expect(state.doc.toString()).toBe("<!-- lumisoria -->\nxText");
  });

  it("puts a leading line break before text typed behind a head on the last line", () => {
    const state = apply(make("<!-- lumisoria -->"), { changes: { from: 3, insert: "x" }, userEvent: "input.type" });
    expect(state.doc.toString()).toBe("<!-- lumisoria -->\nx");
  });

  it.each(["format.document", "undo", "redo"])("lets %s change the head", (userEvent) => {
    const state = apply(make(front), { changes: { from: 0, to: 3, insert: "+++" }, userEvent });
    expect(state.doc.toString().startsWith("+++")).toBe(true);
  });

  it("carries the label and scroll request of a rewritten transaction", () => {
    const tr = make(front).update({ changes: { from: 2, insert: "x" }, userEvent: "input.type", scrollIntoView: true });
    expect(tr.isUserEvent("input.type")).toBe(true);
    expect(tr.scrollIntoView).toBe(true);
    expect(tr.newDoc.toString()).not.toContain("-x-");
  });

  it.each([
    ["formatted view, caret at the start", "text", "<!-- lumisoria -->\n\nText", 20],
    ["Markdown view", "markdown", "---\na: 1\n---\n<!-- lumisoria -->\n\nText", 33],
    ["formatted view, three blank lines keep an empty paragraph", "text", "<!-- lumisoria -->\n\n\n\nText", 20],
    ["formatted view, frontmatter alone", "text", "---\na: 1\n---\nText", 13],
  ])("moves the caret to the first editable line (%s)", (_name, view, text, expected) => {
    const state = apply(make(text, view as ViewId), { selection: EditorSelection.cursor(0) });
    expect(state.selection.main.head).toBe(expected);
  });

  it("treats the frontmatter as text in the Markdown view and everything as text while comments show", () => {
    let state = make("---\na: 1\n---\nText", "markdown");
    state = apply(state, { changes: { from: 0, insert: "x" }, userEvent: "input.type" });
    expect(state.doc.toString()).toBe("x---\na: 1\n---\nText");
    state = apply(make("<!-- lumisoria -->\nText", "markdown"), setCommentsShown(true));
    state = apply(state, { changes: { from: 0, insert: "x" }, userEvent: "input.type" });
    expect(state.doc.toString()).toBe("x<!-- lumisoria -->\nText");
  });

  it("follows a view switch", () => {
    let state = make("---\na: 1\n---\nText", "markdown");
    state = apply(state, switchView(state, "text"));
    state = apply(state, { changes: { from: 0, insert: "x" }, userEvent: "input.type" });
    expect(state.doc.toString()).toBe("---\na: 1\n---\nxText");
  });
});

describe("hidden comments", () => {
  const text = "One.\n\n<!-- note -->\n\nTwo.\n\nThree.";

  it("puts a comment swallowed by a deletion back after the block where it ended", () => {
    const from = 0;
    const to = text.indexOf("Two.") + 2;
    const state = apply(make(text), { changes: { from, to }, userEvent: "delete.selection" });
    expect(state.doc.toString()).toBe("o.\n\n<!-- note -->\n\nThree.");
  });

  it("does not put back a comment that went to the clipboard with a cut", () => {
    const state = apply(make(text), { changes: { from: 0, to: text.indexOf("Two.") + 2 }, userEvent: "delete.cut" });
    expect(state.doc.toString()).toBe("o.\n\nThree.");
  });

  it.each(["move.block", "delete.backward.own", "undo"])("leaves %s alone", (userEvent) => {
    const state = apply(make(text), { changes: { from: 0, to: text.indexOf("Two.") }, userEvent });
    expect(state.doc.toString()).toBe("Two.\n\nThree.");
  });

  it("keeps a block's settings comment out of it", () => {
    const own = "One.\n\n<!-- align:center -->\nTwo.\n\nThree.";
    const state = apply(make(own), { changes: { from: 0, to: own.indexOf("Three.") }, userEvent: "delete.selection" });
    expect(state.doc.toString()).toBe("Three.");
  });

  it("keeps its label and its place in one undo step in a CRLF file", () => {
    const crlf = text.replace(/\n/g, "\r\n");
    const tr = make(crlf).update({ changes: { from: 0, to: text.indexOf("Two.") + 2 }, userEvent: "delete.selection" });
    expect(tr.isUserEvent("delete.selection")).toBe(true);
    expect(textOf(tr.state)).toBe("o.\r\n\r\n<!-- note -->\r\n\r\nThree.");
  });
});
