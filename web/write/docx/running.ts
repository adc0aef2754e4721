// The running header and footer parts: a borderless one-row table with fields for the page
// number, the page count and the current heading.
import type { Block, ParseResult, RunningRow } from "../../document/blocks/types";
import { runsText } from "../../document/runs/runs";
import type { Run, TextRun } from "../../document/runs/types";
import { placeholderSplitPattern, placeholderValue, soloPlaceholder, type PlaceholderValues } from "../../document/settings/placeholders";
import { columnWidths } from "../../page/columns";
import type { Context } from "./context";
import { paragraphPropsXml } from "./props";
import { runsXml, textProps, textXml, type RunSetting } from "./runs";
import { pictureSizes } from "./table";
import { runPropsXml } from "./props";
import { declaration, escapeXml, justification, twips } from "./xml";

/// One header or footer part.
export interface RunningPart {
  place: "header" | "footer";
  type: "default" | "first";
  name: string;
  id: string;
  xml: string;
}

const firstHeading = (blocks: readonly Block[], level: number) =>
  blocks.find((block): block is Extract<Block, { type: "heading" }> => block.type === "heading" && block.level === level);

/// The values placeholders take in a document: frontmatter, file, date and title.
export function valuesOf(model: ParseResult, file: string | null, date: string | null): PlaceholderValues {
  const heading = firstHeading(model.blocks, 1);
  return {
    file,
    date,
    title: model.front.title ?? (heading ? runsText(heading.runs) : null),
    author: model.front.author,
    meta: model.front.meta,
  };
}

interface Field {
  instruction: string;
  shown: string;
}

function fieldOf(key: string | null, model: ParseResult): Field | null {
  if (key === "page") return { instruction: " PAGE ", shown: "1" };
  if (key === "pages") return { instruction: " NUMPAGES ", shown: "1" };
  if (key === "heading") {
    // The level-2 headings name the page when there are any, else the level-1 headings.
    const level = model.blocks.some((block) => block.type === "heading" && block.level === 2) ? 2 : 1;
    const heading = firstHeading(model.blocks, level);
    return { instruction: ` STYLEREF "heading ${level}" `, shown: heading ? runsText(heading.runs) : "" };
  }
  return null;
}

/// The runs of a running cell with placeholders as fields or filled in.
export function runningRunsXml(
  context: Context,
  runs: readonly Run[],
  setting: RunSetting,
  model: ParseResult,
  values: PlaceholderValues,
): string {
  const out: string[] = [];
  let plain: Run[] = [];
  const flush = () => {
    if (plain.length) out.push(runsXml(context, plain, setting));
    plain = [];
  };
  for (const run of runs) {
    if (run.isBreak || run.image || run.isCode || !run.text.includes("{{")) {
      plain.push(run);
      continue;
    }
    for (const piece of run.text.split(placeholderSplitPattern)) {
      if (piece === "") continue;
      const name = /^\{\{[ \t]*(.+?)[ \t]*\}\}$/u.exec(piece)?.[1];
      const key = name ? soloPlaceholder(piece) : null;
      const field = fieldOf(key, model);
      if (field && !run.link) {
        flush();
        const props = runPropsXml(textProps(context, run as TextRun, setting, false));
        out.push(`<w:fldSimple w:instr="${escapeXml(field.instruction)}"><w:r>${props}${textXml(field.shown)}</w:r></w:fldSimple>`);
      } else {
        const filled = field ? field.shown : name ? (placeholderValue(name, values) ?? piece) : piece;
        plain.push({ ...run, text: filled });
      }
    }
  }
  flush();
  return out.join("");
}

const namespaces =
  'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" ' +
  'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" ' +
  'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" ' +
  'xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"';

function partXml(
  context: Context,
  place: "header" | "footer",
  row: RunningRow | null,
  model: ParseResult,
  values: PlaceholderValues,
): string {
  const tag = place === "header" ? "w:hdr" : "w:ftr";
  const style = place === "header" ? "Header" : "Footer";
  const look = context.looks.running;
  const size = look.sizePt ?? 9;
  const out: string[] = [declaration, `<${tag} ${namespaces}>`];
  if (row && row.cells.length) {
    const widths = columnWidths(
      { rows: [row.cells], dashes: row.dashes, hasHeader: false },
      { textWidth: context.textWidth, size, pictures: pictureSizes(context) },
    );
    const textWidth = twips(context.textWidth);
    const grid = widths.fractions.map((fraction) => Math.max(1, Math.floor(textWidth * fraction)));
    const half = twips(size / 2);
    const last = row.cells.length - 1;
    const cells = row.cells.map((runs, c) => {
      const margins = `<w:tcMar><w:left w:w="${c === 0 ? 0 : half}" w:type="dxa"/><w:right w:w="${c === last ? 0 : half}" w:type="dxa"/></w:tcMar>`;
      const props = paragraphPropsXml({ style, jc: justification(row.align[c]) ?? "left" });
      const shown = runningRunsXml(context, runs, { look, fontSize: size }, model, values);
      return `<w:tc><w:tcPr><w:tcW w:w="${grid[c]}" w:type="dxa"/>${margins}</w:tcPr><w:p>${props}${shown}</w:p></w:tc>`;
    });
    out.push(
      `<w:tbl><w:tblPr><w:tblW w:w="${grid.reduce((a, b) => a + b, 0)}" w:type="dxa"/>` +
        `<w:tblBorders>${["top", "left", "bottom", "right", "insideH", "insideV"].map((edge) => `<w:${edge} w:val="nil"/>`).join("")}</w:tblBorders>` +
        `<w:tblLayout w:type="fixed"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/><w:left w:w="0" w:type="dxa"/><w:bottom w:w="0" w:type="dxa"/><w:right w:w="0" w:type="dxa"/></w:tblCellMar>` +
        `<w:tblLook w:val="0000" w:firstRow="0" w:lastRow="0" w:firstColumn="0" w:lastColumn="0" w:noHBand="1" w:noVBand="1"/></w:tblPr>` +
        `<w:tblGrid>${grid.map((w) => `<w:gridCol w:w="${w}"/>`).join("")}</w:tblGrid><w:tr>${cells.join("")}</w:tr></w:tbl>`,
    );
  }
  // A part ends with a paragraph; this one takes no room.
  out.push(`<w:p>${paragraphPropsXml({ style, spacing: { before: 0, after: 0, line: 20, rule: "exact" }, run: { size: 2 } })}</w:p>`);
  out.push(`</${tag}>`);
  return out.join("");
}

/// The header and footer parts of a model: per place the default row, then the first-page row.
export function runningParts(context: Context, model: ParseResult, values: PlaceholderValues): RunningPart[] {
  const parts: RunningPart[] = [];
  const running = model.running;
  for (const place of ["header", "footer"] as const) {
    const rows: { type: "default" | "first"; row: RunningRow | null }[] = [];
    if (running[place]) rows.push({ type: "default", row: running[place] });
    if (running.first) rows.push({ type: "first", row: running.first[place] });
    rows.forEach(({ type, row }, index) => {
      const name = `${place}${index + 1}.xml`;
      parts.push({ place, type, name, id: `rIdRunning${parts.length + 1}`, xml: partXml(context, place, row, model, values) });
    });
  }
  return parts;
}

/// The references of the section properties to the running parts.
export function referencesXml(parts: readonly RunningPart[]): string {
  return parts.map((part) => `<w:${part.place}Reference w:type="${part.type}" r:id="${part.id}"/>`).join("");
}
