import { describe, expect, test } from "vitest";
import { run } from "./cases";
import { parseBlocks, type ParagraphBlock } from "../../document";
import { setSpanColour, type SpanKey } from "./spans";

describe("colour spans", () => {
  test.each<[string, SpanKey, string | null, string, string]>([
    ["a word gets a span", "color", "red", "one «two» three", "one [«two»]{color:red} three"],
    [
      "a span inside another keeps the outer one whole",
      "color",
      "red",
      "[one «two» three]{background:{ color:yellow }}",
      "[one [«two»]{color:red} three]{background:{ color:yellow }}",
    ],
    ["nested spans in the range lose the key", "color", "red", "«a [b]{color:blue} c»", "[«a b c»]{color:red}"],
    [
      "nested spans keep their other settings, written side by side",
      "color",
      "red",
      "«a [b]{background:{ color:yellow }} c»",
      "[«a ]{color:red}[b]{background:{ color:yellow } color:red}[ c»]{color:red}",
    ],
    ["a span covering exactly the range is rewritten", "color", "red", "[«word»]{color:blue}", "[«word»]{color:red}"],
    ["an outer span's own value is not repeated", "color", "red", "[x [«word»]{color:blue} y]{color:red}", "[x «word» y]{color:red}"],
    [
      "removing in a nested span removes the outer setting there",
      "color",
      null,
      "[a [b‸b]{color:blue} c]{color:red}",
      "[a ]{color:red}b‸b[ c]{color:red}",
    ],
    ["removing the last setting leaves plain text", "background.color", null, "x [w‸ord]{background:{ color:yellow }} y", "x w‸ord y"],
  ])("%s", (_name, key, value, before, after) => {
    expect(run(before, setSpanColour(key, value))).toBe(after);
  });
});

// Each character of a one-paragraph text with its formats as the document reads them; a picture
// reads as its alternative text with its path.
function readChars(text: string): { char: string; [format: string]: unknown }[] {
  const block = parseBlocks(text).blocks[0] as ParagraphBlock;
  return block.runs.flatMap((each) => {
    if (each.isBreak) return [];
    const { isBold, isItalic, isStrike, isUnderline, isCode, link, color, background } = each;
    const image = each.image?.path ?? null;
    // Emphasis keeps blanks outside its marks: a bold space and a plain one look alike.
    return [...each.text].map((char) => {
      const isBlank = char === " ";
      return {
        char,
        isBold: isBold && !isBlank,
        isItalic: isItalic && !isBlank,
        isStrike,
        isUnderline,
        isCode,
        link,
        color,
        background,
        image,
      };
    });
  });
}

// The same, with the selection's ends written as two private-use characters, which neither open nor
// close a format.
function charFormats(marked: string): string[] {
  let isSelected = false;
  return readChars(marked.replace("«", "\ue000").replace("»", "\ue001")).flatMap((read) => {
    if (read.char === "\ue000" || read.char === "\ue001") {
      isSelected = read.char === "\ue000";
      return [];
    }
    return [JSON.stringify({ ...read, isSelected })];
  });
}

describe("the range a colour takes", () => {
  // Blanks at the ends stay in the range unless they hold a line break; an end on a span's bracket or
  // settings moves into its text; an end inside a picture, address, tag, escape, entity or comment
  // takes it whole.
  test.each<[string, string, SpanKey, string, string]>([
    ["blanks at both ends stay inside", "one« two »three", "background.color", "yellow", "one[« two »]{background:{ color:yellow }}three"],
    ["blanks holding a line break go, others stay", "one« \ntwo »three", "color", "red", "one \n[«two »]{color:red}three"],
    ["a whole span selected is recoloured", "a «[word]{color:blue}» b", "color", "red", "a [«word»]{color:red} b"],
    [
      "a range from a span's bracket into its text nests in it",
      "a «[wo»rd]{color:blue} b",
      "color",
      "red",
      "a [[«wo»]{color:red}rd]{color:blue} b",
    ],
    [
      "a range ending in a span's settings stops at its text",
      "a [wo«rd]{col»or:blue} b",
      "color",
      "red",
      "a [wo[«rd»]{color:red}]{color:blue} b",
    ],
    [
      "a range starting in a span's settings starts after it",
      "a [word]{col«or:blue} b»",
      "color",
      "red",
      "a [word]{color:blue}[« b»]{color:red}",
    ],
    [
      "a range ending on a span's bracket stops before it",
      "a «b [»word]{color:blue}",
      "color",
      "red",
      "a [«b »]{color:red}[word]{color:blue}",
    ],
    ["a picture cut at the end is taken whole", "te«xt ![pi»c](a.png) more", "color", "red", "te[«xt ![pic](a.png)»]{color:red} more"],
    ["a picture cut at the start is taken whole", "![pi«c](a.png) te»xt", "color", "red", "[«![pic](a.png) te»]{color:red}xt"],
    ["an autolink", "te«xt <https://x.te»st/a> more", "color", "red", "te[«xt <https://x.test/a>»]{color:red} more"],
    ["a bare address", "te«xt https://x.te»st/a more", "color", "red", "te[«xt https://x.test/a»]{color:red} more"],
    ["an e-mail address", "te«xt me@ex»ample.com more", "color", "red", "te[«xt me@example.com»]{color:red} more"],
    ["an HTML tag", "te«xt <sp»an>more</span>", "color", "red", "te[«xt <span>»]{color:red}more</span>"],
    ["an escape", "te«xt \\»* more", "color", "red", "te[«xt \\*»]{color:red} more"],
    ["an entity cut at the start", "a &am«p; b»", "color", "red", "a [«&amp; b»]{color:red}"],
    ["a comment", "te«xt <!-- co»mment --> more", "color", "red", "te[«xt <!-- comment -->»]{color:red} more"],
    [
      "a range ending in a link's address stops at its text",
      "te«xt [a](http://x.t»est) more",
      "color",
      "red",
      "te[«xt ]{color:red}[[a»]{color:red}](http://x.test) more",
    ],
  ])("%s", (_name, before, key, value, after) => {
    const result = run(before, setSpanColour(key, value));
    expect(result).toBe(after);
    // Nothing was cut: the text reads as before once the colours are set aside.
    const plain = (text: string) => readChars(text.replace(/[«»]/g, "")).map((read) => ({ ...read, color: null, background: null }));
    expect(plain(result)).toEqual(plain(before));
  });
});

describe("colour spans through inline formats", () => {
  // A colour range cutting a format at its start, its end or both: the format reads the same on every
  // character afterwards, and exactly the selected characters take the colour.
  test.each([
    ["bold cut at the start", "**bo«ld** te»xt", "**bo**[**«ld** te»]{color:red}xt"],
    ["bold cut at the end", "te«xt **bo»ld**", "te[«xt **bo»**]{color:red}**ld**"],
    ["bold cut at both ends", "**a «b** c **d» e**", "**a** [**«b** c **d»**]{color:red} **e**"],
    ["bold cut just after a space", "**one «two** three»", "**one** [**«two** three»]{color:red}"],
    ["bold cut just before a space", "«one **two» three**", "[«one **two»**]{color:red} **three**"],
    ["italic cut at the start", "*ita«lic* te»xt", "*ita*[*«lic* te»]{color:red}xt"],
    ["underscore italic cut at the end", "a«a _bb»b_", "a[«a _bb»_]{color:red}_b_"],
    ["strikethrough cut at both ends", "~~a«b~~ c ~~d»e~~", "~~a~~[~~«b~~ c ~~d»~~]{color:red}~~e~~"],
    ["underline cut at the start", "<u>on«e</u> tw»o", "<u>on</u>[<u>«e</u> tw»]{color:red}o"],
    ["inline code cut at the start", "`co«de` te»xt", "`co`[`«de` te»]{color:red}xt"],
    ["inline code cut at the end", "te«xt `co»de`", "te[«xt `co»`]{color:red}`de`"],
    ["link cut at the start", "[li«nk](u) te»xt", "[li[«nk]{color:red}](u)[ te»]{color:red}xt"],
    ["link cut at the end", "te«xt [li»nk](u)", "te[«xt ]{color:red}[[li»]{color:red}nk](u)"],
    ["bold in a link cut at the start", "[**a«b** c](u) d»", "[**a**[**«b** c]{color:red}](u)[ d»]{color:red}"],
    ["bold in italic cut at the start", "*a **b«c*** d»", "*a **b***[***«c*** d»]{color:red}"],
    ["bold wholly around the range nests it", "**a «b» c**", "**a [«b»]{color:red} c**"],
    ["bold wholly inside the range stays", "a«b **c** d»e", "a[«b **c** d»]{color:red}e"],
  ])("%s", (_name, before, after) => {
    const result = run(before, setSpanColour("color", "red"));
    expect(result).toBe(after);
    // The text reads as before, with the colour on exactly the selected characters.
    const expected = charFormats(before).map((char) => {
      const read = JSON.parse(char);
      return JSON.stringify({ ...read, color: read.isSelected ? "red" : null });
    });
    expect(charFormats(result)).toEqual(expected);
  });

  test("removing a colour inside a bold run closes and reopens the run", () => {
    expect(run("[**a «b** c»]{color:red}", setSpanColour("color", null))).toBe("[**a** ]{color:red}**«b** c»");
  });
});
