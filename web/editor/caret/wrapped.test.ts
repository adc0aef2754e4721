import { describe, expect, it } from "vitest";
import { bareView } from "../core/testing";
import { clearDecorations } from "./wrapped";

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
