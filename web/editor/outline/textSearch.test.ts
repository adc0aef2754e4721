import { describe, expect, it } from "vitest";
import { parsedToEnd } from "../core/testing";
import { createState } from "../core/setup";
import { textMatches } from "./textSearch";

describe("the sidebar's search in the text", () => {
  it("finds the visible words in any case, with a little text around each, the markup left out", () => {
    const state = parsedToEnd(
      createState("# Words\n\nA long line that holds **Wor**ds at its end.\n\n[link](words.example)", { view: "text" }),
    );
    const found = textMatches(state, "words");
    expect(found.map(({ before, match, after }) => [before, match, after])).toEqual([
      ["", "Words", ""],
      ["…that holds ", "Words", " at its end."],
    ]);
    expect(state.sliceDoc(found[1].from, found[1].to)).toBe("Wor**ds");
    expect(textMatches(state, "  ")).toEqual([]);
  });
});
