// The ODT reader: the text of an OpenDocument archive walked block by block with its styles into a
// body, keeping headings, quotes, code, lists, tables, links, colours, pictures and footnotes.
import { readImages } from "../pictures";
import { xmlTools } from "./docxXml";
import { fontKey, guessHeadings, mostUsed } from "./guess";
import { allOf, attributeOf, elementsOf, isElement, ns, OdtStyles, points, type Formatting } from "./odtStyles";
import { importedPicture } from "./pictures";
import { notDocument, type LostKey, type ReaderResult } from "./result";
import { safeHref } from "./safety";
import { unpack } from "./zip";
import { ColumnAlignments } from "./columns";

const refusal = "It is not an OpenDocument text.";

const classes = {
  code: ["preformatted text", "source code", "code"],
  quote: ["quotations", "quote", "intense quote", "block text"],
  caption: ["caption", "figure", "illustration", "image caption"],
  figure: ["image", "graphics", "figure", "illustration", "caption", "image caption"],
};
const indexes = ["table-of-content", "illustration-index", "alphabetical-index", "user-index", "bibliography"];
const skippedText = new Set([
  "bookmark",
  "bookmark-start",
  "bookmark-end",
  "reference-mark",
  "reference-mark-start",
  "reference-mark-end",
  "soft-page-break",
  "change",
  "change-start",
  "change-end",
  "tracked-changes",
  "sequence-decls",
  "toc-mark",
  "toc-mark-start",
  "toc-mark-end",
  "alphabetical-index-mark",
  "alphabetical-index-mark-start",
  "alphabetical-index-mark-end",
  "user-index-mark",
  "user-index-mark-start",
  "user-index-mark-end",
  "annotation-end",
]);

// Nesting deeper than this is read as plain text: a hostile file cannot overflow the stack.
const maxDepth = 64;

const decoder = new TextDecoder();

function parsed(bytes: Uint8Array | undefined): Document | null {
  if (!bytes) return null;
  let document: Document;
  try {
    document = xmlTools.parse(decoder.decode(bytes));
  } catch {
    return null;
  }
  if (!document?.documentElement || document.getElementsByTagName("parsererror").length > 0) return null;
  return document;
}

interface Inline {
  bold: boolean;
  italic: boolean;
  strike: boolean;
  underline: boolean;
  monospace: boolean;
  colour: string | null;
  background: string | null;
  link: string | null;
  isHeading: boolean;
}

const isNearBlack = (colour: string) => colour.toLowerCase() === "#000000" || /^#[0-2].[0-2].[0-2].$/i.test(colour);
const isBlankBackground = (colour: string | null) => colour === null || /^(transparent|#ffffff)$/i.test(colour);

class Reader {
  readonly html = new DOMParser().parseFromString("<!doctype html><html><body></body></html>", "text/html");
  readonly body = this.html.body;
  readonly lost = new Set<LostKey>();
  readonly collector = readImages();
  readonly notes: { citation: string; body: Element }[] = [];
  captions: HTMLElement[] = [];
  baseSize: number | null = null;
  baseFont: string | null = null;
  guessed = new Map<Element, number>();
  private code: HTMLElement | null = null;
  private blankLines = 0;
  private quote: HTMLElement | null = null;

  constructor(
    readonly styles: OdtStyles,
    readonly files: Record<string, Uint8Array>,
  ) {}

  element(name: string, attributes: Record<string, string> = {}): HTMLElement {
    const element = this.html.createElement(name);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
    return element;
  }

  names(element: Element): string[] {
    return this.styles.names("paragraph", attributeOf(element, "text", "style-name")).map((name) => name.toLowerCase());
  }

  private add(block: HTMLElement): void {
    this.body.appendChild(block);
    this.code = null;
    this.blankLines = 0;
    this.quote = null;
  }

  private flushCaptions(into: Node, isItem: boolean): void {
    for (const caption of this.captions) {
      if (isItem) {
        into.appendChild(this.element("br"));
        caption.removeAttribute("class");
        while (caption.firstChild) into.appendChild(caption.firstChild);
      } else into.appendChild(caption);
    }
    this.captions = [];
  }

  /// The children of a container, walked as blocks; `item` is the list item or cell they go into.
  blocks(container: Element, item: HTMLElement | null, listStyle: string | null, level: number, depth: number): void {
    for (const child of elementsOf(container)) {
      if (isElement(child, "text", "h") || isElement(child, "text", "p")) this.paragraph(child, item);
      else if (isElement(child, "text", "list")) this.list(child, item, listStyle, level, depth + 1);
      else if (isElement(child, "table", "table")) this.table(child, item, depth + 1);
      else if (isElement(child, "text", "section") || isElement(child, "text", "index-body")) {
        if (depth < maxDepth) this.blocks(child, item, listStyle, level, depth + 1);
      } else if (child.namespaceURI === ns.text && indexes.includes(child.localName)) {
        const index = elementsOf(child).find((each) => isElement(each, "text", "index-body"));
        if (index && depth < maxDepth) this.blocks(index, item, listStyle, level, depth + 1);
      }
    }
  }

  private paragraph(element: Element, item: HTMLElement | null): void {
    const styleName = attributeOf(element, "text", "style-name");
    const names = this.names(element);
    const has = (list: string[]) => names.some((name) => list.includes(name));
    const alignment = this.styles.property("paragraph", styleName, "text-align");
    // Alignment inside a table cell is the table's look.
    const isAligned =
      alignment !== null && !["start", "left"].includes(alignment) && !names.some((n) => n.startsWith("table")) && !has(classes.figure);
    if (item?.tagName !== "TD" && (alignment === "justify" || isAligned)) this.lost.add("alignment");
    const formatting = this.styles.formatting("paragraph", styleName);
    const text = (element.textContent ?? "").trim();
    let level: number | null = null;
    if (isElement(element, "text", "h"))
      level = Math.min(6, Math.max(1, Number(attributeOf(element, "text", "outline-level") ?? "1") || 1));
    else if (this.guessed.has(element)) level = this.guessed.get(element)!;
    else if (names.includes("subtitle")) level = 2;
    else if (names.includes("title")) level = 1;
    if (level !== null && item === null) {
      if (text === "") return;
      const heading = this.element("h" + level);
      // A heading style's own weight and slant are its look, not emphasis of its words.
      this.inline(element, heading, { ...this.start(formatting), bold: false, italic: false, underline: false, isHeading: true }, 0);
      this.add(heading);
      this.flushCaptions(this.body, false);
      return;
    }
    if (item === null && names.includes("horizontal line") && text === "") {
      this.add(this.element("hr"));
      return;
    }
    const isCode =
      has(classes.code) ||
      (formatting.monospace &&
        text !== "" &&
        elementsOf(element).every(
          (child) =>
            child.namespaceURI === ns.text &&
            ["s", "tab", "line-break", "soft-page-break", "span"].includes(child.localName) &&
            (child.localName !== "span" || elementsOf(child).length === 0),
        ));
    if (isCode && item === null && text === "" && this.code && has(classes.code)) {
      // A blank line inside code, kept when more code follows.
      this.blankLines++;
      return;
    }
    if (isCode && item === null && text !== "") {
      const lines = codeText(element);
      if (this.code) this.code.appendChild(this.html.createTextNode("\n".repeat(this.blankLines + 1) + lines));
      else {
        const pre = this.element("pre");
        const code = this.element("code");
        code.textContent = lines;
        pre.appendChild(code);
        this.add(pre);
        this.code = code;
      }
      return;
    }
    const isQuote = has(classes.quote);
    const isCaption = has(classes.caption);
    const background = this.styles.property("paragraph", styleName, "background-color");
    if (!isBlankBackground(background)) this.lost.add("highlighting");
    // A paragraph without words loses nothing of its looks.
    if (text !== "" && !isQuote && !names.some((n) => n.startsWith("table")) && !isCaption) this.sizeAndFont(formatting, true);
    const block = this.element(item ? "span" : "p", isCaption && !item ? { class: "caption" } : {});
    this.inline(element, block, this.start(formatting), 0);
    const isEmpty = (block.textContent ?? "").trim() === "" && !block.querySelector("br, img");
    if (item) {
      if (!isEmpty) {
        if (item.childNodes.length > 0) item.appendChild(this.element("br"));
        while (block.firstChild) item.appendChild(block.firstChild);
      }
      this.flushCaptions(item, true);
      return;
    }
    if (isEmpty) {
      this.add(this.element("p"));
      this.flushCaptions(this.body, false);
      return;
    }
    if (isQuote) {
      if (!this.quote) {
        const quote = this.element("blockquote");
        this.add(quote);
        this.quote = quote;
      }
      this.quote.appendChild(block);
      this.flushCaptions(this.quote, false);
      return;
    }
    this.add(block);
    this.flushCaptions(this.body, false);
  }

  // Losses of a paragraph's or span's own colour, size and font.
  private sizeAndFont(formatting: Formatting, isParagraph: boolean): void {
    if (isParagraph && formatting.colour && !isNearBlack(formatting.colour)) this.lost.add("colours");
    if (formatting.size !== null && this.baseSize !== null && formatting.size !== this.baseSize) this.lost.add("fontSizes");
    if (formatting.font && !formatting.monospace && fontKey(this.styles.familyOf(formatting.font) ?? "") !== this.baseFont)
      this.lost.add("fonts");
  }

  private start(formatting: Formatting): Inline {
    return {
      bold: formatting.bold,
      italic: formatting.italic,
      strike: formatting.strike,
      underline: formatting.underline,
      monospace: formatting.monospace,
      colour: null,
      background: null,
      link: null,
      isHeading: false,
    };
  }

  /// The inline content of an element, with the formatting in force.
  inline(element: Element, into: Node, inline: Inline, depth: number): void {
    for (const node of Array.from(element.childNodes)) {
      if (node.nodeType === 3 || node.nodeType === 4) {
        this.text((node.nodeValue ?? "").replace(/\s+/g, " "), into, inline);
        continue;
      }
      if (node.nodeType !== 1) continue;
      const child = node as Element;
      if (child.namespaceURI === ns.draw) {
        this.drawing(child, into, inline, depth);
        continue;
      }
      if (isElement(child, "office", "annotation") || isElement(child, "text", "annotation")) {
        this.lost.add("comments");
        continue;
      }
      if (child.namespaceURI !== ns.text) {
        if (depth < maxDepth) this.inline(child, into, inline, depth + 1);
        continue;
      }
      const name = child.localName;
      if (name === "s")
        this.text(" ".repeat(Math.min(1000, Math.max(1, Number(attributeOf(child, "text", "c") ?? "1") || 1))), into, inline);
      else if (name === "tab") this.text("\t", into, inline);
      else if (name === "line-break") into.appendChild(this.element("br"));
      else if (name === "note") {
        const citation =
          elementsOf(child)
            .find((each) => isElement(each, "text", "note-citation"))
            ?.textContent?.trim() || String(this.notes.length + 1);
        const noteBody = elementsOf(child).find((each) => isElement(each, "text", "note-body"));
        if (noteBody) this.notes.push({ citation, body: noteBody });
        this.text(`[${citation}]`, into, inline);
      } else if (skippedText.has(name)) continue;
      else if (depth >= maxDepth) this.text(textOf(child).replace(/\s+/g, " "), into, inline);
      else if (name === "span") this.inline(child, into, this.span(child, inline), depth + 1);
      else if (name === "a") {
        const href = attributeOf(child, "xlink", "href");
        const link = href && !href.startsWith("#") ? safeHref(href) : null;
        this.inline(child, into, link ? { ...inline, link } : inline, depth + 1);
      } else this.inline(child, into, inline, depth + 1);
    }
  }

  private span(element: Element, inline: Inline): Inline {
    const styleName = attributeOf(element, "text", "style-name");
    const all = this.styles.formatting("text", styleName);
    const own = this.styles.formatting("text", styleName, true);
    const isPlain = !inline.link && !inline.monospace;
    const next: Inline = {
      ...inline,
      bold: inline.bold || all.bold,
      italic: inline.italic || all.italic,
      strike: inline.strike || all.strike,
      monospace: inline.monospace || all.monospace,
      background: own.background && !isBlankBackground(own.background) ? own.background : inline.background,
    };
    if (isPlain) {
      if (own.underline) next.underline = true;
      if (own.colour) next.colour = own.colour;
      if (!next.monospace) this.sizeAndFont(own, false);
    }
    return next;
  }

  private text(value: string, into: Node, inline: Inline): void {
    if (value === "") return;
    let node: Node = this.html.createTextNode(value);
    if (value.trim() === "") {
      into.appendChild(node);
      return;
    }
    const wrap = (name: string, attributes: Record<string, string> = {}) => {
      const element = this.element(name, attributes);
      element.appendChild(node);
      node = element;
    };
    if (inline.monospace) wrap("code");
    if (inline.strike) wrap("s");
    if (inline.underline && !inline.isHeading && !inline.link) wrap("u");
    if (inline.italic) wrap("em");
    if (inline.bold && !inline.isHeading) wrap("strong");
    if (inline.link) wrap("a", { href: inline.link });
    if (inline.colour || inline.background) {
      const attributes: Record<string, string> = {};
      if (inline.colour) attributes["data-color"] = inline.colour;
      if (inline.background) attributes["data-background"] = inline.background;
      wrap("span", attributes);
    }
    into.appendChild(node);
  }

  private drawing(element: Element, into: Node, inline: Inline, depth: number): void {
    if (!isElement(element, "draw", "frame")) {
      if (!isElement(element, "draw", "a")) this.lost.add("images");
      if (depth >= maxDepth) return;
      if (isElement(element, "draw", "a") || isElement(element, "draw", "g")) this.inline(element, into, inline, depth + 1);
      else {
        // The shape is lost; the words written in it are kept.
        for (const paragraph of elementsOf(element).filter((child) => isElement(child, "text", "p"))) {
          if (into.childNodes.length > 0) this.text(" ", into, inline);
          this.inline(paragraph, into, inline, depth + 1);
        }
      }
      return;
    }
    const side = this.wrapSide(element);
    const boxes = elementsOf(element).filter((child) => isElement(child, "draw", "text-box"));
    if (side && boxes.length === 1) {
      const [first, ...rest] = elementsOf(boxes[0]);
      const inner = first && isElement(first, "text", "p") ? elementsOf(first).filter((child) => isElement(child, "draw", "frame")) : [];
      const picture = inner.length === 1 ? this.picture(inner[0]) : null;
      if (picture && rest.every((each) => isElement(each, "text", "p"))) {
        picture.setAttribute("data-wrap", side);
        into.appendChild(picture);
        // A caption may also follow the picture in its own paragraph, as some writers put it.
        const own = first.cloneNode(true) as Element;
        for (const frame of elementsOf(own).filter((child) => isElement(child, "draw", "frame"))) own.removeChild(frame);
        for (const paragraph of [own, ...rest]) {
          if ((paragraph.textContent ?? "").trim() === "") continue;
          const caption = this.element("p", { class: "caption" });
          const formatting = this.styles.formatting("paragraph", attributeOf(paragraph, "text", "style-name"));
          this.inline(paragraph, caption, this.start(formatting), depth + 1);
          this.captions.push(caption);
        }
        return;
      }
    }
    const picture = this.picture(element);
    if (picture) {
      if (side) picture.setAttribute("data-wrap", side);
      into.appendChild(picture);
    } else if (elementsOf(element).some((child) => child.namespaceURI === ns.draw && !["text-box", "image"].includes(child.localName)))
      this.lost.add("images");
    if (depth >= maxDepth) return;
    for (const box of boxes) for (const paragraph of elementsOf(box)) this.inline(paragraph, into, inline, depth + 1);
  }

  private wrapSide(frame: Element): "left" | "right" | null {
    const anchor = attributeOf(frame, "text", "anchor-type");
    if (anchor !== "paragraph" && anchor !== "char") return null;
    const styleName = attributeOf(frame, "draw", "style-name");
    const wrap = this.styles.property("graphic", styleName, "wrap");
    if (!wrap || wrap === "none" || wrap === "run-through") return null;
    const position = this.styles.property("graphic", styleName, "horizontal-pos");
    return position === "left" || position === "right" ? position : null;
  }

  private picture(frame: Element): HTMLElement | null {
    const images = elementsOf(frame).filter((child) => isElement(child, "draw", "image"));
    if (images.length === 0) return null;
    for (const image of images) {
      const bytes = this.imageBytes(image);
      if (!bytes) continue;
      const info = importedPicture(bytes);
      if (!info) continue;
      const text = (space: "svg", name: string) => elementsOf(frame).find((child) => isElement(child, space, name))?.textContent ?? null;
      const attributes: Record<string, string> = {
        src: this.collector.add(bytes, "image." + info.extension),
        alt: (text("svg", "desc") ?? "").trim(),
      };
      const title = text("svg", "title");
      if (title !== null) attributes.title = title.trim();
      const width = points(attributeOf(frame, "svg", "width"));
      if (width !== null && Math.abs(width - info.width * 0.75) > 1) attributes["data-width"] = String(Math.round(width));
      return this.element("img", attributes);
    }
    this.lost.add("images");
    return null;
  }

  // A picture's bytes: the archive entry it names (looked up, never opened as a path), else its own data.
  private imageBytes(image: Element): Uint8Array | null {
    const href = attributeOf(image, "xlink", "href");
    if (href) {
      const entry = this.files[href.replace(/^\.\//, "")];
      if (entry) return entry;
    }
    const data = elementsOf(image).find((child) => isElement(child, "office", "binary-data"));
    if (!data) return null;
    try {
      const binary = atob((data.textContent ?? "").replace(/\s+/g, ""));
      const bytes = new Uint8Array(binary.length);
      for (let n = 0; n < binary.length; n++) bytes[n] = binary.charCodeAt(n);
      return bytes;
    } catch {
      return null;
    }
  }

  private list(element: Element, item: HTMLElement | null, enclosing: string | null, enclosingLevel: number, depth: number): void {
    const items = elementsOf(element).filter((child) => isElement(child, "text", "list-item") || isElement(child, "text", "list-header"));
    if (depth >= maxDepth) {
      // Lists nested past the limit keep their words as one paragraph.
      const block = this.element(item ? "span" : "p");
      block.textContent = textOf(element);
      if (item) item.appendChild(block);
      else this.add(block);
      return;
    }
    const firstParagraph = allOf(element, "text", "p")[0] ?? null;
    const styleName =
      attributeOf(element, "text", "style-name") ??
      enclosing ??
      (firstParagraph ? this.styles.listStyleOf(attributeOf(firstParagraph, "text", "style-name")) : null);
    const level = item && item.tagName === "LI" ? enclosingLevel + 1 : 1;
    const levelStyle = this.styles.listLevel(styleName, level);
    const list = this.element(levelStyle?.isOrdered ? "ol" : "ul");
    const start =
      (items[0] && attributeOf(items[0], "text", "start-value")) ?? (levelStyle?.start != null ? String(levelStyle.start) : null);
    if (levelStyle?.isOrdered && start !== null && /^\d+$/.test(start) && start !== "1") list.setAttribute("start", String(Number(start)));
    for (const each of items) {
      const li = this.element("li");
      list.appendChild(li);
      this.blocks(each, li, styleName, level, depth);
    }
    if (item) item.appendChild(list);
    else this.add(list);
  }

  private table(element: Element, item: HTMLElement | null, depth: number): void {
    const rows: Element[] = [];
    const collect = (parent: Element, at: number) => {
      for (const child of elementsOf(parent)) {
        if (isElement(child, "table", "table-row")) rows.push(child);
        else if (
          at < maxDepth &&
          child.namespaceURI === ns.table &&
          ["table-header-rows", "table-rows", "table-row-group"].includes(child.localName)
        )
          collect(child, at + 1);
      }
    };
    collect(element, depth);
    if (item) {
      // A table inside a cell or an item keeps its text, cell by cell.
      for (const row of rows)
        for (const cell of elementsOf(row).filter((each) => isElement(each, "table", "table-cell")))
          this.blocks(cell, item, null, 0, depth + 1);
      return;
    }
    const table = this.element("table");
    const alignments = new ColumnAlignments();
    for (const row of rows) {
      const tr = this.element("tr");
      for (const cell of elementsOf(row)) {
        if (!isElement(cell, "table", "table-cell")) continue;
        const td = this.element("td");
        this.blocks(cell, td, null, 0, depth + 1);
        alignments.add(tr.children.length, this.paragraphAlignments(cell));
        tr.appendChild(td);
      }
      table.appendChild(tr);
    }
    alignments.apply(table);
    const place = this.styles.property("table", attributeOf(element, "table", "style-name"), "align");
    if (place === "center" || place === "right") table.setAttribute("data-align", place);
    this.add(table);
  }

  // The alignment words of a cell's paragraphs.
  private paragraphAlignments(cell: Element): (string | null)[] {
    return elementsOf(cell)
      .filter((child) => isElement(child, "text", "p") || isElement(child, "text", "h"))
      .map((paragraph) => this.styles.property("paragraph", attributeOf(paragraph, "text", "style-name"), "text-align"));
  }

  /// The footnotes, each after its bracketed citation, at the end of the body.
  appendNotes(): void {
    for (let index = 0; index < this.notes.length; index++) {
      const { citation, body } = this.notes[index];
      const before = this.body.childNodes.length;
      this.blocks(body, null, null, 0, 1);
      const first =
        Array.from(this.body.children)
          .slice(before)
          .find((each) => each.tagName === "P") ?? null;
      const mark = this.html.createTextNode(`[${citation}] `);
      if (first) first.insertBefore(mark, first.firstChild);
      else {
        const p = this.element("p");
        p.appendChild(mark);
        this.add(p);
      }
    }
  }
}

// The text below a node, walked without recursion: nesting may be deep.
function textOf(root: Node): string {
  const parts: string[] = [];
  const stack: Node[] = [root];
  while (stack.length > 0) {
    const node = stack.pop()!;
    if (node.nodeType === 3 || node.nodeType === 4) parts.push(node.nodeValue ?? "");
    else for (let child = node.lastChild; child; child = child.previousSibling) stack.push(child);
  }
  return parts.join(" ");
}

// A code paragraph's text: spaces elements as spaces, tabs, line breaks as newlines.
function codeText(element: Element): string {
  let text = "";
  for (const node of Array.from(element.childNodes)) {
    if (node.nodeType === 3 || node.nodeType === 4) text += node.nodeValue ?? "";
    else if (node.nodeType === 1) {
      const child = node as Element;
      if (isElement(child, "text", "s"))
        text += " ".repeat(Math.min(1000, Math.max(1, Number(attributeOf(child, "text", "c") ?? "1") || 1)));
      else if (isElement(child, "text", "tab")) text += "\t";
      else if (isElement(child, "text", "line-break")) text += "\n";
      else if (isElement(child, "text", "span")) text += codeText(child);
    }
  }
  return text;
}

interface Measured {
  size: number | null;
  font: string | null;
  monospace: boolean;
  bold: boolean;
  length: number;
  hasBreak: boolean;
  hasLink: boolean;
}

// The runs of a paragraph with their size, font, weight and monospace.
function measure(styles: OdtStyles, element: Element): Measured[] {
  const runs: Measured[] = [];
  const start = styles.formatting("paragraph", attributeOf(element, "text", "style-name"));
  const walk = (
    node: Element,
    size: number | null,
    font: string | null,
    monospace: boolean,
    bold: boolean,
    isLink: boolean,
    depth: number,
  ) => {
    for (const child of Array.from(node.childNodes)) {
      if (child.nodeType === 3) {
        const text = child.nodeValue ?? "";
        if (text.trim() !== "") runs.push({ size, font, monospace, bold, length: text.length, hasBreak: false, hasLink: isLink });
        continue;
      }
      if (child.nodeType !== 1 || depth > maxDepth) continue;
      const element = child as Element;
      if (isElement(element, "text", "note") || isElement(element, "text", "annotation") || isElement(element, "office", "annotation"))
        continue;
      if (isElement(element, "text", "line-break")) runs.push({ size, font, monospace, bold, length: 0, hasBreak: true, hasLink: isLink });
      else if (isElement(element, "text", "span")) {
        const own = styles.formatting("text", attributeOf(element, "text", "style-name"), true);
        const all = styles.formatting("text", attributeOf(element, "text", "style-name"));
        walk(element, own.size ?? size, own.font ?? font, monospace || all.monospace, bold || all.bold, isLink, depth + 1);
      } else walk(element, size, font, monospace, bold, isLink || isElement(element, "text", "a"), depth + 1);
    }
  };
  walk(element, start.size, start.font, start.monospace, start.bold, false, 0);
  return runs;
}

/// Reads an OpenDocument text into a body, its pictures and what it could not keep.
export async function readOdt(bytes: Uint8Array): Promise<ReaderResult> {
  const files = unpack(bytes, refusal);
  const content = parsed(files["content.xml"]);
  const text = content ? allOf(content, "office", "text")[0] : undefined;
  if (!content || !text) throw notDocument(refusal);
  const stylesPart = parsed(files["styles.xml"]);
  const styles = new OdtStyles(stylesPart ? [stylesPart, content] : [content]);
  const pictures: Record<string, Uint8Array> = {};
  for (const [name, entry] of Object.entries(files)) {
    if (!name.endsWith(".xml") && !name.startsWith("META-INF/") && !name.startsWith("Thumbnails/")) pictures[name] = entry;
  }
  const reader = new Reader(styles, pictures);

  const paragraphs = [...allOf(text, "text", "p"), ...allOf(text, "text", "h")];
  const runs = paragraphs.flatMap((paragraph) => measure(styles, paragraph)).filter((run) => !run.monospace && !run.hasBreak);
  reader.baseSize = mostUsed(
    runs,
    (run) => run.size,
    (run) => run.length,
  );
  reader.baseFont = mostUsed(
    runs,
    (run) => fontKey(styles.familyOf(run.font) ?? ""),
    (run) => run.length,
  );
  const hasTitle = allOf(text, "text", "p").some((paragraph) => {
    const names = styles.names("paragraph", attributeOf(paragraph, "text", "style-name")).map((name) => name.toLowerCase());
    return names.includes("title") || names.includes("subtitle");
  });
  if (allOf(text, "text", "h").length === 0 && !hasTitle && reader.baseSize !== null) {
    const top = elementsOf(text).filter((child) => isElement(child, "text", "p"));
    const candidates = top.map((paragraph) => {
      const measured = measure(styles, paragraph);
      const shown = measured.filter((run) => run.length > 0);
      const sizes = new Set(shown.map((run) => run.size));
      return {
        text: paragraph.textContent ?? "",
        size: sizes.size === 1 ? [...sizes][0] : null,
        isAllBold: shown.length > 0 && shown.every((run) => run.bold),
        isCandidate: !measured.some((run) => run.hasBreak || run.hasLink || run.monospace),
      };
    });
    guessHeadings(candidates, reader.baseSize).forEach((level, index) => {
      if (level !== null) reader.guessed.set(top[index], level);
    });
  }

  reader.blocks(text, null, null, 0, 0);
  if (stylesPart) {
    for (const name of ["header", "footer", "header-left", "footer-left", "header-first", "footer-first"]) {
      if (allOf(stylesPart, "style", name).some((element) => (element.textContent ?? "").trim() !== "")) reader.lost.add("running");
    }
  }
  reader.appendNotes();
  return { body: reader.body, lost: reader.lost, images: new Map(reader.collector.entries()) };
}
