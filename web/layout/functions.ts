// The layout functions the worker and the in-page fallback run: the PDF writer's definition laid
// out without output, its lines traced back to the Markdown text.
import { breaksBefore, imagePaths, resolve, type Block, type Looks, type ParseResult } from "../document";
import { pictureOf } from "../pictures";
import type { ExportOptions, PageSource, StandInPicture } from "../write/options";
import { distinctStarts, headingsOf, heightsOf, placeLines, startsOf, type EngineLine, type PageHeading, type PlacedLine } from "./trace";

/// What the layout needs of the PDF writer.
export interface LayoutEngine {
  definitionOf(model: ParseResult, name: string, text: string, options: ExportOptions): unknown;
  layOutOnly(definition: unknown): unknown;
}

/// What the engine's layout-only run gives back.
interface EngineAnswer {
  pages: number;
  lines: EngineLine[];
  margins: { top: number; bottom: number };
}

/// The options a layout is asked with: the PDF export options plus the pictures' sizes and where
/// the faces the program does not carry come from (kept in the page).
export type LayoutOptions = ExportOptions & {
  sizes?: Record<string, { width: number; height: number }>;
  faces?: PageSource["faces"];
};

/// Where pages begin, the text margins, the headings with their pages and line distances.
export interface PageLayout {
  starts: number[];
  margins: { top: number; bottom: number };
  headings: PageHeading[];
  heights: [number, number, number][];
}

// A data address's bytes: base64 when it says so, else percent-encoded UTF-8 text.
function dataBytes(address: string): Uint8Array | null {
  const comma = address.indexOf(",");
  if (!address.startsWith("data:") || comma < 0) return null;
  const head = address.slice(5, comma);
  const body = address.slice(comma + 1);
  try {
    if (/;base64$/i.test(head)) return Uint8Array.from(atob(body.replace(/\s+/g, "")), (char) => char.charCodeAt(0));
    return new TextEncoder().encode(decodeURIComponent(body));
  } catch {
    return null;
  }
}

/// Every picture of the model as a box of its size, never loaded; null when no size is known.
export function standIns(model: ParseResult, sizes: LayoutOptions["sizes"]): Map<string, StandInPicture | null> {
  const out = new Map<string, StandInPicture | null>();
  for (const path of imagePaths(model)) {
    const known = sizes && Object.hasOwn(sizes, path) ? sizes[path] : null;
    const size = known ?? (path.startsWith("data:") ? pictureOf(dataBytes(path) ?? new Uint8Array()) : null);
    out.set(path, size ? { kind: "stand-in", width: size.width, height: size.height } : null);
  }
  return out;
}

async function laidOut(engine: LayoutEngine, model: ParseResult, text: string, options: LayoutOptions) {
  const { sizes, ...rest } = options;
  const definition = (await engine.definitionOf(model, rest.file ?? "", text, { ...rest, pictures: standIns(model, sizes) })) as Record<
    string,
    unknown
  >;
  // Attachments and inline pictures only matter to a written file.
  delete definition.files;
  delete definition.attachments;
  const answer = (await engine.layOutOnly(definition)) as EngineAnswer;
  const content = Array.isArray(definition.content) ? definition.content : [];
  return { answer, content, lines: placeLines(answer.lines, text) };
}

/// Where pages begin, the margins, the headings and the line distances of a laid-out text.
export async function pageLayout(engine: LayoutEngine, model: ParseResult, text: string, options: LayoutOptions): Promise<PageLayout> {
  const { answer, content, lines } = await laidOut(engine, model, text, options);
  return {
    starts: startsOf(lines, answer.pages),
    margins: { top: answer.margins.top, bottom: answer.margins.bottom },
    headings: headingsOf(content, answer.lines),
    heights: heightsOf(lines, text),
  };
}

/// The offsets where pages 2, 3, ... begin.
export async function pageStarts(engine: LayoutEngine, model: ParseResult, text: string, options: LayoutOptions): Promise<number[]> {
  return (await pageLayout(engine, model, text, options)).starts;
}

/// The sorted, distinct offsets of every laid-out line.
export async function lineStarts(engine: LayoutEngine, model: ParseResult, text: string, options: LayoutOptions): Promise<number[]> {
  const lines: PlacedLine[] = (await laidOut(engine, model, text, options)).lines;
  return distinctStarts(lines);
}

/// Where a block begins in the text, or null for one that has no offset.
export function blockStart(block: Block): number | null {
  if ("from" in block) return block.from;
  if (block.type === "table") return block.froms[0]?.[0] ?? null;
  const inner = block.type === "quote" ? block.blocks : block.type === "list" ? (block.items[0]?.blocks ?? []) : [];
  return inner.length > 0 ? blockStart(inner[0]) : null;
}

/// The offsets of the blocks after the first whose look breaks the page before them.
export function breakStarts(model: ParseResult, options: { styles?: Looks } = {}): number[] {
  const breaking = breaksBefore(model.blocks, options.styles ?? resolve());
  const out: number[] = [];
  for (const block of model.blocks) {
    const at = breaking.has(block) ? blockStart(block) : null;
    if (at !== null) out.push(at);
  }
  return out;
}
