import { describe, expect, test } from "vitest";
import type { Command } from "@codemirror/view";
import { run } from "../format/cases";
import { toggleCode } from "./code";
import { setHeading, toggleHeading, toggleList, toggleTaskBoxes, toggleTaskList } from "./structure";

describe("structure commands", () => {
  test.each<[string, string, Command, string]>([
    ["heading 2 on a paragraph", "Ti‸tle", setHeading(2), "## Ti‸tle"],
    ["heading 2 on a quoted line leaves the quote", "> Ti‸tle", setHeading(2), "## Ti‸tle"],
    ["heading level changes", "# Ti‸tle", setHeading(3), "### Ti‸tle"],
    ["level 0 makes a paragraph", "### Ti‸tle", setHeading(0), "Ti‸tle"],
    ["a Setext underline goes", "Ti‸tle\n===", setHeading(1), "# Ti‸tle"],
    ["toggling the same level gives a paragraph apart from the list above", "- item\n## Ti‸tle", toggleHeading(2), "- item\n\nTi‸tle"],
    ["toggling another level sets it", "## Ti‸tle", toggleHeading(1), "# Ti‸tle"],
    ["ordered on three paragraphs makes a tight list", "«one\n\ntwo\n\nthree»", toggleList("ordered"), "1. «one\n2. two\n3. three»"],
    ["bullet on lines", "«one\ntwo»", toggleList("bullet"), "- «one\n- two»"],
    ["bullet off", "- «one\n- two»", toggleList("bullet"), "«one\ntwo»"],
    ["bullet on the first of 3, 4, 5", "3. o‸ne\n4. two\n5. three", toggleList("bullet"), "- o‸ne\n3. two\n4. three"],
    ["ordered off keeps tasks as bullets", "1. [x] d‸one", toggleList("ordered"), "- [x] d‸one"],
    ["bullet to ordered", "- «a\n- b»", toggleList("ordered"), "1. «a\n2. b»"],
    ["an item's further lines move with its marker", "- o‸ne\n  more", toggleList("ordered"), "1. o‸ne\n   more"],
    ["task on a paragraph", "to‸do", toggleTaskList, "- [ ] to‸do"],
    ["task on a bullet item", "- to‸do", toggleTaskList, "- [ ] to‸do"],
    ["task on all-task lines makes paragraphs", "- [ ] «a\n- [x] b»", toggleTaskList, "«a\nb»"],
    ["task boxes checked", "- [ ] «a\n- [x] b»", toggleTaskBoxes, "- [x] «a\n- [x] b»"],
    ["task boxes all checked become unchecked", "- [x] «a\n- [X] b»", toggleTaskBoxes, "- [ ] «a\n- [ ] b»"],
    ["task boxes added where missing", "- «a\n- [x] b»", toggleTaskBoxes, "- [ ] «a\n- [x] b»"],
    ["code on a caret in a paragraph's middle is inline", "run l‸s now", toggleCode, "run `l‸s` now"],
    [
      "code on lines fences them apart from their neighbours",
      "above\n«one\ntwo»\nbelow",
      toggleCode,
      "above\n\n```\n«one\ntwo»\n```\n\nbelow",
    ],
    ["code on a blank line puts the caret in the block", "a\n\n‸\n\nb", toggleCode, "a\n\n```\n‸\n```\n\nb"],
    ["code in a code block removes its fences", "```\nco‸de\n```", toggleCode, "co‸de"],
    ["no lines: nothing changes", "```\n‸\n```", setHeading(1), "```\n‸\n```"],
  ])("%s", (_name, before, command, after) => {
    expect(run(before, command)).toBe(after);
  });
});
