// The running header and footer as the page breaks draw them: the row a page shows, with its
// placeholders filled, as a grid of cells.
import { fillPlaceholders, headingForPage, type PlaceholderValues, type Run, type RunningRow, type TextRun } from "../../document";
import type { RunningRecord } from "./effects";

/// A picture path to its address (or a promise of one), or null.
export type PictureResolver = (path: string) => string | Promise<string | null> | null;

/// A running row resolved for one page.
export interface ResolvedRow {
  place: "header" | "footer";
  isFirst: boolean;
  cells: Run[][];
  align: string[];
  dashes: number[];
}

/// The row a page shows at a place, its placeholders filled, or null.
export function resolveRow(running: RunningRecord | null, place: "header" | "footer", page: number, pages: number): ResolvedRow | null {
  if (!running) return null;
  const isFirst = page === 1 && running.first !== null;
  const row: RunningRow | null = isFirst ? running.first![place] : running[place];
  if (!row) return null;
  const values: PlaceholderValues = {
    ...(running.values as PlaceholderValues),
    page,
    pages,
    heading: headingForPage(running.headings, page),
  };
  return {
    place,
    isFirst,
    cells: row.cells.map((cell) => fillPlaceholders(cell as TextRun[], values)),
    align: row.align.map((align) => align ?? ""),
    dashes: [...row.dashes],
  };
}

/// The grid columns of a row from its dash counts (3 when missing).
export function runningColumns(dashes: readonly number[], count: number): string {
  const all = Array.from({ length: Math.max(count, 1) }, (_, i) => dashes[i] ?? 3);
  if (all.every((d) => d === all[0]) && (all[0] === 2 || all[0] === 3)) return all.map(() => "minmax(0, 1fr)").join(" ");
  return all.map((d) => (d === 1 ? "auto" : `minmax(0, ${d}fr)`)).join(" ");
}

const isPicture = (run: Run): run is TextRun & { image: NonNullable<TextRun["image"]> } => !run.isBreak && run.image !== undefined;

function drawRun(run: Run, resolve: PictureResolver): Node {
  if (run.isBreak) return document.createElement("br");
  if (isPicture(run)) return drawPicture(run.image, resolve, "picture");
  let node: Node = document.createTextNode(run.text);
  const wrap = (tag: string, className?: string) => {
    const element = document.createElement(tag);
    if (className) element.className = className;
    element.append(node);
    node = element;
  };
  if (run.isCode) wrap("code");
  if (run.isBold) wrap("strong");
  if (run.isItalic) wrap("em");
  if (run.isStrike) wrap("s");
  if (run.isUnderline) wrap("u");
  if (run.link !== null) wrap("span", "link");
  return node;
}

function drawPicture(image: { path: string; alt: string }, resolve: PictureResolver, className: string): Node {
  const stand = () => document.createTextNode(image.alt || image.path);
  const url = resolve(image.path);
  if (!url) return stand();
  const picture = document.createElement("img");
  picture.className = className;
  picture.alt = image.alt;
  picture.draggable = false;
  picture.addEventListener("error", () => picture.replaceWith(stand()), { once: true });
  if (typeof url === "string") picture.src = url;
  else
    url.then(
      (found) => (found ? (picture.src = found) : picture.replaceWith(stand())),
      () => picture.replaceWith(stand()),
    );
  return picture;
}

/// The element of a running row, placed with its top at `top` px.
export function drawRunningRow(row: ResolvedRow, top: number, resolve: PictureResolver): HTMLElement {
  const element = document.createElement("div");
  element.className = `cm-running ${row.place}`;
  element.style.top = `${top}px`;
  element.dataset.place = row.place;
  element.dataset.first = row.isFirst ? "true" : "";
  element.style.gridTemplateColumns = runningColumns(row.dashes, row.cells.length);
  row.cells.forEach((runs, column) => {
    const cell = document.createElement("div");
    cell.className = "cell";
    cell.dataset.column = String(column);
    cell.style.textAlign = row.align[column] || "left";
    const shown = runs.filter((run) => run.isBreak || isPicture(run) || run.text.trim() !== "");
    if (shown.length === 1 && isPicture(shown[0])) cell.append(drawPicture(shown[0].image, resolve, "picture alone"));
    else for (const run of runs) cell.append(drawRun(run, resolve));
    element.append(cell);
  });
  return element;
}
