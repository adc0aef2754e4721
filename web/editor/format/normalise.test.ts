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
    ["select all and delete takes every run's marks along", "«Intro with **bold** words.\n\nSecond *italic* paragraph.»", "", "‸"],
    ["select all and typing types plain text", "«Intro with **bold** words.\n\nSecond *italic* paragraph.»", "x", "x‸"],
    [
      "deleting across paragraphs takes the runs inside along",
      "Intro «with **bold** words.\n\nSecond *italic* para»graph.",
      "",
      "Intro ‸graph.",
    ],
    ["replacing across paragraphs keeps the cut runs whole", "In **bo«ld** w.\n\nS *it* *ita»lic* p.", "new", "In **bo**new‸*lic* p."],
    ["deleting from inside nested runs into the next paragraph's", "***«a.***\n\n***b»***", "", "‸"],
    ["deleting a colour span's opening bracket keeps the span whole", "a «[ted» bit]{color:red}", "", "a ‸[ bit]{color:red}"],
    ["deleting across a link's end keeps its address", "[a li«nk](u) and» b", "", "[a li](u)‸ b"],
    ["a link emptied goes whole", "a [«link»](u) b", "", "a ‸ b"],
    ["nested runs selected whole lose all their marks", "a «***x*** and ~~y~~» b", "", "a ‸ b"],
    ["typing over a run selected with its marks types in the run", "a «**bold**» b", "new", "a **new‸** b"],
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

  test("deleting a run selected with its marks leaves its format pending", () => {
    const view = viewOf("a «***both***» b");
    replaceSelection(view);
    expect(marked(view)).toBe("a ‸ b");
    typeInto(view, "x");
    expect(marked(view)).toBe("a ***x‸*** b");
  });

  test("typing over a run's text goes on in the run after the first letter", () => {
    for (const before of ["a **«bold»** b", "a «**bold**» b"]) {
      const view = viewOf(before);
      typeInto(view, "xy");
      expect(marked(view)).toBe("a **xy‸** b");
    }
  });

  test("deleting a colour span's whole text leaves its colours pending, so typing goes on in them", () => {
    const view = viewOf("a [«red»]{color:red background:{ color:yellow }} b");
    replaceSelection(view);
    expect(marked(view)).toBe("a ‸ b");
    typeInto(view, "x");
    expect(view.state.doc.toString()).toBe("a [x]{color:red background:{ color:yellow }} b");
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
