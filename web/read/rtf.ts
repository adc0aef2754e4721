// The RTF reader: the parsed paragraphs, tables and pictures built into a body, with headings from
// heading styles, outline levels or sizes, code from code styles or typewriter faces, and lists
// from list text, list numbers or typed markers.
import { readImages } from "../pictures";
import { fontKey, guessHeadings, isMonospace, listMarker, mostUsed } from "./guess";
import { importedPicture } from "./pictures";
import { notDocument, type ReaderResult } from "./result";
import { safeHref } from "./safety";
export { groupOf } from "./rtfGroup";
import { parseRtf, pictureBytes, type RtfDocument, type RtfParagraph, type RtfPicture, type RtfRun } from "./rtfParse";
import { ColumnAlignments } from "./columns";

const refusal = "It is not an RTF file.";

/// The bytes as a string of one character per byte, built in slices.
export function latin1(bytes: Uint8Array): string {
  const parts: string[] = [];
  for (let at = 0; at < bytes.length; at += 32_768) parts.push(String.fromCharCode(...bytes.subarray(at, at + 32_768)));
  return parts.join("");
}

const headingStyle =
  /^(?:heading|überschrift|titre|kop|titolo|título|encabezado|rubrik|заголовок|nagłówek|otsikko|overskrift|nadpis)\s*(\d)$/iu;
const quoteStyle = /quot|zitat|citation|cita|block text/i;
const captionStyle = /^(?:caption|image caption)$/i;
const figureStyle = /^(?:figure|caption|image caption)$/i;
const codeStyle = /^(?:source code|preformatted text|html preformatted|plain text|code)$/i;

type TextRun = Extract<RtfRun, { kind: "text" }>;

interface Described {
  paragraph: RtfParagraph;
  style: string;
  inTable: boolean;
  heading: number | null;
  isCode: boolean;
  isQuote: boolean;
  isCaption: boolean;
  /// Ordered or not, with its first number and level, for a list item.
  item: { isOrdered: boolean; number: number; level: number } | null;
}

const isBlank = (run: RtfRun) => run.kind === "text" && run.text.trim() === "";
const textOf = (paragraph: RtfParagraph) =>
  paragraph.runs.map((run) => (run.kind === "text" ? run.text : run.kind === "break" ? "\n" : "")).join("");

// Removes the first characters of a paragraph's text runs.
function dropCharacters(runs: RtfRun[], count: number): void {
  let left = count;
  for (const run of runs) {
    if (left <= 0) return;
    if (run.kind !== "text") continue;
    const dropped = Math.min(left, run.text.length);
    run.text = run.text.slice(dropped);
    left -= dropped;
  }
}

const hexOf = (colour: RtfDocument["colours"][number]) =>
  colour
    ? "#" + [colour.red, colour.green, colour.blue].map((channel) => Math.min(255, channel).toString(16).padStart(2, "0")).join("")
    : null;

class Builder {
  readonly document = new DOMParser().parseFromString("<!doctype html><html><body></body></html>", "text/html");
  readonly body = this.document.body;
  readonly collector = readImages();
  readonly lost: Set<string>;
  baseSize = 24;
  baseFont: string | null = null;

  constructor(readonly rtf: RtfDocument) {
    this.lost = rtf.lost;
  }

  isMonospaced(run: TextRun): boolean {
    const font = this.rtf.fonts.get(run.font);
    return !!font && (font.isModern || isMonospace(font.name));
  }

  fontName(run: TextRun): string {
    return this.rtf.fonts.get(run.font)?.name ?? "";
  }

  element(name: string, attributes: Record<string, string> = {}): HTMLElement {
    const element = this.document.createElement(name);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
    return element;
  }

  // A paragraph's runs as inline content, with the colours the paragraph's style gives left out.
  inline(described: Described, into: Node): void {
    const { paragraph } = described;
    const isStyled = described.heading !== null || described.isQuote || described.isCaption;
    const textRuns = paragraph.runs.filter((run): run is TextRun => run.kind === "text" && !isBlank(run));
    const styleColour = isStyled
      ? mostUsed(
          textRuns,
          (run) => run.colour,
          (run) => run.text.length,
        )
      : null;
    // Italic over all of a heading's text is its style's look, not emphasis.
    const isStyleItalic = described.heading !== null && textRuns.length > 0 && textRuns.every((run) => run.italic);
    let isFirstText = described.item !== null;
    for (const run of paragraph.runs) {
      if (run.kind === "break") {
        into.appendChild(this.element("br"));
        continue;
      }
      if (run.kind === "picture") {
        const picture = this.picture(run.picture);
        if (!picture) continue;
        const href = safeHref(run.link);
        if (href) {
          const link = this.element("a", { href });
          link.appendChild(picture);
          into.appendChild(link);
        } else into.appendChild(picture);
        continue;
      }
      let text = run.text;
      if (isFirstText) {
        text = text.replace(/^\s+/, "");
        if (text === "") continue;
        isFirstText = false;
      }
      if (text.trim() === "") {
        into.appendChild(this.document.createTextNode(text));
        continue;
      }
      const monospaced = this.isMonospaced(run);
      if (!isStyled && !run.link && !monospaced && !described.isCode) {
        if (run.size !== this.baseSize) this.lost.add("fontSizes");
        if (fontKey(this.fontName(run)) !== this.baseFont) this.lost.add("fonts");
      }
      const href = safeHref(run.link);
      let node: Node = this.document.createTextNode(text);
      const wrap = (name: string, attributes: Record<string, string> = {}) => {
        const element = this.element(name, attributes);
        element.appendChild(node);
        node = element;
      };
      if (monospaced) wrap("code");
      if (run.strike) wrap("s");
      if (run.underline && described.heading === null && !run.link) wrap("u");
      if (run.italic && !isStyleItalic) wrap("em");
      if (run.bold && described.heading === null) wrap("strong");
      if (href) wrap("a", { href });
      const colour = run.link || run.colour === styleColour ? null : hexOf(this.rtf.colours[run.colour] ?? null);
      const background = run.background > 0 ? hexOf(this.rtf.colours[run.background] ?? null) : null;
      if (colour || background) {
        const attributes: Record<string, string> = {};
        if (colour) attributes["data-color"] = colour;
        if (background) attributes["data-background"] = background;
        wrap("span", attributes);
      }
      into.appendChild(node);
    }
  }

  picture(picture: RtfPicture): HTMLElement | null {
    if (picture.kind !== "pngblip" && picture.kind !== "jpegblip") {
      this.lost.add("images");
      return null;
    }
    const bytes = pictureBytes(picture);
    const info = importedPicture(bytes);
    if (!info) {
      this.lost.add("images");
      return null;
    }
    const attributes: Record<string, string> = {
      src: this.collector.add(bytes, "image." + info.extension),
      alt: picture.alt,
    };
    const width = (picture.goalWidth * picture.scale) / 100 / 20;
    if (picture.goalWidth > 0 && Math.abs(width - info.width * 0.75) > 1) attributes["data-width"] = String(Math.round(width));
    return this.element("img", attributes);
  }
}

function describe(rtf: RtfDocument, paragraph: RtfParagraph, inTable: boolean, builder: Builder): Described {
  const style = rtf.styles.get(paragraph.properties.style) ?? "";
  const styleHeading = headingStyle.exec(style.trim());
  let heading: number | null = null;
  if (styleHeading) heading = Math.min(6, Math.max(1, Number(styleHeading[1])));
  else if (/^title$/i.test(style.trim())) heading = 1;
  else if (/^subtitle$/i.test(style.trim())) heading = 2;
  else if (paragraph.properties.outline < 9 && paragraph.properties.outline >= 0) heading = Math.min(6, paragraph.properties.outline + 1);
  const shown = paragraph.runs.filter((run): run is TextRun => run.kind === "text" && !isBlank(run));
  const isCode = codeStyle.test(style.trim()) || (shown.length > 0 && shown.every((run) => builder.isMonospaced(run)));
  let item: Described["item"] = null;
  // A numbered heading stays a heading.
  if (heading === null && (paragraph.listText.trim() !== "" || paragraph.properties.list > 0)) {
    const number = /^\(?(\d+)[.)]?\)?$/.exec(paragraph.listText.trim());
    item = { isOrdered: !!number, number: number ? Number(number[1]) : 1, level: paragraph.properties.level };
  } else if (!inTable && heading === null && !isCode) {
    // A marker typed before the text, with a tab, as some writers give lists.
    const marker = listMarker(textOf(paragraph));
    if (marker) {
      dropCharacters(paragraph.runs, marker.length);
      item = { isOrdered: marker.isOrdered, number: marker.number, level: Math.max(0, Math.round(paragraph.properties.indent / 360) - 1) };
    }
  }
  return {
    paragraph,
    style,
    inTable,
    heading,
    isCode: isCode && item === null && heading === null,
    isQuote: quoteStyle.test(style),
    isCaption: captionStyle.test(style.trim()),
    item,
  };
}

/// Reads an RTF file into a body, its pictures and what it could not keep.
export async function readRtf(bytes: Uint8Array): Promise<ReaderResult> {
  const text = latin1(bytes);
  if (!text.startsWith("{\\rtf")) throw notDocument(refusal);
  const rtf = parseRtf(text);
  const builder = new Builder(rtf);
  const { lost } = builder;

  const all: RtfParagraph[] = [];
  for (const block of rtf.blocks) {
    if (block.kind === "paragraph") all.push(block.paragraph);
    else for (const row of block.rows) for (const cell of row) all.push(...cell);
  }
  const weighed = all
    .flatMap((paragraph) => paragraph.runs)
    .filter((run): run is TextRun => run.kind === "text" && !isBlank(run) && !builder.isMonospaced(run));
  builder.baseSize =
    mostUsed(
      weighed,
      (run) => run.size,
      (run) => run.text.length,
    ) ?? 24;
  builder.baseFont = mostUsed(
    weighed,
    (run) => fontKey(builder.fontName(run)),
    (run) => run.text.length,
  );

  const blocks = rtf.blocks.map((block) =>
    block.kind === "paragraph"
      ? { kind: "paragraph" as const, described: describe(rtf, block.paragraph, false, builder) }
      : {
          kind: "table" as const,
          place: block.place,
          rows: block.rows.map((row) => row.map((cell) => cell.map((p) => describe(rtf, p, true, builder)))),
        },
  );
  const outside = blocks.flatMap((block) => (block.kind === "paragraph" ? [block.described] : []));
  if (!outside.some((described) => described.heading !== null)) {
    const candidates = outside.map((described) => {
      const shown = described.paragraph.runs.filter((run): run is TextRun => run.kind === "text" && !isBlank(run));
      const sizes = new Set(shown.map((run) => run.size));
      return {
        text: textOf(described.paragraph),
        size: sizes.size === 1 ? [...sizes][0] : null,
        isAllBold: shown.length > 0 && shown.every((run) => run.bold),
        isCandidate:
          described.item === null &&
          !described.isCode &&
          !described.paragraph.runs.some(
            (run) => run.kind !== "text" || (run.kind === "text" && (run.link !== null || builder.isMonospaced(run))),
          ),
      };
    });
    guessHeadings(candidates, builder.baseSize).forEach((level, index) => {
      if (level !== null) outside[index].heading = level;
    });
  }

  const { body } = builder;
  const lists: { list: HTMLElement; level: number; isOrdered: boolean }[] = [];
  let code: HTMLElement | null = null;
  let blankLines = 0;
  let quote: HTMLElement | null = null;
  for (const block of blocks) {
    const described = block.kind === "paragraph" ? block.described : null;
    if (!described || described.item === null || described.inTable) lists.length = 0;
    if (!described || !described.isCode || described.heading !== null) code = null;
    if (!code) blankLines = 0;
    if (!described || !described.isQuote || described.heading !== null || described.item !== null) quote = null;
    if (block.kind === "table") {
      const table = builder.element("table");
      const alignments = new ColumnAlignments();
      for (const row of block.rows) {
        const line = builder.element("tr");
        for (const cell of row) {
          const td = builder.element("td");
          cell.forEach((paragraph, index) => {
            if (index > 0) td.appendChild(builder.element("br"));
            alignmentLost(paragraph, lost, true);
            builder.inline(paragraph, td);
          });
          alignments.add(
            line.children.length,
            cell.map((paragraph) => paragraph.paragraph.properties.alignment),
          );
          line.appendChild(td);
        }
        table.appendChild(line);
      }
      alignments.apply(table);
      if (block.place) table.setAttribute("data-align", block.place);
      body.appendChild(table);
      continue;
    }
    const paragraph = described!;
    alignmentLost(paragraph, lost, false);
    const hasContent = paragraph.paragraph.runs.some((run) => run.kind === "picture" || (run.kind === "text" && run.text.trim() !== ""));
    if (!hasContent && paragraph.item === null && code && paragraph.isCode) {
      // A blank line inside code, kept when more code follows.
      blankLines++;
      continue;
    }
    if (!hasContent && paragraph.item === null) {
      body.appendChild(builder.element(paragraph.paragraph.properties.bottomBorder ? "hr" : "p"));
      code = null;
      quote = null;
      continue;
    }
    if (paragraph.item !== null) {
      const { isOrdered, number, level } = paragraph.item;
      while (lists.length > 0 && (lists.at(-1)!.level > level || (lists.at(-1)!.level === level && lists.at(-1)!.isOrdered !== isOrdered)))
        lists.pop();
      if (lists.length === 0 || lists.at(-1)!.level < level) {
        const list = builder.element(isOrdered ? "ol" : "ul");
        if (isOrdered && number !== 1) list.setAttribute("start", String(number));
        const parent = lists.at(-1)?.list.lastElementChild ?? body;
        parent.appendChild(list);
        lists.push({ list, level, isOrdered });
      }
      const item = builder.element("li");
      builder.inline(paragraph, item);
      lists.at(-1)!.list.appendChild(item);
      continue;
    }
    if (paragraph.heading !== null) {
      const heading = builder.element("h" + paragraph.heading);
      builder.inline(paragraph, heading);
      body.appendChild(heading);
      continue;
    }
    if (paragraph.isCode) {
      const lines = textOf(paragraph.paragraph);
      if (code) code.appendChild(builder.document.createTextNode("\n".repeat(blankLines + 1) + lines));
      else {
        const pre = builder.element("pre");
        code = builder.element("code");
        code.textContent = lines;
        pre.appendChild(code);
        body.appendChild(pre);
      }
      continue;
    }
    const p = builder.element("p", paragraph.isCaption ? { class: "caption" } : {});
    builder.inline(paragraph, p);
    if (paragraph.isQuote) {
      if (!quote) {
        quote = builder.element("blockquote");
        body.appendChild(quote);
      }
      quote.appendChild(p);
    } else body.appendChild(p);
  }
  return { body, lost: lost as ReaderResult["lost"], images: new Map(builder.collector.entries()) };
}

function alignmentLost(described: Described, lost: Set<string>, inTable: boolean): void {
  if (inTable || described.paragraph.properties.alignment === null || figureStyle.test(described.style.trim())) return;
  lost.add("alignment");
}
