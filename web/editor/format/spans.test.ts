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

// Each character of a one-paragraph text with its formats as the document reads them; the selection's
// ends are written as two private-use characters, which neither open nor close a format.
function charFormats(marked: string): string[] {
  const block = parseBlocks(marked.replace("«", "\ue000").replace("»", "\ue001")).blocks[0] as ParagraphBlock;
  let isSelected = false;
  return block.runs.flatMap((each) => {
    if (each.isBreak) return [];
    const { isBold, isItalic, isStrike, isUnderline, isCode, link, color } = each;
    return [...each.text].flatMap((char) => {
      if (char === "\ue000" || char === "\ue001") {
        isSelected = char === "\ue000";
        return [];
      }
      // Emphasis keeps blanks outside its marks: a bold space and a plain one look alike.
      const isBlank = char === " ";
      const read = {
        char,
        isSelected,
        isBold: isBold && !isBlank,
        isItalic: isItalic && !isBlank,
        isStrike,
        isUnderline,
        isCode,
        link,
        color,
      };
      return [JSON.stringify(read)];
    });
  });
}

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
