// What a picture may cost to be shown. A small file can stand for a huge one: a PNG header
// declares any size, and an SVG's <use> elements copy whole subtrees, each copy copying more.
// Both are judged from the bytes before the web view decodes or draws anything.
import { isTooLarge, pictureOf } from "./sniff";

/// Why picture bytes are not shown: too many pixels, or an SVG drawing that grows too large.
export type ShowProblem = { kind: "pixels"; width: number; height: number } | { kind: "drawing" };

/// The most elements an SVG may draw, counting every copy a <use> makes.
export const drawnLimit = 100_000;

const xlink = "http://www.w3.org/1999/xlink";

/// The parts of a parsed document the count reads, as the page's DOMParser gives them.
interface Node {
  nodeType: number;
  childNodes: ArrayLike<Node>;
  localName?: string | null;
  getAttribute?(name: string): string | null;
  getAttributeNS?(namespace: string, name: string): string | null;
}
export type ParseSvg = (text: string) => { documentElement: Node | null; getElementsByTagName(name: string): ArrayLike<Node> };

const pageParse: ParseSvg = (text) => new DOMParser().parseFromString(text, "image/svg+xml");

// The number of elements the drawing of `root` holds, its <use> copies expanded; null past the
// limit, for a <use> that leads back into itself, or for nesting too deep to walk.
function drawnCount(root: Node, limit: number): number | null {
  const byId = new Map<string, Node>();
  const walk = (node: Node) => {
    const id = node.getAttribute?.("id");
    if (id && !byId.has(id)) byId.set(id, node);
    for (const child of Array.from(node.childNodes)) if (child.nodeType === 1) walk(child);
  };
  const known = new Map<Node, number>();
  const open = new Set<Node>();
  const count = (node: Node): number => {
    const done = known.get(node);
    if (done !== undefined) return done;
    if (open.has(node)) return Infinity;
    open.add(node);
    let total = 1;
    for (const child of Array.from(node.childNodes)) {
      if (child.nodeType === 1) total += count(child);
      if (total > limit) break;
    }
    if (node.localName === "use" && total <= limit) {
      const link = node.getAttribute?.("href") || node.getAttributeNS?.(xlink, "href") || "";
      const target = link.startsWith("#") ? byId.get(link.slice(1)) : undefined;
      if (target) total += count(target);
    }
    open.delete(node);
    known.set(node, total);
    return total;
  };
  try {
    walk(root);
    const total = count(root);
    return total <= limit ? total : null;
  } catch (failure) {
    if (failure instanceof RangeError) return null;
    throw failure;
  }
}

/// Whether an XML text's document type declares entities, which expand before anything reading
/// the text could count them.
export function declaresEntities(text: string): boolean {
  return /<!DOCTYPE[^>[]*\[[\s\S]*?<!ENTITY/i.test(text);
}

/// Why an SVG text must not be drawn, or null: entity declarations (which expand before any
/// count could see them), markup that does not parse, or more drawn elements than `limit`.
export function drawingProblem(text: string, parse: ParseSvg = pageParse, limit = drawnLimit): ShowProblem | null {
  if (declaresEntities(text)) return { kind: "drawing" };
  const parsed = parse(text);
  const root = parsed.documentElement;
  if (!root || root.localName !== "svg" || parsed.getElementsByTagName("parsererror").length > 0) return { kind: "drawing" };
  return drawnCount(root, limit) === null ? { kind: "drawing" } : null;
}

const problems = new WeakMap<Uint8Array, ShowProblem | null>();

/// Why picture bytes must not be shown, judged once per bytes object; null when they may be.
export function showProblem(bytes: Uint8Array, parse: ParseSvg = pageParse): ShowProblem | null {
  if (problems.has(bytes)) return problems.get(bytes)!;
  const picture = pictureOf(bytes);
  let problem: ShowProblem | null = null;
  if (picture && isTooLarge(picture)) problem = { kind: "pixels", width: Math.round(picture.width), height: Math.round(picture.height) };
  else if (picture?.kind === "svg") problem = drawingProblem(new TextDecoder("utf-8").decode(bytes), parse);
  problems.set(bytes, problem);
  return problem;
}
