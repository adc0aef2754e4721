import { describe, expect, it } from "vitest";
import parseBlocks, { type ParagraphBlock } from "../blocks/blocks";
import { noMarks as plain, referenceLabel, trimRuns } from "./runs";
import type { Marks, Run } from "./types";

const t = (text: string, marks: Partial<Marks> = {}): Run => ({ ...plain, ...marks, text });
const br: Run = { isBreak: true };
function runs(markdown: string, options = {}): Run[] {
  const block = parseBlocks(markdown, options).blocks[0];
  const inner = block.type === "quote" ? block.blocks[0] : block;
  return (inner as ParagraphBlock).runs;
}

describe("inline runs", () => {
  it.each([
    ["two lines", "a\nb", [t("a"), br, t("b")]],
    ["hard break", "a  \nb", [t("a"), br, t("b")]],
    ["backslash break", "a\\\nb", [t("a"), br, t("b")]],
    ["quote continuation", "> a\n> b", [t("a"), br, t("b")]],
    ["entities", "&amp; &copy; &#x41; &#0; &#xD800; &nbsp;x", [t("& &copy; A \uFFFD \uFFFD  x")]],
    ["code blanks kept when only blanks", "`  ` and ` a `", [t("  ", { isCode: true }), t(" and "), t("a", { isCode: true })]],
    [
      "marks nest",
      "***a*** ~~s~~ <u>u</u>",
      [t("a", { isBold: true, isItalic: true }), t(" "), t("s", { isStrike: true }), t(" "), t("u", { isUnderline: true })],
    ],
    ["reference link", "[x][Foo  Bar]\n\n[foo bar]: /t", [t("x", { link: "/t" })]],
    ["collapsed reference", "[Foo]\n\n[foo]: </t>", [t("Foo", { link: "/t" })]],
    ["bare www", "see www.a.com", [t("see "), t("www.a.com", { link: "http://www.a.com" })]],
    ["mail autolink", "<a@b.co>", [t("a@b.co", { link: "mailto:a@b.co" })]],
    ["url autolink", "<https://x.y>", [t("https://x.y", { link: "https://x.y" })]],
    ["html tags vanish", "a <span>b</span> c", [t("a b c")]],
    ["br tag", "a<br />b", [t("a"), br, t("b")]],
    ["escape", "\\*a\\*", [t("*a*")]],
    ["span opaque", "[hi]{background:{ color:yellow }}", [t("hi", { color: "#1d1d1f", background: "yellow" })]],
    ["span with colour", "[hi]{color:red}", [t("hi", { color: "red" })]],
  ])("%s", (_name, markdown, expected) => {
    expect(runs(markdown)).toEqual(expected);
  });

  it("tints transparent highlights", () => {
    expect(runs("[hi]{background:{ color:yellow }}", { isHighlightTransparent: true })).toEqual([t("hi", { background: "#fff1a9" })]);
  });

  it("reads pictures as picture runs whether or not pictures become blocks", () => {
    const picture = { ...plain, text: "x*y", image: { path: "p q.png", alt: "x*y", title: "T" } };
    expect(runs('a ![x\\*y](p%20q.png "T") b', { images: true })).toEqual([t("a "), picture, t(" b")]);
    expect(runs('a ![x\\*y](p%20q.png "T") b')).toEqual([t("a "), picture, t(" b")]);
    // A reference picture has no path: its alternative text stays.
    expect(runs("a ![alt][r] b")).toEqual([t("a alt b")]);
  });

  it.each([
    ["an undefined shortcut reference", "See [options].", [t("See [options].")]],
    ["brackets in a heading", "### fn(a, [options])", [t("fn(a, [options])")]],
    ["an undefined full reference", "[x][nope] and [y][]", [t("[x][nope] and [y][]")]],
    ["marks inside kept brackets", "[*a*]", [t("["), t("a", { isItalic: true }), t("]")]],
    ["a defined shortcut, in other case", "[Options]\n\n[options]: /o", [t("Options", { link: "/o" })]],
    ["a definition inside a quote", "[x]\n\n> [X]: /q", [t("x", { link: "/q" })]],
    ["an empty destination", "[x]()", [t("x")]],
    ["brackets inside a link's text", "[fn(a[, cb])](#fn)", [t("fn(a[, cb])", { link: "#fn" })]],
    ["a reference after an unclosed bracket", "[[bar [foo]\n\n[foo]: /url", [t("[[bar "), t("foo", { link: "/url" })]],
  ])("%s", (_name, markdown, expected) => {
    const block = parseBlocks(markdown).blocks[0];
    expect(block.type === "heading" || block.type === "paragraph" ? block.runs : block).toEqual(expected);
  });

  it.each([
    ["a tag naming no HTML element is text", "# Promise<Readable> and Map<K, V>", [t("Promise<Readable> and Map<K, V>")]],
    ["HTML elements are markup", "# a <span>b</span> <Em>c</Em>", [t("a b c")]],
    ["code spans over lines lose the next line's indent and markers", "> `a\n>   b`", [t("a b", { isCode: true })]],
    ["an escaped pipe in a code cell", "| `a\\|b` |\n|---|", [[[t("a|b", { isCode: true })]]]],
  ])("%s", (_name, markdown, expected) => {
    const block = parseBlocks(markdown).blocks[0];
    const inner = block.type === "quote" ? block.blocks[0] : block;
    expect(inner.type === "table" ? inner.rows : "runs" in inner ? inner.runs : inner).toEqual(expected);
  });

  it("normalises labels and trims", () => {
    expect(referenceLabel("[ Foo \n Bar ]")).toBe("foo bar");
    expect(trimRuns([br, t("  a"), t(" b "), br])).toEqual([t("a"), t(" b")]);
    expect(trimRuns([t(" x ", { isCode: true })])).toEqual([t(" x ", { isCode: true })]);
  });
});
