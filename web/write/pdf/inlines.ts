// The engine's text measuring with each run's style looked up once: the engine splits a run into
// words that all carry the run's style, and looks every style property of every word up through
// the whole style stack, which was most of a long document's layout time. The measures are the
// engine's own, so lines break where they always did.
import StyleContextStack from "pdfmake/src/StyleContextStack.js";
import TextInlines from "pdfmake/src/TextInlines.js";
import type { PdfNode } from "./types";

const LEADING = /^(\s)+/g;
const TRAILING = /(\s)+$/g;

// What a word carries of its own beside its style; none of it is looked up as a style property.
const unstyled = new Set(["text", "lineEnd", "noNewLine", "leadingCut", "leadingIndent"]);

// The style properties measuring sets on a word, in its order, with their defaults.
const defaults = {
  alignment: "left",
  fontSize: 12,
  fontFeatures: null,
  characterSpacing: 0,
  color: "black",
  decoration: null,
  decorationColor: null,
  decorationStyle: null,
  decorationThickness: null,
  background: null,
  link: null,
  linkToPage: null,
  linkToDestination: null,
  noWrap: null,
  opacity: 1,
  sup: false,
  sub: false,
};

type Values = { -readonly [Name in keyof typeof defaults]: any };

// A word's own style: its own properties but its text and break flags, as key and value pairs.
function ownStyle(item: PdfNode): unknown[] {
  const out: unknown[] = [];
  for (const key of Object.keys(item)) if (!unstyled.has(key)) out.push(key, item[key]);
  return out;
}

function isSame(style: unknown[], item: PdfNode): boolean {
  let count = 0;
  for (const key of Object.keys(item)) {
    if (unstyled.has(key)) continue;
    if (style[count] !== key || style[count + 1] !== item[key]) return false;
    count += 2;
  }
  return count === style.length;
}

// Everything a word's measures take from its style.
interface Looks {
  font: PdfNode;
  values: Values;
  fontSize: number;
  height: number;
  naturalHeight?: number;
  baseline?: number;
  keepsLeading: boolean;
  keepsTrailing: boolean;
}

/// The engine's text measuring, each style looked up once for the words that share it.
export class Inlines extends TextInlines {
  override measure(array: PdfNode[], stack: unknown) {
    const get = (item: PdfNode, name: string, fallback: unknown) => StyleContextStack.getStyleProperty(item, stack, name, fallback);
    if (array.length) {
      const leadingIndent = get(array[0], "leadingIndent", 0);
      if (leadingIndent) {
        array[0].leadingCut = -leadingIndent;
        array[0].leadingIndent = leadingIndent;
      }
    }
    let style: unknown[] | null = null;
    let looks: Looks | null = null;
    for (const item of array) {
      if (!style || !isSame(style, item)) {
        style = ownStyle(item);
        looks = this.looksOf(item, get);
      }
      this.measureWord(item, looks!);
    }
    return array;
  }

  private looksOf(item: PdfNode, get: (item: PdfNode, name: string, fallback: unknown) => any): Looks {
    const font = this.pdfDocument.provideFont(get(item, "font", "Roboto"), get(item, "bold", false), get(item, "italics", false));
    const values = {} as Values;
    for (const [name, fallback] of Object.entries(defaults)) values[name as keyof Values] = get(item, name, fallback);
    let fontSize: number = values.fontSize;
    // The sizes of raised and lowered text, as the engine makes them.
    if (values.sup || values.sub) fontSize *= 0.58;
    const lineHeight = get(item, "lineHeight", null);
    const naturalHeight = font.lineHeight(fontSize);
    const looks: Looks = {
      font,
      values,
      fontSize,
      height: naturalHeight * (lineHeight === null ? 1 : lineHeight),
      keepsLeading: false,
      keepsTrailing: false,
    };
    if (lineHeight !== null && get(item, "lineHeightMode", "fontHeight") === "css") {
      looks.height = fontSize * lineHeight;
      looks.naturalHeight = naturalHeight;
      looks.baseline = (font.ascender / 1000) * fontSize + (looks.height - naturalHeight) / 2;
    }
    looks.keepsLeading = get(item, "preserveLeadingSpaces", false);
    looks.keepsTrailing = get(item, "preserveTrailingSpaces", false);
    return looks;
  }

  private measureWord(item: PdfNode, looks: Looks) {
    const values = looks.values;
    // Set one by one, as the engine does, so that every word keeps one shape.
    item.font = looks.font;
    item.alignment = values.alignment;
    item.fontSize = values.fontSize;
    item.fontFeatures = values.fontFeatures;
    item.characterSpacing = values.characterSpacing;
    item.color = values.color;
    item.decoration = values.decoration;
    item.decorationColor = values.decorationColor;
    item.decorationStyle = values.decorationStyle;
    item.decorationThickness = values.decorationThickness;
    item.background = values.background;
    item.link = values.link;
    item.linkToPage = values.linkToPage;
    item.linkToDestination = values.linkToDestination;
    item.noWrap = values.noWrap;
    item.opacity = values.opacity;
    item.sup = values.sup;
    item.sub = values.sub;
    item.fontSize = looks.fontSize;
    item.width = this.widthOfText(item.text, item);
    item.height = looks.height;
    if (looks.naturalHeight !== undefined) {
      item.naturalHeight = looks.naturalHeight;
      item.baseline = looks.baseline;
    }
    if (!item.leadingCut) item.leadingCut = 0;
    if (!looks.keepsLeading) {
      const spaces = item.text.match(LEADING);
      if (spaces) item.leadingCut += this.widthOfText(spaces[0], item);
    }
    item.trailingCut = 0;
    if (!looks.keepsTrailing) {
      const spaces = item.text.match(TRAILING);
      if (spaces) item.trailingCut = this.widthOfText(spaces[0], item);
    }
  }
}
