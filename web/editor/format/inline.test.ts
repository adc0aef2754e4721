import { describe, expect, test } from "vitest";
import { toggleMark } from "./inline";
import { toggleLink } from "./links";
import { run, viewOf, marked } from "./cases";
import { formatStateOf } from "./state";
import { pendingAt } from "./pending";
import type { MarkFormat } from "./marks";

describe("toggling a mark", () => {
  test.each<[string, MarkFormat, string, string]>([
    ["a selected word gets the marks", "bold", "one «two» three", "one **«two»** three"],
    ["the selection's blanks stay outside", "bold", "one« two »three", "one **«two»** three"],
    ["two paragraphs make two runs", "bold", "«one\n\ntwo»", "**«one**\n\n**two»**"],
    ["a middle word of a bold sentence is split out", "bold", "**one «two» three**", "**one** «two» **three**"],
    ["a whole bold run loses its marks", "bold", "**«one two»**", "«one two»"],
    ["a run the piece reaches into merges with it", "bold", "**one** «two **three»**", "**one** **«two three»**"],
    ["a run right beside the piece merges with it", "bold", "**one**«two»", "**one«two»**"],
    ["a caret in a word wraps it", "italic", "say he‸llo now", "say *he‸llo* now"],
    ["a caret in a run unwraps it", "strikethrough", "a ~~go‸ne~~ b", "a go‸ne b"],
    ["underline writes its tags", "underline", "«under»", "<u>«under»</u>"],
    ["inline code writes a backtick", "code", "run «ls» now", "run `«ls»` now"],
    ["heading text without its marks", "bold", "«# Title»", "# **«Title»**"],
    ["task text without its box", "italic", "«- [ ] task»", "- [ ] *«task»*"],
    ["quoted lines keep their marks outside", "bold", "«> one\n> two»", "> **«one\n> two»**"],
    ["a caret in inline code puts the marks around the code", "bold", "with `code b‸it` in", "with **`code b‸it`** in"],
    ["a selection into inline code takes the code whole", "italic", "«with `co»de` in", "*«with `code`»* in"],
    ["a selection out of a link takes the link whole", "bold", "[a li«nk](u) end» b", "**«[a link](u) end»** b"],
    ["a selection inside a link's text stays in it", "bold", "[a «link»](u)", "[a **«link»**](u)"],
    ["a selection into a colour span takes it whole", "italic", "«see [re»d]{color:red}", "*«see [red]{color:red}»*"],
    ["a run the piece reaches into is closed and reopened around it", "bold", "«words *one» two*", "**«words *one»*** *two*"],
    ["a run the piece reaches out of is closed before it", "bold", "*one «two* three»", "*one* ***«two* three»**"],
    ["a selection of only blanks does nothing", "bold", "one« »two", "one« »two"],
    ["each table cell gets its own run", "bold", "| «a | b» |\n| --- | --- |", "| **«a** | **b»** |\n| --- | --- |"],
  ])("%s", (_name, format, before, after) => {
    expect(run(before, toggleMark(format))).toBe(after);
  });

  test("a caret outside a word changes no text and makes the mark pending", () => {
    const view = viewOf("one ‸ two");
    toggleMark("bold")(view);
    expect(marked(view)).toBe("one ‸ two");
    expect(pendingAt(view.state)?.markers).toEqual(["**"]);
    expect(formatStateOf(view.state).bold).toBe(true);
    toggleMark("bold")(view);
    expect(pendingAt(view.state)).toBeNull();
    expect(formatStateOf(view.state).bold).toBe(false);
  });

  test("moving the caret drops the pending marks", () => {
    const view = viewOf("one ‸ two");
    toggleMark("italic")(view);
    view.dispatch({ selection: { anchor: 1 } });
    expect(pendingAt(view.state)).toBeNull();
  });
});

describe("link and unlink", () => {
  test.each<[string, string, string]>([
    ["a selected word becomes a link's text, the caret in its address", "a «word» here", "a [word](‸) here"],
    ["an empty caret in plain text opens a link's text", "a ‸ b", "a [‸]() b"],
    ["a caret in the address gives the link's text back", "a [word](‸) here", "a word‸ here"],
    ["a caret in the link's text keeps its character", "a [wo‸rd](http://x.test) here", "a wo‸rd here"],
    ["a selection inside a link's text unlinks it, never nests", "a [w«or»d](u) here", "a w«or»d here"],
    ["a selection reaching into links unlinks them all", "«a [one](u) and [t»wo](v)", "«a one and t»wo"],
  ])("%s", (_name, before, after) => {
    expect(run(before, toggleLink)).toBe(after);
  });
});

describe("the format state", () => {
  test.each<[string, string, Record<string, unknown>]>([
    ["inside bold", "**bo‸ld**", { bold: true, italic: false }],
    ["bold and italic", "***b«ot»h***", { bold: true, italic: true }],
    ["a selection reaching out of bold", "**b«old** pl»ain", { bold: false }],
    ["a heading", "## Ti‸tle", { heading: 2 }],
    ["a task item", "- [ ] ta‸sk", { task: true, bullet: false }],
    ["a numbered item", "1. on‸e", { ordered: true }],
    ["a bullet item", "- on‸e", { bullet: true }],
    ["a quote", "> qu‸ote", { quote: true }],
    ["fenced code", "```\nco‸de\n```", { codeBlock: true, code: true, inlineCode: false }],
    ["inline code", "a `co‸de` b", { code: true, inlineCode: true }],
    ["inside a link", "[li‸nk](u)", { link: true }],
    ["at a link's edge", "‸[link](u)", { link: false }],
    ["a colour span", "[re‸d]{color:red background:{ color:yellow }}", { span: { color: "red", background: "yellow" }, highlight: true }],
  ])("%s", (_name, text, expected) => {
    expect(formatStateOf(viewOf(text).state)).toMatchObject(expected);
  });
});
