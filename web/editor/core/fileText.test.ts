import { describe, expect, it } from "vitest";
import { undo } from "@codemirror/commands";
import type { EditorState, StateCommand, TransactionSpec } from "@codemirror/state";
import { createState } from "./setup";
import { fileLength, lineSeparatorOf, reloadDifference, textOf } from "./fileText";

const make = (text: string) => createState(text, { view: "text" });

// Runs a command on a bare state, as a view would.
function run(state: EditorState, command: StateCommand): EditorState {
  let next = state;
  command({ state, dispatch: (tr) => (next = tr.state) });
  return next;
}

describe("file text", () => {
  it.each([
    ["LF only", "one\ntwo\n"],
    ["CRLF only", "one\r\ntwo\r\n\r\nthree"],
    ["a byte-order mark", "\uFEFF# Title\n\ntext"],
    ["a mark and CRLF", "\uFEFFa\r\nb\r\n"],
    ["no line break", "single"],
    ["empty", ""],
  ])("round-trips a file with %s byte for byte", (_name, text) => {
    const state = make(text);
    expect(textOf(state)).toBe(text);
    expect(fileLength(state)).toBe(text.length);
  });

  it("keeps the mark out of the editable text and counts it as one character", () => {
    const state = make("\uFEFFab\r\ncd");
    expect(state.doc.toString()).toBe("ab\ncd");
    expect(fileLength(state)).toBe(7);
    expect(textOf(state, 2)).toBe("\uFEFFab");
  });

  it("writes a file with mixed line breaks back with LF only", () => {
    expect(lineSeparatorOf("a\r\nb\nc")).toBeNull();
    expect(lineSeparatorOf("a\rb")).toBeNull();
    expect(textOf(make("a\r\nb\nc\rd"))).toBe("a\nb\nc\nd");
  });

  it("keeps CRLF for typed line breaks in a CRLF file", () => {
    const state = make("a\r\nb").update({ changes: { from: 1, insert: "\n" } }).state;
    expect(textOf(state)).toBe("a\r\n\r\nb");
  });
});

describe("reload difference", () => {
  it("replaces only the changed stretch, and one undo restores the old text", () => {
    const before = "# Title\r\n\r\nFirst paragraph here.\r\n\r\nSecond one.\r\n";
    const after = "# Title\r\n\r\nFirst changed paragraph here.\r\n\r\nSecond\r\none.\r\n";
    let state = make(before).update({ selection: { anchor: 40 } }).state;
    const difference = reloadDifference(state, after);
    expect(typeof difference).toBe("object");
    const spec = difference as TransactionSpec;
    // One change between the common start and end, its line break a real one in the CRLF state.
    expect(spec.changes).toMatchObject({ from: 15, to: 39 });
    state = state.update(spec).state;
    expect(state.doc.lines).toBe(7);
    expect(textOf(state)).toBe(after);
    expect(state.selection.main.head).toBe(48);
    state = run(state, undo);
    expect(textOf(state)).toBe(before);
  });

  it.each([
    ["gains a byte-order mark", "a\nb", "\uFEFFa\nb"],
    ["loses its byte-order mark", "\uFEFFa\nb", "a\nb"],
    ["changes to CRLF", "a\nb", "a\r\nb"],
    ["changes from CRLF to mixed", "a\r\nb\r\nc", "a\r\nb\nc"],
  ])("loads a file anew when it %s", (_name, before, after) => {
    expect(reloadDifference(make(before), after)).toBe("load");
  });

  it("sees nothing to do for the same text", () => {
    expect(reloadDifference(make("\uFEFFa\r\nb"), "\uFEFFa\r\nb")).toBe("same");
  });

  it("lands a change inside the head as the file has it", () => {
    const state = make("<!-- lumisoria page.size:A4 -->\n\nText");
    const spec = reloadDifference(state, "<!-- lumisoria page.size:A5 -->\n\nText") as TransactionSpec;
    expect(textOf(state.update(spec).state)).toBe("<!-- lumisoria page.size:A5 -->\n\nText");
  });
});
