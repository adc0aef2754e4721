// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import { EditorView } from "@codemirror/view";
import { ensureSyntaxTree } from "@codemirror/language";
import { createState } from "../../editor/core/setup";
import { EditorShot } from "./editorShot";

const views: EditorView[] = [];
afterEach(() => {
  views.splice(0).forEach((view) => view.destroy());
  document.body.innerHTML = "";
});

describe("the outline being in", () => {
  // Two top-level headings: the quoted one is no outline entry.
  const text = "# Intro\n\nText.\n\n> # Quoted\n\n## Usage\n\nMore.\n";

  it.each([
    ["lists none yet", 0, false],
    ["lists one of two", 1, false],
    ["lists both", 2, true],
    ["counts the quoted one too", 3, false],
  ])("the outline %s", async (_, listed, isIn) => {
    const view = new EditorView({ state: createState(text, { view: "text" }), parent: document.body });
    views.push(view);
    const shot = new EditorShot(view, () => listed);
    ensureSyntaxTree(view.state, view.state.doc.length, 5000);
    expect(shot.isOutlineIn()).toBe(isIn);
  });
});
