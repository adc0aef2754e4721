import { describe, expect, it, vi } from "vitest";
import { Text } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { bareView, replacing } from "../core/testing";
import { clearDecorations, stopAtPicture } from "./wrapped";

// The lines that get a clearing widget before them.
function cleared(text: string): string[] {
  const state = bareView(text).state;
  const out: string[] = [];
  clearDecorations(state).between(0, state.doc.length, (from) => void out.push(state.doc.lineAt(from).text));
  return out;
}

describe("blocks after a picture that text flows around", () => {
  it("start below it: tables, code, quotes and rules after the first wrapped picture", () => {
    const text = [
      "```\nbefore\n```",
      "<!-- wrap:text align:left -->\n![](a.png)",
      "Text beside it.",
      "> quote",
      "| a | b |\n| --- | --- |",
      "---",
      "    indented",
    ].join("\n\n");
    expect(cleared(text)).toEqual(["> quote", "| a | b |", "---", "    indented"]);
  });

  it.each([
    ["a centred picture", "<!-- wrap:text align:center -->\n![](a.png)\n\n> quote"],
    ["a picture without wrapping", "<!-- align:left -->\n![](a.png)\n\n> quote"],
  ])("not after %s", (_, text) => {
    expect(cleared(text)).toEqual([]);
  });
});

describe("the search for wrapped pictures", () => {
  it("looks up the lines of pictures only, not of every paragraph", () => {
    const paragraphs = Array.from({ length: 2000 }, (_, i) => `Paragraph ${i}.`);
    const state = bareView([...paragraphs, "<!-- wrap:text align:left -->\n![](a.png)", "> quote"].join("\n\n")).state;
    const lineAt = vi.spyOn(Text.prototype, "lineAt");
    try {
      expect(clearDecorations(state).size).toBe(1);
      expect(lineAt.mock.calls.length).toBeLessThan(100);
    } finally {
      lineAt.mockRestore();
    }
  });
});

describe("the clearing widgets while typing", () => {
  const start = ["Intro.", "> before", "<!-- wrap:text align:left -->\n![](a.png)", "Text beside it.", "> quote", "End."].join("\n\n");
  // Each edit as [find, replace]: the widgets after it must be those a fresh search finds.
  const edits: [string, string, string][] = [
    ["a quote added after the picture", "End.", "End.\n\n> more"],
    ["a quote made a paragraph", "> quote", "quote"],
    ["the picture no longer wrapped", "wrap:text", "wrap:none"],
    ["the picture's comment removed", "<!-- wrap:text align:left -->\n", ""],
    ["a wrapped picture added before it", "Intro.", "<!-- wrap:text align:right -->\n![](b.png)\n\n> early"],
    ["typing before the picture", "Intro.", "Intro and more."],
    ["a fence opened after the picture", "Text beside it.", "```\nText beside it."],
  ];
  it.each(edits)("follow %s as a fresh search does", (_name, find, replace) => {
    const view = bareView(start);
    view.dispatch(replacing(view.state, find, replace));
    const shown: string[] = [];
    for (const source of view.state.facet(EditorView.decorations)) {
      if (typeof source === "function") continue;
      source.between(0, view.state.doc.length, (from, _to, deco) => {
        if (deco.spec.widget?.constructor.name === "ClearWidget") shown.push(view.state.doc.lineAt(from).text);
      });
    }
    expect(shown).toEqual(cleared(view.state.doc.toString()));
  });
});

describe("Up and Down at a picture that text flows around", () => {
  const text = ["Above.", "<!-- wrap:text align:right -->\n![](a.png)", "Beside it.", "Below."].join("\n\n");
  const state = bareView(text).state;
  const at = (s: string) => text.indexOf(s);
  const picture = { from: at("![]"), to: at("![](a.png)") + "![](a.png)".length };

  it.each<[string, number, number, -1 | 1, number | null]>([
    ["Up past it stops at its end", at("Beside"), at("Above"), -1, picture.to],
    ["Down past it stops at its start", at("Above"), at("Beside"), 1, picture.from],
    ["Down from it goes to the next line with text", picture.from + 2, picture.from + 2, 1, at("Beside")],
    ["a move that passes no picture is left alone", at("Beside"), at("Below"), 1, null],
    ["a move onto the next line is left alone", at("Beside.") + 3, text.indexOf("\n\nBeside") + 1, -1, null],
  ])("%s", (_, head, reached, dir, stop) => {
    expect(stopAtPicture(state, head, reached, dir)).toBe(stop);
  });

  it("a picture that text does not flow around lets the move pass", () => {
    const plain = text.replace("wrap:text ", "");
    expect(stopAtPicture(bareView(plain).state, plain.indexOf("Beside"), plain.indexOf("Above"), -1)).toBeNull();
  });
});
