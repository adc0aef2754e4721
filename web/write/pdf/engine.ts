// The PDF layout engine with the program's extensions: the layout builder is extended to trace
// lines back to the nodes they came from, to place floating pictures and let text flow around
// them; the document is extended so that pictures and fonts come only from the definition.
import LayoutBuilder from "pdfmake/src/LayoutBuilder.js";
import PDFDocument from "pdfmake/src/PDFDocument.js";
import { normalizePageMargin } from "pdfmake/src/PageSize.js";
import Renderer from "pdfmake/src/Renderer.js";
import SVGMeasure from "pdfmake/src/SVGMeasure.js";
import { tableLayouts } from "pdfmake/src/tableLayouts.js";
import { FloatLayout, type FloatHost } from "./floats";
import { Inlines } from "./inlines";
import type { Definition, EnginePage, PageHeading, PdfNode, TracedLine } from "./types";

const originals = new WeakMap<object, PdfNode>();

// A working copy of definition nodes: the engine writes its measures into the nodes it lays out,
// and a definition is laid out more than once.
function copyNode<T>(value: T): T {
  if (Array.isArray(value)) return value.map(copyNode) as T;
  if (value === null || typeof value !== "object" || ArrayBuffer.isView(value)) return value;
  const out: PdfNode = {};
  for (const [key, each] of Object.entries(value)) out[key] = copyNode(each);
  if ("_source" in value) originals.set(out, originals.get(value) ?? (value as PdfNode));
  return out as T;
}

function dataOf(url: string): Uint8Array {
  const at = url.indexOf("base64,");
  if (!url.startsWith("data:") || at < 0) throw new Error("A picture of the PDF is not a data URL.");
  const text = atob(url.slice(at + 7));
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// Parsed faces by their file's bytes and face name: a face's tables are read once, not once for
// every layout the page view asks for.
const parsedFaces = new WeakMap<Uint8Array, Map<string, unknown>>();

// Shaped words by parsed face, kept from one layout to the next: shaping a word is the dearest part
// of measuring it, and a relayout after an edit meets the same words again.
const shapedWords = new WeakMap<object, Record<string, unknown>>();
// Past this many words a face's shaped words are dropped, so that a long session's vocabulary does
// not stay in memory.
const shapedLimit = 50000;
const shapedCounts = new WeakMap<object, number>();

function shapedOf(face: object): Record<string, unknown> {
  let words = shapedWords.get(face);
  if (!words || (shapedCounts.get(face) ?? 0) > shapedLimit) {
    words = Object.create(null) as Record<string, unknown>;
    shapedWords.set(face, words);
    shapedCounts.set(face, 0);
  }
  return words;
}

// Counts each face's shaped words when a layout ends, for the next layout to drop what holds too many.
function countShaped(doc: PDFDocument) {
  const faces = Object.values(doc.fontCache ?? {}) as Record<string, { font?: object; layoutCache?: object }>[];
  for (const types of faces)
    for (const { font, layoutCache } of Object.values(types))
      if (font && layoutCache) shapedCounts.set(font, Object.keys(layoutCache).length);
}

// Pictures come only from the definition's picture table, decoded here rather than by the engine.
class Document extends PDFDocument {
  /// Whether shaped words are kept beyond this document.
  sharesShaping = true;

  override font(src: unknown, family?: unknown, size?: unknown) {
    if (!(src instanceof Uint8Array)) return super.font(src, family, size);
    const name = typeof family === "string" ? family : "";
    const known = parsedFaces.get(src)?.get(name);
    const out = known ? super.font(known, undefined, size) : super.font(src, family, size);
    if (!known) {
      if (!parsedFaces.has(src)) parsedFaces.set(src, new Map());
      parsedFaces.get(src)!.set(name, this._font.font);
    }
    if (this.sharesShaping && this._font.layoutCache) this._font.layoutCache = shapedOf(this._font.font);
    return out;
  }

  private decoded = new Map<string, unknown>();

  override provideImage(src: unknown) {
    if (typeof src !== "string") throw new Error("A picture of the PDF is not named.");
    const known = this.decoded.get(src);
    if (known) return known;
    const url = this.images[src];
    if (typeof url !== "string") throw new Error(`The picture ${src} is not in the PDF's picture table.`);
    const image = this.openImage(dataOf(url));
    if (!image.obj) image.embed(this);
    this.decoded.set(src, image);
    return image;
  }
}

function countOf(line: PdfNode): number {
  let count = 0;
  // A forced line end took its character out of the text.
  for (const inline of line.inlines ?? [])
    if (!inline._hidden) count += Array.from(String(inline.text ?? "")).length + (inline.lineEnd ? 1 : 0);
  return count;
}

// The layout builder with traced lines and floats.
class Builder extends LayoutBuilder implements FloatHost {
  floats: FloatLayout = new FloatLayout(this);

  private landed: PageHeading[] | null = null;

  /// Measures text the engine's own way, word by word.
  isPlainMeasure = false;

  override tryLayoutDocument(...args: unknown[]) {
    this.floats = new FloatLayout(this);
    this.landed = null;
    if (!this.isPlainMeasure) this.docMeasure.textInlines = new Inlines(this.docMeasure.pdfDocument);
    return super.tryLayoutDocument(...args);
  }

  /// The headings of levels 1 and 2 and the pages they landed on, once the content is laid out.
  headings(): PageHeading[] {
    this.landed ??= tracedLines(this.writer.context().pages)
      .filter((line) => line.before === 0 && line.node._level <= 2)
      .map((line) => ({ page: line.page, text: String(line.node.outlineText ?? "").trim() }));
    return this.landed;
  }

  layNode(node: PdfNode): void {
    super.processNode(node);
  }

  // A heading goes on together with the first line of what follows it: both are laid out as one
  // block that moves to the next page when it does not fit, the next line's room given back.
  override processVerticalContainer(node: PdfNode) {
    const context = this.writer.context();
    if (this.writer.transactionLevel || context.snapshots.length) return super.processVerticalContainer(node);
    const items: PdfNode[] = node.stack;
    items.forEach((item, at) => {
      const next = items[at + 1];
      // What starts a page of its own has nothing to keep a heading with.
      if (item.headlineLevel && next && !next.pageBreak) this.keepWithNext(item, next);
      else this.processNode(item);
      node.positions.push(...item.positions);
    });
  }

  private keepWithNext(heading: PdfNode, next: PdfNode) {
    const room = firstLineHeight(next, this.writer.context().availableWidth);
    const pageBreak = heading.pageBreak;
    const group: PdfNode = { stack: [heading, { _probe: room }], unbreakable: true, ...(pageBreak ? { pageBreak } : {}) };
    delete heading.pageBreak;
    try {
      super.processNode(group);
    } finally {
      if (pageBreak) heading.pageBreak = pageBreak;
    }
    const context = this.writer.context();
    context.y -= room;
    context.availableHeight += room;
  }

  override processNode(node: PdfNode, isVerticalAlignmentAllowed?: boolean) {
    if (node._probe !== undefined) {
      node.positions = [];
      return void this.writer.context().moveDown(node._probe);
    }
    if (node._float) return this.floats.place(node);
    if (node._clear) this.floats.clear();
    return super.processNode(node, isVerticalAlignmentAllowed);
  }

  override processLeaf(node: PdfNode) {
    node.__before = 0;
    const writer = this.writer;
    const addLine = writer.addLine;
    writer.addLine = (line: PdfNode, ...rest: unknown[]) => this.floats.addLine(line, () => addLine.call(writer, line, ...rest));
    try {
      return super.processLeaf(node);
    } finally {
      writer.addLine = addLine;
    }
  }

  override buildNextLine(node: PdfNode) {
    const line = this.floats.buildLine(node, () => super.buildNextLine(node));
    if (line && "_source" in node) {
      line._trace = { node: originals.get(node) ?? node, before: node.__before };
      node.__before += countOf(line);
    }
    return line;
  }
}

// The height a node's first line needs with the margins above it, as the engine measured it.
function firstLineHeight(node: PdfNode | undefined, width: number): number {
  if (!node) return 0;
  const top = node._margin?.[1] ?? 0;
  if (node._float || node.absolutePosition || node.relativePosition) return 0;
  if (Array.isArray(node._inlines)) {
    let used = 0;
    let height = 0;
    for (const inline of node._inlines) {
      if (used > 0 && used + inline.width > width) break;
      used += inline.width;
      height = Math.max(height, inline.height ?? 0);
      if (inline.lineEnd) break;
    }
    return top + height;
  }
  if (Array.isArray(node.stack)) return top + (node.unbreakable ? (node._height ?? 0) : firstLineHeight(node.stack[0], width));
  if (Array.isArray(node.columns)) return top + Math.max(0, ...node.columns.map((column: PdfNode) => firstLineHeight(column, width)));
  if (node.table) {
    const rows: PdfNode[][] = node.table.body;
    const keep = (node.table.headerRows ?? 0) + (node.table.keepWithHeaderRows ?? 0);
    const padding = node._table?.padding ?? 0;
    let height = 0;
    for (const row of rows.slice(0, Math.max(1, keep))) height += Math.max(0, ...row.map((cell) => firstLineHeight(cell, width))) + padding;
    return top + height;
  }
  if (node.image || node.svg || node.canvas) return top + (node._height ?? node.height ?? 0);
  return top;
}

function makeDocument(definition: Definition) {
  const { width, height } = definition.pageSize;
  return new Document(
    definition.fonts,
    definition.images,
    {},
    {},
    {
      size: [width, height],
      pdfVersion: "1.7",
      compress: true,
      autoFirstPage: false,
      fontLayoutCache: true,
      info: { Title: definition.info.title, Creator: definition.info.creator, Producer: definition.info.producer },
      font: null,
    },
    null,
  );
}

/// How a layout is made; `isPlainMeasure` (the engine's own measuring, words shaped afresh) is
/// only for tests (@internal).
export interface LayOutOptions {
  isPlainMeasure?: boolean;
}

/// Lays a definition out on a new engine document; the definition itself is left as it was.
export function layOut(definition: Definition, options: LayOutOptions = {}) {
  const doc = makeDocument(definition);
  doc.sharesShaping = !options.isPlainMeasure;
  const [left, top, right, bottom] = definition.pageMargins;
  const builder = new Builder(definition.pageSize, normalizePageMargin([left, top, right, bottom]), new SVGMeasure());
  builder.registerTableLayouts(tableLayouts);
  builder.isPlainMeasure = options.isPlainMeasure ?? false;
  const content = copyNode(definition.content);
  const pages: EnginePage[] = builder.layoutDocument(
    content,
    doc,
    {},
    copyNode(definition.defaultStyle),
    definition.background ? (page: number) => copyNode(definition.background!(page)) : undefined,
    definition.header ? (page: number, pages: number) => copyNode(definition.header!(page, pages, builder.headings())) : undefined,
    definition.footer ? (page: number, pages: number) => copyNode(definition.footer!(page, pages, builder.headings())) : undefined,
    undefined,
    definition.pageBreakBefore,
  );
  countShaped(doc);
  return { doc, pages, floats: builder.floats };
}

/// The traced lines of laid-out pages, each once, in page order.
export function tracedLines(pages: readonly EnginePage[]): TracedLine[] {
  const seen = new Set<object>();
  const out: TracedLine[] = [];
  pages.forEach((page, index) => {
    for (const { type, item } of page.items) {
      const trace = type === "line" ? item._trace : null;
      if (!trace || seen.has(trace)) continue;
      seen.add(trace);
      out.push({ node: trace.node, page: index + 1, top: item.y, before: trace.before });
    }
  });
  return out;
}

/// Renders laid-out pages with the attachments and returns the PDF's bytes.
export function render(definition: Definition, laidOut: ReturnType<typeof layOut>): Promise<Uint8Array> {
  const { doc, pages } = laidOut;
  for (const file of Object.values(definition.files)) {
    doc.file(file.src, { name: file.name, type: file.type, description: file.description });
  }
  new Renderer(doc).renderPages(pages);
  return new Promise((resolve, reject) => {
    const chunks: Uint8Array[] = [];
    doc.on("data", (chunk: Uint8Array) => chunks.push(new Uint8Array(chunk)));
    doc.on("end", () => {
      const size = chunks.reduce((sum, chunk) => sum + chunk.length, 0);
      const out = new Uint8Array(size);
      let at = 0;
      for (const chunk of chunks) {
        out.set(chunk, at);
        at += chunk.length;
      }
      resolve(out);
    });
    doc.on("error", reject);
    doc.end();
  });
}
