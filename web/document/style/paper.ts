import { factoryStyles } from "../looks/data";
import { paperRows } from "./modelData";

/// A paper: a paper key or "custom", and its size in points.
export interface PaperRecord {
  format: string;
  width: number;
  height: number;
}

/// How the page settings store a paper.
export interface PaperSettings {
  size?: string | null;
  orientation?: string | null;
}

/// Left and right page margins in points.
export interface SideMargins {
  left?: number | null;
  right?: number | null;
}

/// The paper keys in menu order, followed by "custom".
export const paperFormats: readonly string[] = Object.freeze([...paperRows.map((row) => row.key), "custom"]);

const factoryPage = factoryStyles.page as { size: string; orientation: string; margin: { left: number; right: number } };
const customRange = { min: 144, max: 1440 };
const wholeSize = /^(\d+)x(\d+)$/;
const anySize = /^(\d+(?:\.\d+)?)x(\d+(?:\.\d+)?)$/;

/// Whether a paper is wider than high.
export function isLandscape(paper: PaperRecord): boolean {
  return paper.width > paper.height;
}

/// The paper with width and height exchanged.
export function swapPaper(paper: PaperRecord): PaperRecord {
  return { format: paper.format, width: paper.height, height: paper.width };
}

function tablePaper(key: string): PaperRecord | null {
  const row = paperRows.find((paper) => paper.key === key);
  return row ? { format: row.key, width: row.width, height: row.height } : null;
}

/// The factory paper (its size at its orientation).
export function defaultPaper(): PaperRecord {
  const paper = tablePaper(factoryPage.size)!;
  return factoryPage.orientation === "landscape" ? swapPaper(paper) : paper;
}

/// The table paper of a size within a tolerance (either way round), else a custom paper in range.
export function matchPaper(width: number, height: number, tolerance = 2): PaperRecord {
  for (const row of paperRows) {
    const near = (a: number, b: number) => Math.abs(a - b) <= tolerance;
    if (near(width, row.width) && near(height, row.height)) return { format: row.key, width: row.width, height: row.height };
    if (near(width, row.height) && near(height, row.width)) return { format: row.key, width: row.height, height: row.width };
  }
  const fit = (n: number) => Math.min(customRange.max, Math.max(customRange.min, Math.round(n)));
  return { format: "custom", width: fit(width), height: fit(height) };
}

/// The paper the page settings describe.
export function paperOf(settings: PaperSettings | null | undefined): PaperRecord {
  const given = settings?.size ?? null;
  const size = given ?? factoryPage.size;
  const orientation = settings?.orientation ?? (given === null ? factoryPage.orientation : "portrait");
  let paper: PaperRecord;
  const whole = wholeSize.exec(size);
  const decimal = anySize.exec(size);
  if (whole) paper = matchPaper(Number(whole[1]), Number(whole[2]), 0);
  else if (decimal) paper = { format: "custom", width: Number(decimal[1]), height: Number(decimal[2]) };
  else paper = tablePaper(size) ?? defaultPaper();
  return orientation === "landscape" && !isLandscape(paper) ? swapPaper(paper) : paper;
}

/// The page settings that store a paper.
export function settingsOfPaper(paper: PaperRecord): { size: string; orientation?: "landscape" } {
  if (paper.format === "custom") return { size: `${paper.width}x${paper.height}` };
  return isLandscape(paper) ? { size: paper.format, orientation: "landscape" } : { size: paper.format };
}

/// The paper in another format, keeping its orientation.
export function changeFormat(paper: PaperRecord, format: string): PaperRecord {
  const next = tablePaper(format);
  if (!next) return { format: "custom", width: paper.width, height: paper.height };
  return isLandscape(paper) ? swapPaper(next) : next;
}

/// The size key of a paper: its format, or "WxH" with the smaller number first.
export function paperKey(paper: PaperRecord): string {
  if (paper.format !== "custom") return paper.format;
  return `${Math.min(paper.width, paper.height)}x${Math.max(paper.width, paper.height)}`;
}

/// The orientation word of a paper.
export function paperOrientation(paper: PaperRecord): "portrait" | "landscape" {
  return isLandscape(paper) ? "landscape" : "portrait";
}

/// The label of a size key: "W × H pt", a paper's name, or the text as it stands.
export function paperLabel(size: string, say: (key: string) => string = (key) => key): string {
  const match = anySize.exec(size);
  if (match) return `${match[1]} × ${match[2]} pt`;
  return paperFormats.includes(size) ? say(`size.${size}`) : size;
}

/// The width of the text between the side margins, in points.
export function textWidth(paper: PaperRecord, margins: SideMargins | null | undefined): number {
  return paper.width - (margins?.left ?? factoryPage.margin.left) - (margins?.right ?? factoryPage.margin.right);
}

/// Whether page settings leave room for text between the side margins.
export function leavesTextWidth(page: (PaperSettings & { margin?: SideMargins | null }) | null | undefined): boolean {
  return textWidth(paperOf(page), page?.margin) > 0;
}
