import { describe, expect, it } from "vitest";
import { EditorSelection, type EditorState, type TransactionSpec } from "@codemirror/state";
import { undo } from "@codemirror/commands";
import { bareView, parsedToEnd } from "../core/testing";
import { createState } from "../core/setup";
import { outlineEntries, sectionRange } from "../outline/entries";
import { focusOf, setFocus } from "./focus";
import type { Command, EditorView } from "@codemirror/view";
import { formattedEnter } from "../blocks/enter";
import { formattedBackspace } from "../blocks/backspace";

// A key's commands as the keymap runs them: the first that handles it.
const press = (view: EditorView, commands: readonly Command[]) => commands.some((command) => command(view));

const text = ["# A", "", "Before.", "", "## B", "", "Inside one.", "", "Inside two.", "", "# C", "", "After."].join("\n");

// A state whose section B is focused.
function focused(): EditorState {
  const state = parsedToEnd(createState(text, { view: "text" }));
  const range = sectionRange(state, outlineEntries(state), 1);
  return state.update({ effects: setFocus.of(range), selection: { anchor: text.indexOf("Inside one") } }).state;
}

const at = (word: string) => text.indexOf(word);

describe("section focus", () => {
  it("holds the heading's section, its trailing line break outside", () => {
    const state = focused();
    expect(focusOf(state)).toEqual({ from: at("## B"), end: at("# C") });
  });

  it.each<[string, (s: EditorState) => TransactionSpec, boolean]>([
    ["typing inside", () => ({ changes: { from: at("Inside one"), insert: "x" }, userEvent: "input.type" }), true],
    [
      "a deletion from the heading back into the text before",
      () => ({ changes: { from: at("## B") - 2, to: at("## B") + 3 }, userEvent: "delete.backward" }),
      false,
    ],
    [
      "an edit reaching from inside to outside",
      () => ({ changes: { from: at("Inside two"), to: at("After") }, userEvent: "delete" }),
      false,
    ],
    [
      "joining the last line with the next section",
      () => ({ changes: { from: at("# C") - 2, to: at("# C") }, userEvent: "delete.backward" }),
      false,
    ],
    ["a new line before the heading", () => ({ changes: { from: at("## B"), insert: "\n\n" }, userEvent: "input" }), false],
    ["a new line at the heading's end", () => ({ changes: { from: at("Inside one") - 2, insert: "\n\n" }, userEvent: "input" }), true],
    ["the document settings", () => ({ changes: { from: 0, insert: "<!-- {} -->\n" }, userEvent: "format.document" }), true],
  ])("%s is accepted: %s", (_name, make, isAccepted) => {
    const state = focused();
    const next = state.update(make(state)).state;
    expect(next.doc.toString() !== state.doc.toString()).toBe(isAccepted);
  });

  it("refuses Enter at the heading's text start but takes it at its end, and a Backspace after the heading", () => {
    const free = bareView(text);
    free.dispatch({ selection: { anchor: at("## B") + 3 } });
    press(free, formattedEnter);
    expect(free.state.doc.toString()).not.toBe(text);
    const view = bareView(text);
    view.dispatch({ effects: setFocus.of(sectionRange(view.state, outlineEntries(view.state), 1)) });
    view.dispatch({ selection: { anchor: at("## B") + 3 } });
    press(view, formattedEnter);
    expect(view.state.doc.toString()).toBe(text);
    view.dispatch({ selection: { anchor: at("## B") + 4 } });
    press(view, formattedEnter);
    expect(view.state.doc.toString()).not.toBe(text);
    expect(focusOf(view.state)).not.toBeNull();
    const before = view.state.doc.toString();
    view.dispatch({ selection: { anchor: view.state.doc.toString().indexOf("Inside one") } });
    press(view, formattedBackspace);
    expect(view.state.doc.toString()).not.toBe(before);
  });

  it("clamps the selection to the section: Select All then typing replaces the section's text only", () => {
    const view = bareView(text);
    view.dispatch({ effects: setFocus.of(sectionRange(view.state, outlineEntries(view.state), 1)) });
    view.dispatch({ selection: EditorSelection.single(0, view.state.doc.length), userEvent: "select" });
    expect(view.state.selection.main.from).toBe(at("## B"));
    expect(view.state.selection.main.to).toBe(at("# C") - 1);
    view.dispatch({ selection: { anchor: 0 } });
    expect(view.state.selection.main.head).toBe(at("## B") + 3);
  });

  it("ends with an undo outside the section and with the effect", () => {
    const view = bareView(text);
    view.dispatch({ changes: { from: at("Before"), insert: "Old " }, userEvent: "input.type" });
    const state = view.state;
    view.dispatch({ effects: setFocus.of(sectionRange(state, outlineEntries(state), 1)), selection: { anchor: at("Inside one") + 4 } });
    expect(focusOf(view.state)).not.toBeNull();
    undo(view);
    expect(focusOf(view.state)).toBeNull();
    view.dispatch({ effects: setFocus.of({ from: 0, end: 5 }) });
    view.dispatch({ effects: setFocus.of(null) });
    expect(focusOf(view.state)).toBeNull();
  });
});
