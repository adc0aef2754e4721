// The dialect's own rules besides tables: the frontmatter block, colour
// spans [text]{color:red} and <u> underline.
import { InlineContext, type BlockContext, type Line, type MarkdownConfig } from "@lezer/markdown";
import { Tag, tags as t } from "@lezer/highlight";
import { isFrontmatterClosing, isFrontmatterOpening } from "../settings/frontmatter";
import { decodePairValue, readPairs, writePairs } from "../settings/pairs";
import { paramsOf, setParam, spanRole, type Settings } from "../style/model";

/// The highlight tag of underlined text.
export const underlineTag: Tag = Tag.define();

/// The frontmatter block: from offset 0, closed by "---" or "...", or running to the end.
export const Frontmatter: MarkdownConfig = {
  defineNodes: [{ name: "Frontmatter", block: true, style: t.meta }],
  parseBlock: [
    {
      name: "Frontmatter",
      parse(cx: BlockContext, line: Line) {
        if (cx.lineStart !== 0 || !isFrontmatterOpening(line.text, cx.peekLine())) return false;
        let to = line.text.length;
        while (cx.nextLine()) {
          to = cx.lineStart + line.text.length;
          if (isFrontmatterClosing(line.text)) {
            cx.nextLine();
            break;
          }
        }
        cx.addElement(cx.elt("Frontmatter", 0, to));
        return true;
      },
      before: "LinkReference",
    },
  ],
};

/// How many lists deep the parser nests; a list marker deeper in is read as paragraph text.
export const listNestingLimit = 100;

const listStart = /^(?:[-+*]|\d{1,9}[.)])(?:[ \t]|$)/;

/// Stops list nesting at `listNestingLimit`: the parser's cost grows with the square of the
/// nesting on one line, so a line of thousands of "- " would freeze the page; deeper than the
/// limit, the rest of the line is a paragraph.
export const ListNestingLimit: MarkdownConfig = {
  parseBlock: [
    {
      name: "ListNestingLimit",
      parse(cx: BlockContext, line: Line) {
        // Every list level is two blocks: the list and its item.
        if (cx.depth < 2 * listNestingLimit || !listStart.test(line.text.slice(line.pos))) return false;
        const from = cx.lineStart + line.pos;
        const to = cx.lineStart + line.text.length;
        cx.addElement(cx.elt("Paragraph", from, to, cx.parser.parseInline(line.text.slice(line.pos), from)));
        cx.nextLine();
        return true;
      },
      before: "BulletList",
    },
  ],
};

/// Whether a text is valid colour-span settings: at least one pair, every pair accepted by the span role.
export function isSpanSettings(text: string): boolean {
  const pairs = readPairs(text);
  if (!pairs || pairs.length === 0) return false;
  const target: Settings = {};
  return pairs.every(([key, raw]) => {
    const value = raw === null ? null : decodePairValue(raw);
    return value !== null && setParam(target, spanRole, key, value, "line");
  });
}

/// The braces that follow a span's brackets, pairs in parameter order; empty for no settings.
export function writeSpanSettings(settings: Settings): string {
  const pairs = paramsOf(settings, spanRole, "line");
  return pairs.length === 0 ? "" : `{${writePairs(pairs).join(" ")}}`;
}

/// A colour span around a text, or the text alone when the settings are empty.
export function writeSpan(text: string, settings: Settings): string {
  const braces = writeSpanSettings(settings);
  return braces === "" ? text : `[${text}]${braces}`;
}

// The position after the brace that closes the one at `open`, or -1 (a line end ends the attempt).
function closingBrace(cx: InlineContext, open: number): number {
  let depth = 0;
  for (let pos = open; pos < cx.end; pos++) {
    const code = cx.char(pos);
    if (code === 10 || code === 13) return -1;
    if (code === 34) {
      for (pos++; pos < cx.end && cx.char(pos) !== 34; pos++) {
        const inner = cx.char(pos);
        if (inner === 10 || inner === 13) return -1;
        if (inner === 92) pos++;
      }
      if (pos >= cx.end) return -1;
    } else if (code === 123) {
      depth++;
    } else if (code === 125 && --depth === 0) {
      return pos + 1;
    }
  }
  return -1;
}

/// Colour spans: `[text]{pairs}` with settings of the span role; anything else is left to the link rules.
export const Span: MarkdownConfig = {
  defineNodes: [{ name: "Span" }, { name: "SpanMark", style: t.processingInstruction }, { name: "SpanSettings", style: t.meta }],
  parseInline: [
    {
      name: "Span",
      parse(cx, next, pos) {
        if (next !== 93 || cx.char(pos + 1) !== 123) return -1;
        const link = cx.findOpeningDelimiter(InlineContext.linkStart);
        const image = cx.findOpeningDelimiter(InlineContext.imageStart);
        if (link === null || (image !== null && image > link)) return -1;
        const end = closingBrace(cx, pos + 1);
        if (end < 0 || !isSpanSettings(cx.slice(pos + 2, end - 1))) return -1;
        const opener = cx.getDelimiterAt(link)!;
        const content = cx.takeContent(link);
        return cx.addElement(
          cx.elt("Span", opener.from, end, [
            cx.elt("SpanMark", opener.from, opener.to),
            ...content,
            cx.elt("SpanMark", pos, pos + 1),
            cx.elt("SpanSettings", pos + 1, end),
          ]),
        );
      },
      before: "LinkEnd",
    },
  ],
};

type Brackets = { enclosing: Map<number, number>; closes: Map<number, number> };
const bracketsBySection = new WeakMap<InlineContext, Brackets>();

// The bracket pairs of an inline section, found in one pass: for a closing bracket, the opening
// bracket around its pair, and for an opening bracket, where it closes.
function bracketsOf(cx: InlineContext): Brackets {
  let found = bracketsBySection.get(cx);
  if (found) return found;
  found = { enclosing: new Map(), closes: new Map() };
  const open: number[] = [];
  for (let i = 0; i < cx.text.length; i++) {
    const ch = cx.text[i];
    if (ch === "\\") i++;
    else if (ch === "[") open.push(cx.offset + i);
    else if (ch === "]" && open.length) {
      found.closes.set(open.pop()!, cx.offset + i);
      if (open.length) found.enclosing.set(cx.offset + i, open[open.length - 1]);
    }
  }
  bracketsBySection.set(cx, found);
  return found;
}

// Whether a bracket around the pair that closes at `pos` closes as a link would, followed by a
// destination or a label (looked for up to a fixed depth, so that deep nesting costs no more).
function isInLinkText(cx: InlineContext, pos: number): boolean {
  const { enclosing, closes } = bracketsOf(cx);
  let close: number | undefined = pos;
  for (let depth = 0; depth < 32 && close !== undefined; depth++) {
    const opener = enclosing.get(close);
    close = opener === undefined ? undefined : closes.get(opener);
    if (close !== undefined && /[([]/.test(cx.slice(close + 1, close + 2))) return true;
  }
  return false;
}

/// Bracketed text inside the text of a link to be: `[fn(a[, b])](#fn)` is one link, as CommonMark reads it
/// when `, b` has no definition. The parser cannot know the definitions, and would take the inner
/// brackets for a reference and lose the outer link; inside another opening bracket they stay text.
export const InnerBrackets: MarkdownConfig = {
  parseInline: [
    {
      name: "InnerBrackets",
      parse(cx, next, pos) {
        const after = cx.char(pos + 1);
        // "(" and "[" after the bracket are the link rules' own: an inline link or a full reference.
        if (next !== 93 || after === 40 || after === 91 || after === 123) return -1;
        const link = cx.findOpeningDelimiter(InlineContext.linkStart);
        const image = cx.findOpeningDelimiter(InlineContext.imageStart);
        if (link === null || (image !== null && image > link)) return -1;
        if (!isInLinkText(cx, pos)) return -1;
        let outer = false;
        for (let i = link - 1; i >= 0 && !outer; i--) outer = cx.getDelimiterAt(i)?.type === InlineContext.linkStart;
        if (!outer) return -1;
        // The opening bracket becomes text; what it held stays, and so does this bracket.
        for (const element of cx.takeContent(link)) cx.addElement(element);
        return pos + 1;
      },
      before: "LinkEnd",
    },
  ],
};

const underlineDelimiter = { resolve: "Underline", mark: "UnderlineMark" };

/// Underline: `<u>`…`</u>` in any case, paired like emphasis; unmatched tags stay text.
export const Underline: MarkdownConfig = {
  defineNodes: [
    { name: "Underline", style: { "Underline/...": underlineTag } },
    { name: "UnderlineMark", style: t.processingInstruction },
  ],
  parseInline: [
    {
      name: "Underline",
      parse(cx, next, pos) {
        if (next !== 60) return -1;
        const tag = cx.slice(pos, pos + 4).toLowerCase();
        if (tag.startsWith("<u>")) return cx.addDelimiter(underlineDelimiter, pos, pos + 3, true, false);
        if (tag === "</u>") return cx.addDelimiter(underlineDelimiter, pos, pos + 4, false, true);
        return -1;
      },
      before: "HTMLTag",
    },
  ],
};
