// One page of a PDF as the reader sees it: text pieces with their place, face and link, the
// pictures it paints, whether it draws, and its structure tree.
import { counted, maxOperators, tooLarge } from "../bounds";
import type { PDFPageProxy } from "pdfjs-dist/types/src/display/api";
import { isTooLarge, pngOf } from "../../pictures";
import { isMonospace } from "../guess";
import { notDocument } from "../result";
import { webHref } from "../safety";

type Library = typeof import("pdfjs-dist/legacy/build/pdf.mjs");

/// A stretch of one text item's characters that share a link. `y` is the baseline measured down
/// from the page's top.
export interface Piece {
  text: string;
  x: number;
  width: number;
  y: number;
  size: number;
  font: string;
  isBold: boolean;
  isItalic: boolean;
  isMono: boolean;
  link: string | null;
  id: string | null;
}

/// A picture a page paints, in points from the page's top left.
export interface PagePicture {
  x: number;
  top: number;
  width: number;
  height: number;
  mcid: string | null;
  png: Uint8Array;
}

/// A node of a page's structure tree.
export interface TreeNode {
  role?: string;
  alt?: string;
  type?: string;
  id?: string;
  children?: TreeNode[];
}

/// What the reader takes from one page.
export interface Page {
  number: number;
  width: number;
  height: number;
  pieces: Piece[];
  tree: TreeNode | null;
  pictures: PagePicture[];
  hasDrawings: boolean;
}

type Matrix = [number, number, number, number, number, number];
const identity: Matrix = [1, 0, 0, 1, 0, 0];
const multiply = (m: Matrix, n: Matrix): Matrix => [
  m[0] * n[0] + m[2] * n[1],
  m[1] * n[0] + m[3] * n[1],
  m[0] * n[2] + m[2] * n[3],
  m[1] * n[2] + m[3] * n[3],
  m[0] * n[4] + m[2] * n[5] + m[4],
  m[1] * n[4] + m[3] * n[5] + m[5],
];
const apply = (m: Matrix, x: number, y: number): [number, number] => [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];

function boxOf(m: Matrix, x0: number, y0: number, x1: number, y1: number) {
  const corners = [apply(m, x0, y0), apply(m, x1, y0), apply(m, x0, y1), apply(m, x1, y1)];
  const xs = corners.map((c) => c[0]);
  const ys = corners.map((c) => c[1]);
  return { left: Math.min(...xs), right: Math.max(...xs), bottom: Math.min(...ys), top: Math.max(...ys) };
}

const cjk = /[\u2e80-\u9fff\uf900-\ufaff\uff00-\uffef]/;
/// Whether a text holds a Chinese, Japanese or Korean character.
export const hasCjk = (text: string): boolean => cjk.test(text);

// Path operations of the library's constructed paths.
const moveTo = 0;
const lineTo = 1;
const curveTo = 2;
const quadraticTo = 3;

// Whether a path holds a curve or a slanted segment: rectangles and rules are not drawings.
function isDrawnShape(path: ArrayLike<number>, m: Matrix): boolean {
  let at = 0;
  let last: [number, number] | null = null;
  while (at < path.length) {
    const op = path[at++];
    if (op === moveTo) {
      last = apply(m, path[at], path[at + 1]);
      at += 2;
    } else if (op === lineTo) {
      const next = apply(m, path[at], path[at + 1]);
      at += 2;
      if (last && Math.abs(next[0] - last[0]) > 0.5 && Math.abs(next[1] - last[1]) > 0.5) return true;
      last = next;
    } else if (op === curveTo || op === quadraticTo) return true;
    else if (op !== 4) return false;
  }
  return false;
}

interface Candidate {
  box: { left: number; right: number; top: number; bottom: number };
  matrix: Matrix;
  mcid: string | null;
  id: string | null;
  inline: unknown;
}

// Pictures and drawings of the operator list, following the matrix and the marked content.
function walkOperators(pdfjs: Library, list: { fnArray: number[]; argsArray: unknown[][] }, mcidOf: (n: number) => string) {
  const { OPS } = pdfjs;
  const candidates: Candidate[] = [];
  let hasDrawings = false;
  let matrix = identity;
  const saved: Matrix[] = [];
  const marks: (string | null)[] = [];
  const innermost = () => {
    for (let at = marks.length - 1; at >= 0; at--) if (marks[at] !== null) return marks[at];
    return null;
  };
  list.fnArray.forEach((fn, index) => {
    const args = list.argsArray[index] ?? [];
    switch (fn) {
      case OPS.save:
        saved.push(matrix);
        break;
      case OPS.restore:
        matrix = saved.pop() ?? identity;
        break;
      case OPS.transform:
        matrix = multiply(matrix, args as Matrix);
        break;
      case OPS.paintFormXObjectBegin:
        saved.push(matrix);
        if (Array.isArray(args[0]) || ArrayBuffer.isView(args[0])) matrix = multiply(matrix, Array.from(args[0] as number[]) as Matrix);
        break;
      case OPS.paintFormXObjectEnd:
        matrix = saved.pop() ?? identity;
        break;
      case OPS.beginMarkedContent:
        marks.push(null);
        break;
      case OPS.beginMarkedContentProps:
        marks.push(typeof args[1] === "number" ? mcidOf(args[1]) : null);
        break;
      case OPS.endMarkedContent:
        marks.pop();
        break;
      case OPS.paintImageXObject:
      case OPS.paintInlineImageXObject: {
        const box = boxOf(matrix, 0, 0, 1, 1);
        if (box.right - box.left < 8 || box.top - box.bottom < 8) break;
        const isInline = fn === OPS.paintInlineImageXObject;
        candidates.push({ box, matrix, mcid: innermost(), id: isInline ? null : String(args[0]), inline: isInline ? args[0] : null });
        break;
      }
      case OPS.constructPath: {
        const [paint, data, minMax] = args as [number, (ArrayLike<number> | null)[], ArrayLike<number> | null];
        if (paint === OPS.endPath || !minMax || hasDrawings) break;
        const box = boxOf(matrix, minMax[0], minMax[1], minMax[2], minMax[3]);
        if (box.right - box.left < 8 || box.top - box.bottom < 8) break;
        const path = data?.[0];
        if (path && isDrawnShape(path, matrix)) hasDrawings = true;
        break;
      }
    }
  });
  return { candidates, hasDrawings };
}

interface ImageObject {
  width: number;
  height: number;
  kind?: number;
  data?: Uint8Array | Uint8ClampedArray;
}

const channelsOf: Record<number, 0 | 3 | 4> = { 1: 0, 2: 3, 3: 4 };

function imageOf(page: PDFPageProxy, id: string): Promise<ImageObject | null> {
  const objects = id.startsWith("g_") ? page.commonObjs : page.objs;
  return new Promise((resolve) => {
    try {
      objects.get(id, (image: ImageObject | null) => resolve(image ?? null));
    } catch {
      resolve(null);
    }
  });
}

function pngOfImage(image: ImageObject, matrix: Matrix): Uint8Array | null {
  const channels = image.kind === undefined ? undefined : channelsOf[image.kind];
  if (channels === undefined || !image.data || !(image.width > 0) || !(image.height > 0)) return null;
  if (isTooLarge(image)) throw notDocument("It holds a picture too large to read.");
  // The library hands rows top first; a page that paints the picture upside down or mirrored
  // shows it so.
  return pngOf({
    width: image.width,
    height: image.height,
    channels,
    data: image.data,
    isFlipped: matrix[3] < 0,
    isMirrored: matrix[0] < 0,
  });
}

interface TextItem {
  str?: string;
  transform?: number[];
  width?: number;
  fontName?: string;
  type?: string;
  id?: string;
  /// What a marked-content span says its glyphs stand for.
  actualText?: string | null;
}

interface ActualSpan {
  text: string;
  first: TextItem | null;
  right: number;
}

// The text items of a span that gives its actual text become one item of that text where the
// span's first item stands, as wide as all of them: placeholder glyphs give way to the characters
// they stand for. An outer span's actual text stands for everything inside it.
function withActualText(items: TextItem[]): TextItem[] {
  const out: TextItem[] = [];
  const spans: (ActualSpan | null)[] = [];
  const close = (span: ActualSpan | null | undefined) => {
    if (span?.first) out.push({ ...span.first, str: span.text, width: span.right - span.first.transform![4] });
  };
  for (const item of items) {
    if (item.type === "beginMarkedContent" || item.type === "beginMarkedContentProps") {
      const text = item.actualText;
      spans.push(typeof text === "string" && !spans.some(Boolean) ? { text, first: null, right: 0 } : null);
    } else if (item.type === "endMarkedContent") close(spans.pop());
    else {
      const span = spans.find(Boolean);
      // The library hands the space before a span to the span's first glyphs.
      const isLeadingSpace = !span?.first && item.str?.trim() === "";
      if (span && item.transform && !isLeadingSpace) {
        span.first ??= item;
        span.right = Math.max(span.right, item.transform[4] + (item.width ?? 0));
        continue;
      }
    }
    out.push(item);
  }
  while (spans.length > 0) close(spans.pop());
  return out;
}

interface FontInfo {
  name: string;
  isBold: boolean;
  isItalic: boolean;
}

const subsetPrefix = /^[A-Z]{6}\+/;

function fontOf(page: PDFPageProxy, id: string | undefined, known: Map<string, FontInfo>): FontInfo {
  const found = id === undefined ? undefined : known.get(id);
  if (found) return found;
  let font: { name?: string; bold?: boolean; black?: boolean; italic?: boolean } | null = null;
  try {
    if (id && page.commonObjs.has(id)) font = page.commonObjs.get(id);
  } catch {
    font = null;
  }
  const name = (font?.name ?? "").replace(subsetPrefix, "");
  const info = {
    name,
    isBold: !!font?.bold || !!font?.black || /bold|black|heavy|semibold|demi/i.test(name),
    isItalic: !!font?.italic || /italic|oblique/i.test(name),
  };
  if (id !== undefined) known.set(id, info);
  return info;
}

const quarter = (n: number) => Math.round(n * 4) / 4;

interface LinkArea {
  rect: number[];
  href: string | null;
}

function piecesOf(page: PDFPageProxy, items: TextItem[], links: LinkArea[], top: number): Piece[] {
  const fonts = new Map<string, FontInfo>();
  const pieces: Piece[] = [];
  const marks: (string | null)[] = [];
  const innermost = () => {
    for (let at = marks.length - 1; at >= 0; at--) if (marks[at] !== null) return marks[at];
    return null;
  };
  for (const item of withActualText(items)) {
    if (item.type === "beginMarkedContent") marks.push(null);
    else if (item.type === "beginMarkedContentProps") marks.push(item.id ?? null);
    else if (item.type === "endMarkedContent") marks.pop();
    if (!item.str || !item.transform) continue;
    const [a, b, c, d, e, f] = item.transform;
    const size = quarter(Math.hypot(c, d));
    if (size === 0 || Math.abs(b) > 0.05 * Math.abs(a) || Math.abs(c) > 0.05 * Math.abs(a)) continue;
    const text = item.str.replace(/[\u2e80-\u2fdf]/g, (char) => char.normalize("NFKC"));
    const font = fontOf(page, item.fontName, fonts);
    const characters = Array.from(text);
    const step = (item.width ?? 0) / characters.length;
    const base = {
      y: top - f,
      size,
      font: font.name,
      isBold: font.isBold,
      isItalic: font.isItalic,
      isMono: isMonospace(font.name) && !hasCjk(text),
      id: innermost(),
    };
    let current: Piece | null = null;
    characters.forEach((char, index) => {
      const middle = e + step * (index + 0.5);
      const height = f + size / 3;
      const area = links.find(
        ({ rect }) =>
          middle >= Math.min(rect[0], rect[2]) &&
          middle <= Math.max(rect[0], rect[2]) &&
          height >= Math.min(rect[1], rect[3]) &&
          height <= Math.max(rect[1], rect[3]),
      );
      const link = area?.href ?? null;
      if (current && current.link === link) {
        current.text += char;
        current.width += step;
      } else {
        current = { ...base, text: char, x: e + step * index, width: step, link };
        pieces.push(current);
      }
    });
  }
  return pieces;
}

// The page's text items, read from the library's stream chunk by chunk: not every web view can
// iterate a stream with for-await, which the library's own collector uses.
async function textItemsOf(page: PDFPageProxy): Promise<TextItem[]> {
  const reader = (page.streamTextContent({ includeMarkedContent: true }) as ReadableStream<{ items: TextItem[] }>).getReader();
  const items: TextItem[] = [];
  for (let chunk = await reader.read(); !chunk.done; chunk = await reader.read()) items.push(...chunk.value.items);
  return items;
}

/// Reads one page; the page's resources are released before it returns.
export async function readPage(pdfjs: Library, page: PDFPageProxy): Promise<Page> {
  const [view0, view1, view2, view3] = page.view;
  const width = view2 - view0;
  const height = view3 - view1;
  try {
    const [content, operators, annotations, tree] = await Promise.all([
      textItemsOf(page),
      page.getOperatorList(),
      page.getAnnotations(),
      page.getStructTree().catch(() => null),
    ]);
    if (operators.fnArray.length > maxOperators) throw tooLarge(counted(maxOperators, "drawing operators on one page"));
    const links: LinkArea[] = (annotations as { subtype?: string; rect?: number[]; url?: string; unsafeUrl?: string }[])
      .filter((annotation) => annotation.subtype === "Link" && annotation.rect && (annotation.unsafeUrl ?? annotation.url))
      // A launch or file action names a program or a path: only links to the web are kept.
      .map((annotation) => ({ rect: annotation.rect!, href: webHref(annotation.unsafeUrl ?? annotation.url ?? null) }));
    const ref = page.ref;
    const pageId = ref ? `p${ref.num}R${ref.gen === 0 ? "" : ref.gen}` : "";
    const { candidates, hasDrawings } = walkOperators(pdfjs, operators, (n) => `${pageId}_mc${n}`);
    const pictures: PagePicture[] = [];
    for (const candidate of candidates) {
      const image = candidate.id === null ? (candidate.inline as ImageObject) : await imageOf(page, candidate.id);
      const png = image && pngOfImage(image, candidate.matrix);
      if (!png) continue;
      const { left, right, top, bottom } = candidate.box;
      pictures.push({ x: left - view0, top: view3 - top, width: right - left, height: top - bottom, mcid: candidate.mcid, png });
    }
    return {
      number: page.pageNumber,
      width,
      height,
      pieces: piecesOf(page, content, links, view3).map((piece) => ({ ...piece, x: piece.x - view0 })),
      tree: (tree as TreeNode | null) ?? null,
      pictures,
      hasDrawings,
    };
  } finally {
    page.cleanup();
  }
}
