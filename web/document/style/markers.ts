import { markerRows } from "./modelData";
import type { MarkerRow } from "./types";

/// The marker values of a bullet list look that the marker drawings read.
export interface MarkerLook {
  marker?: { symbol?: string | null; size?: number | null } | null;
}

/// A marker drawing in em of the text, with its SVG document for a colour.
export interface MarkerPicture {
  word: string;
  width: number;
  height: number;
  raise: number;
  lead: number;
  svg: (color: string) => string;
}

/// A marker as a Unicode glyph: its symbol, font size and raise in em.
export interface MarkerGlyph {
  symbol: string;
  size: number;
  raise: number;
}

const rows = new Map<string, MarkerRow>(markerRows.map((row) => [row.word, row]));
const nesting = ["circle", "square", "disc"];
const round3 = (n: number) => Math.round(n * 1000) / 1000;

/// The marker words of nesting levels 1, 2 and 3 (repeating from level 4).
export function markerWords(word: string | null | undefined): string[] {
  const first = word && rows.has(word) ? word : "disc";
  return [first, ...nesting.filter((w) => w !== first)].slice(0, 3);
}

function wordAt(look: MarkerLook, level: number): string {
  const words = markerWords(look.marker?.symbol);
  return words[((level % 3) + 3) % 3];
}

// The drawing box scaled to em, before the look's marker size.
function scaledBox(word: string): [number, number] {
  const [w, h] = rows.get(word)!.box;
  const scale = Math.min(1.2, 38 / w) / 100;
  return [w * scale, h * scale];
}

function escapeAttribute(value: string): string {
  return value.replace(/[&<>"']/g, (ch) => `&#${ch.charCodeAt(0)};`);
}

function starPoints(): string {
  const points: string[] = [];
  for (let i = 0; i < 10; i++) {
    const radius = i % 2 === 0 ? 16.5 : 7;
    const angle = -Math.PI / 2 + (i * Math.PI) / 5;
    points.push(`${round3(17 + radius * Math.cos(angle))},${round3(17.6 + radius * Math.sin(angle))}`);
  }
  return points.join(" ");
}

const line = 'fill="none" stroke="C" stroke-linecap="round" stroke-linejoin="round"';
const drawings: Record<string, string> = {
  disc: '<circle cx="10" cy="10" r="10" fill="C"/>',
  circle: '<circle cx="10" cy="10" r="8.4" fill="none" stroke="C" stroke-width="3.2"/>',
  square: '<rect width="18" height="18" rx="2" fill="C"/>',
  dash: `<line x1="2.25" y1="2.25" x2="25.75" y2="2.25" ${line} stroke-width="4.5"/>`,
  triangle: '<polygon points="2,2 17,11 2,20" fill="C" stroke="C" stroke-width="3.5" stroke-linejoin="round"/>',
  arrow: `<path d="M2.25 13H33.5M23 2.25L33.75 13L23 23.75" ${line} stroke-width="4.5"/>`,
  star: `<polygon points="${starPoints()}" fill="C" stroke="C" stroke-width="2" stroke-linejoin="round"/>`,
  check: `<polyline points="2.25,13.5 11.25,22.5 29.75,2.5" ${line} stroke-width="4.5"/>`,
};

function svgOf(word: string): (color: string) => string {
  const [w, h] = rows.get(word)!.box;
  // The colour lands in markup, so it is escaped as an attribute value.
  return (color) =>
    `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}">` +
    drawings[word].replace(/"C"/g, `"${escapeAttribute(color)}"`) +
    "</svg>";
}

/// The marker drawing of a nesting level (0-based) of a bullet list look.
export function markerPicture(look: MarkerLook, level: number): MarkerPicture {
  const word = wordAt(look, level);
  const size = look.marker?.size ?? 1;
  const [w, h] = scaledBox(word);
  const height = round3(h * size);
  return { word, width: round3(w * size), height, raise: round3(0.28 - height / 2), lead: 0.12, svg: svgOf(word) };
}

/// The width of the marker column in em.
export function markerColumn(look: MarkerLook): number {
  let widest = 0.9;
  for (let level = 0; level < 3; level++) widest = Math.max(widest, 0.12 + markerPicture(look, level).width + 0.2);
  return round3(widest);
}

/// The marker of a nesting level (0-based) as a glyph sized like the drawing.
export function markerGlyph(look: MarkerLook, level: number): MarkerGlyph {
  const word = wordAt(look, level);
  const row = rows.get(word)!;
  const [left, right, top, bottom] = row.ink;
  const [w, h] = scaledBox(word);
  const size = ((look.marker?.size ?? 1) * Math.max(w, h)) / Math.max(right - left, top - bottom);
  return { symbol: row.glyph, size: round3(size), raise: round3(0.28 - ((top + bottom) / 2) * size) };
}
