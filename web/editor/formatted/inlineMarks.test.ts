import { describe, expect, test } from "vitest";
import { viewOf } from "../format/cases";
import { wellFormedSlice } from "./inlineMarks";

describe("a part of a formatted line as well-formed Markdown", () => {
  test.each<[string, string, string]>([
    ["a selection into a run closes it", "copy« **this» part** please", " **this**"],
    ["a selection out of a run opens it", "copy **this «part** please»", "**part** please"],
    ["a selection inside a run takes its marks", "**one «two» three**", "**two**"],
    ["nested runs are closed innermost first", "***bo«th*** a»nd", "***th*** a"],
    ["a selection into a link keeps its address", "see [the «page](http://x.test) now»", "[page](http://x.test) now"],
    ["a selection into a colour span keeps its settings", "[re«d]{color:red} b»", "[d]{color:red} b"],
    ["whole runs come as they stand", "«a **b** *c*»", "a **b** *c*"],
    ["a selection ending inside opening marks leaves them out", "«one *»*two**", "one "],
  ])("%s", (_name, before, copied) => {
    const { state } = viewOf(before);
    expect(wellFormedSlice(state, state.selection.main.from, state.selection.main.to)).toBe(copied);
  });
});
