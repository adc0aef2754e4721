// @vitest-environment happy-dom
import { afterEach, expect, it } from "vitest";
import { Compartment } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { spellingGroup } from "./spelling";

const views: EditorView[] = [];
afterEach(() => views.splice(0).forEach((view) => view.destroy()));

const redrawnText = (view: EditorView) => [...view.contentDOM.querySelectorAll(".cm-redrawn")].map((span) => span.textContent).join("|");

// The web view drops the marks of checked words only where the text is drawn anew.
it("turning checking off draws the visible text anew once, and only when it was on", () => {
  const group = new Compartment();
  const view = new EditorView({
    doc: "The quiett sea.\n\nIs calm.",
    extensions: group.of(spellingGroup({ isChecked: true, isCorrected: true })),
    parent: document.body,
  });
  views.push(view);
  view.dispatch({ effects: group.reconfigure(spellingGroup({ isChecked: false, isCorrected: true })) });
  expect(view.contentDOM.getAttribute("spellcheck")).toBe("false");
  expect(redrawnText(view)).toBe("The quiett sea.|Is calm.");
  view.dispatch({ selection: { anchor: 3 } });
  expect(redrawnText(view)).toBe("");
  view.dispatch({ effects: group.reconfigure(spellingGroup({ isChecked: false, isCorrected: false })) });
  expect(redrawnText(view)).toBe("");
});
