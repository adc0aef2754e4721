import { describe, expect, test } from "vitest";
import { marked, replaceSelection, typeInto, viewOf } from "./cases";
import { pendingAt } from "./pending";

describe("mark normalisation", () => {
  test.each<[string, string, string, string]>([
    ["an emptied run loses its marks", "a **«bold»** b", "", "a ‸ b"],
    ["deleting the space between two runs joins them", "**one**« »**two**", "", "**one‸two**"],
    ["deleting a run's first word moves the space out", "**«one» two**", "", "‸ **two**"],
    ["deleting a run's last word moves the space out", "**one «two»**", "", "**one** ‸"],
    ["underscores touching a word become stars", "_it_«, »word", "", "*it*‸word"],
    ["deleting across a run's start keeps the rest formatted", "pl«ai **b»old**", "", "pl‸**old**"],
    ["deleting across a run's end keeps the rest formatted", "**bo«ld** a»i", "", "**bo**‸i"],
    ["a blank line typed inside a run closes and reopens it", "**one «x» two**", "\n\n", "**one** \n\n‸ **two**"],
    ["code runs join only with the same backticks", "`a`« »``b``", "", "`a`‸``b``"],
    ["marks of other runs are untouched", "*x* **«bold»** *y*", "", "*x* ‸ *y*"],
  ])("%s", (_name, before, text, after) => {
    const view = viewOf(before);
    replaceSelection(view, text);
    expect(marked(view)).toBe(after);
  });

  test("deleting a whole bold word makes bold pending, so typing goes on in bold", () => {
    const view = viewOf("a **«bold»** b");
    replaceSelection(view);
    expect(pendingAt(view.state)?.markers).toEqual(["**"]);
    typeInto(view, "x");
    expect(marked(view)).toBe("a **x‸** b");
  });

  test("a text holding the characters other editors use as markers comes through untouched", () => {
    const odd = "\uFDD0\uFDD1\uFFFF";
    const view = viewOf(`${odd} **one« »two** ${odd}`);
    replaceSelection(view);
    expect(marked(view)).toBe(`${odd} **one‸two** ${odd}`);
    const spaced = viewOf(`**${odd}«x» two**`);
    replaceSelection(spaced);
    expect(marked(spaced)).toBe(`**${odd}‸ two**`);
  });

  test("pure insertions pass unchanged", () => {
    const view = viewOf("**one‸**");
    view.dispatch({ changes: { from: 5, insert: "**" }, userEvent: "input.paste" });
    expect(view.state.doc.toString()).toBe("**one****");
  });
});
