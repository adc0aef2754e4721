// Tables: column widths from the table width model, borders, cell margins and a repeated header row.
import type { TableBlock } from "../../document/blocks/types";
import { headerLook, ownFontKey, points, tableFrame } from "../../document/looks/derived";
import { over, ownStyle } from "../../document/looks/looks";
import type { Look } from "../../document/looks/types";
import { columnWidths, type ColumnWidths } from "../../page/columns";
import { fontName, ownOf, type Context } from "./context";
import { blockSize } from "./drawing";
import { paragraphPropsXml, type RunProps } from "./props";
import { runsXml } from "./runs";
import { hexOf, justification, twips, val } from "./xml";

const borderStyles: Record<string, string> = { solid: "single", dashed: "dashed", dotted: "dotted", double: "double" };

/// The table borders of a border style on all six edges.
export function bordersXml(style: string): string {
  const value = style === "none" ? "nil" : (borderStyles[style] ?? "single");
  const edge = (name: string) =>
    value === "nil" ? `<w:${name} w:val="nil"/>` : `<w:${name} w:val="${value}" w:sz="4" w:space="0" w:color="auto"/>`;
  return `<w:tblBorders>${["top", "left", "bottom", "right", "insideH", "insideV"].map(edge).join("")}</w:tblBorders>`;
}

/// Cell margins in twips.
export function cellMarginsXml(vertical: number, horizontal: number): string {
  return (
    `<w:tblCellMar><w:top w:w="${vertical}" w:type="dxa"/><w:left w:w="${horizontal}" w:type="dxa"/>` +
    `<w:bottom w:w="${vertical}" w:type="dxa"/><w:right w:w="${horizontal}" w:type="dxa"/></w:tblCellMar>`
  );
}

/// Picture sizes in pixels by path, for the width model.
export function pictureSizes(context: Context): Map<string, { width: number; height: number }> {
  const out = new Map<string, { width: number; height: number }>();
  for (const path of context.pictures.keys()) {
    const picture = context.pictures.get(path);
    if (picture && picture.width > 0 && picture.height > 0) out.set(path, { width: picture.width, height: picture.height });
  }
  return out;
}

/// Column widths in twips (null for a column that fits its content) and the table width (null: automatic).
export function gridOf(widths: ColumnWidths, textWidth: number): { columns: (number | null)[]; grid: number[]; width: number | null } {
  const allFit = widths.fits.every(Boolean);
  const grid = widths.fractions.map((fraction) => Math.max(1, Math.floor(textWidth * fraction)));
  return {
    columns: grid.map((width, c) => (widths.fits[c] ? null : width)),
    grid,
    width: widths.width < 1 && !allFit ? Math.floor(textWidth * widths.width) : null,
  };
}

const widthXml = (name: string, width: number | null) =>
  width === null ? `<w:${name} w:w="0" w:type="auto"/>` : `<w:${name} w:w="${width}" w:type="dxa"/>`;

// The run properties a cell's own layer of look sets.
function layerRun(context: Context, layer: Look, full: Look): RunProps {
  const run: RunProps = {};
  const family = layer.font?.family;
  if (typeof family === "string" && family !== "")
    run.font =
      fontName(context, ownFontKey("table", { family, weight: full.font?.weight ?? 400 })) ?? (family.startsWith("\0") ? null : family);
  if (layer.font?.weight != null) run.bold = layer.font.weight >= 600;
  if (layer.color) run.color = hexOf(layer.color);
  return run;
}

const merged = (base: RunProps | null | undefined, layer: RunProps): RunProps => {
  const out: RunProps = { ...(base ?? {}) };
  for (const [key, value] of Object.entries(layer))
    if (value !== null && value !== undefined) (out as Record<string, unknown>)[key] = value;
  return out;
};

/// A table and the spacing paragraph after it.
export function tableXml(context: Context, block: TableBlock): string {
  const looks = context.looks;
  const look = ownStyle(looks, "table", block.settings);
  const own = ownOf(context, "table", block.settings);
  const frame = tableFrame(looks, block.settings);
  const hasHeader = block.hasHeader !== false;
  const size = look.sizePt ?? looks.text.sizePt ?? 11;
  const widths = columnWidths(
    { rows: block.rows, dashes: block.dashes, hasHeader },
    { textWidth: context.textWidth, size, pictures: pictureSizes(context) },
  );
  const textWidth = twips(context.textWidth);
  const { columns, grid, width } = gridOf(widths, textWidth);
  const padding = { vertical: look.padding?.vertical ?? 0, horizontal: look.padding?.horizontal ?? 0 };
  const header = headerLook(looks, block.settings);
  const out: string[] = [];
  if (context.breaks.has(block))
    out.push(
      `<w:p>${paragraphPropsXml({ pageBreak: "<w:pageBreakBefore/>", spacing: { before: 0, after: 0, line: 20, rule: "exact" } })}</w:p>`,
    );
  let xml = "<w:tbl><w:tblPr>" + widthXml("tblW", width);
  if (frame.place === "center" || frame.place === "right") xml += val("w:jc", frame.place);
  if (frame.marginLeft > 0) xml += `<w:tblInd w:w="${twips(frame.marginLeft)}" w:type="dxa"/>`;
  xml += bordersXml(frame.borderStyle);
  xml += cellMarginsXml(twips(padding.vertical), twips(padding.horizontal));
  xml += `<w:tblLook w:val="04A0" w:firstRow="${hasHeader ? 1 : 0}" w:lastRow="0" w:firstColumn="1" w:lastColumn="0" w:noHBand="0" w:noVBand="1"/>`;
  xml += "</w:tblPr><w:tblGrid>" + grid.map((w) => `<w:gridCol w:w="${w}"/>`).join("") + "</w:tblGrid>";
  out.push(xml);
  block.rows.forEach((row, r) => {
    const isHeader = hasHeader && r === 0;
    const cells = row.map((runs, c) => {
      const cellLayer = block.looks?.[r]?.[c] ?? null;
      const layer = isHeader ? (cellLayer ? over(header, cellLayer) : header) : cellLayer;
      const full = layer ? over(look, layer) : look;
      const props = paragraphPropsXml({
        style: "TableText",
        spacing: own ? { line: own.spacing.line } : null,
        jc: justification(block.align[c]) ?? own?.jc,
      });
      // A picture alone in its cell fills a column of its own width; in a column that fits its
      // content it keeps its natural size, within the text width.
      const column = columns[c];
      const onlyPicture = (picture: { width: number; height: number }) =>
        column === null
          ? blockSize(picture, null, context.textWidth - 2 * padding.horizontal)
          : blockSize(picture, Number.POSITIVE_INFINITY, column / 20 - 2 * padding.horizontal);
      const shown = runsXml(context, runs, {
        look: full,
        own: layer ? merged(own?.run, layerRun(context, layer, full)) : own?.run,
        fontSize: size,
        onlyPicture,
      });
      return `<w:tc><w:tcPr>${widthXml("tcW", columns[c])}</w:tcPr><w:p>${props}${shown}</w:p></w:tc>`;
    });
    out.push(`<w:tr>${isHeader ? "<w:trPr><w:tblHeader/></w:trPr>" : ""}${cells.join("")}</w:tr>`);
  });
  out.push("</w:tbl>");
  const after = Math.max(1, twips(points(look).margin.bottom));
  out.push(`<w:p>${paragraphPropsXml({ spacing: { before: 0, after: 0, line: after, rule: "exact" } })}</w:p>`);
  return out.join("\n");
}
