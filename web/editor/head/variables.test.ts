import { describe, expect, it } from "vitest";
import { bareView } from "../core/testing";
import { addVariable, removeVariable, renameVariable, setVariable, variablesOf } from "./variables";
import type { EditorState, TransactionSpec } from "@codemirror/state";

function run(text: string, make: (state: EditorState) => TransactionSpec | null) {
  const view = bareView(text);
  const spec = make(view.state);
  if (spec) view.dispatch(spec);
  return { text: view.state.doc.toString(), isDone: spec !== null, view };
}

describe("frontmatter variables", () => {
  it("sets, adds and removes entries, making and dropping the frontmatter", () => {
    expect(run("Text", (s) => addVariable(s, "client")).text).toBe("---\nclient:\n---\nText");
    expect(run("---\nclient:\n---\nText", (s) => setVariable(s, "client", "Acme")).text).toBe("---\nclient: Acme\n---\nText");
    expect(run("---\nclient: Acme\n---\nText", (s) => setVariable(s, "client", "Acme")).isDone).toBe(false);
    expect(run("---\nclient: Acme\n---\nText", (s) => addVariable(s, "client")).isDone).toBe(false);
    expect(run("---\na: 1\nb: 2\n---\nText", (s) => removeVariable(s, "a")).text).toBe("---\nb: 2\n---\nText");
    expect(run("---\na: 1\n---\nText", (s) => removeVariable(s, "a")).text).toBe("Text");
  });

  it("labels its changes and keeps the caret after what is inserted at it", () => {
    const view = bareView("Text");
    const tr = view.state.update(addVariable(view.state, "a")!);
    expect(tr.isUserEvent("format.document.variable")).toBe(true);
    expect(tr.state.selection.main.head).toBe("---\na:\n---\n".length);
  });

  it("renames the key and the placeholders outside code, in one transaction", () => {
    const text = "---\nold: x\n---\nHi {{ old }} and `{{old}}`.\n\n```\n{{old}}\n```\n\n    {{old}}\n\nBye {{old}}";
    const result = run(text, (s) => renameVariable(s, "old", "new"));
    expect(result.text).toBe("---\nnew: x\n---\nHi {{new}} and `{{old}}`.\n\n```\n{{old}}\n```\n\n    {{old}}\n\nBye {{new}}");
    expect(variablesOf(result.view.state)).toEqual([{ name: "new", value: "x" }]);
  });

  it("refuses a rename to an existing name or of a missing one", () => {
    expect(run("---\na: 1\nb: 2\n---\n{{a}}", (s) => renameVariable(s, "a", "b"))).toMatchObject({
      isDone: false,
      text: "---\na: 1\nb: 2\n---\n{{a}}",
    });
    expect(run("---\na: 1\n---\n", (s) => renameVariable(s, "c", "d")).isDone).toBe(false);
  });
});

describe("values written into the frontmatter", () => {
  // Each is read back as typed, and the block still holds only its own fields.
  it.each([
    ["Notes: draft"],
    ["#tag"],
    ["a # not a comment"],
    ["---"],
    ['"quoted"'],
    ["it's 'single'"],
    ['say "hi"'],
    ["two\nlines"],
    ["last\n---\nevil: 1"],
    ["ends:"],
  ])("%j round-trips", (value) => {
    const { view } = run("---\nclient: Acme\n---\nText", (s) => setVariable(s, "note", value));
    expect(variablesOf(view.state)).toEqual([
      { name: "client", value: "Acme" },
      { name: "note", value },
    ]);
    expect(view.state.doc.toString().endsWith("\n---\nText")).toBe(true);
  });
});
