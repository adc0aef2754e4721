// Running header and footer rows with their placeholders and measured heights.
import {
  fillPlaceholders,
  headingForPage,
  runsText,
  type ParseResult,
  type PlaceholderValues,
  type Run,
  type RunningRow,
  type TextRun,
} from "../../document";
import type { PaperRecord } from "../../document/style/paper";
import { columnWidths } from "../../page/columns";
import type { ExportOptions } from "../options";
import type { BuildContext } from "./context";
import { layOut, tracedLines } from "./engine";
import { colors, runPieces } from "./runs";
import type { Definition, PageSettings, PdfNode } from "./types";

const hasContent = (row: RunningRow | null) => !!row && row.cells.some((cell) => runsText(cell).trim() !== "");

function filled(cell: readonly Run[], values: PlaceholderValues): Run[] {
  const texts = cell.filter((run): run is TextRun => !run.isBreak);
  const done = fillPlaceholders(texts, values);
  let at = 0;
  return cell.map((run) => (run.isBreak ? run : done[at++]));
}

/// Prepares the running rows of a model; `apply` sets them on a definition whose fonts are known.
export function runningRows(model: ParseResult, context: BuildContext, paper: PaperRecord, page: PageSettings, options: ExportOptions) {
  const { header, footer, first } = model.running;
  const rows = [header, footer, first?.header ?? null, first?.footer ?? null];
  if (!rows.some(hasContent)) return { apply: (definition: Definition) => void definition };
  const role = context.roles.running ?? context.roles.text;
  const width = paper.width - page.margin.left - page.margin.right;
  const headings: string[] = [];
  const visitHeadings = (blocks: ParseResult["blocks"]) => {
    for (const block of blocks)
      if (block.type === "heading" && block.level <= 2) headings.push(runsText(block.runs).replace(/\n/g, " ").trim());
  };
  visitHeadings(model.blocks);
  const firstTitle = model.blocks.find((block) => block.type === "heading" && block.level === 1);
  const title = model.front.title ?? (firstTitle && firstTitle.type === "heading" ? runsText(firstTitle.runs).trim() : null);
  const values = (pageNumber: string | number, pages: string | number, heading: string): PlaceholderValues => ({
    page: pageNumber,
    pages,
    heading,
    file: options.file ?? null,
    date: options.date ?? null,
    title,
    author: model.front.author ?? "",
    meta: model.front.meta,
  });
  const rowNode = (row: RunningRow, filling: PlaceholderValues): PdfNode => {
    const widths = columnWidths({ rows: [row.cells], dashes: row.dashes, hasHeader: false }, { textWidth: width, size: role.size });
    const half = role.size / 2;
    const last = row.cells.length - 1;
    return {
      table: {
        widths: widths.fractions.map((fraction, at) => (widths.isEqual ? "*" : widths.fits[at] ? "auto" : fraction * width)),
        body: [
          row.cells.map((cell, at) => {
            const pieces = runPieces(filled(cell, filling), context, role);
            return {
              text: pieces.length ? pieces : "\u00a0",
              alignment: row.align[at] ?? role.align,
              font: role.family,
              fontSize: role.size,
              lineHeight: role.lineHeight,
              characterSpacing: role.letterSpacing,
              color: role.color ?? colors.text,
            };
          }),
        ],
      },
      layout: {
        hLineWidth: () => 0,
        vLineWidth: () => 0,
        paddingLeft: (at: number) => (at === 0 ? 0 : half),
        paddingRight: (at: number) => (at === last ? 0 : half),
        paddingTop: () => 0,
        paddingBottom: () => 0,
      },
    };
  };
  // Built once with every value, so that the families the rows use are loaded with the rest.
  const longest = headings.reduce((most, text) => (text.length > most.length ? text : most), "");
  const sample = values("000", "000", longest);
  const samples = rows.map((row) => (hasContent(row) ? rowNode(row!, sample) : null));

  return {
    apply(definition: Definition): void {
      const heightOf = (node: PdfNode | null): number => {
        if (!node) return 0;
        const marker = { text: "\u00a0", fontSize: 1, lineHeight: 1, _source: -1 };
        const probe: Definition = {
          ...definition,
          pageMargins: [page.margin.left, 0, page.margin.right, 0],
          content: [node, marker],
          header: undefined,
          footer: undefined,
          background: undefined,
          pageBreakBefore: undefined,
          files: {},
        };
        const line = tracedLines(layOut(probe).pages).find((each) => each.node === marker);
        return line?.top ?? 0;
      };
      const [headerHeight, footerHeight, firstHeaderHeight, firstFooterHeight] = samples.map(heightOf);
      const isFirst = first !== null;
      const headerMost = Math.max(headerHeight, isFirst ? firstHeaderHeight : 0);
      const footerMost = Math.max(footerHeight, isFirst ? firstFooterHeight : 0);
      const top = headerMost > 0 ? Math.max(page.margin.top, page.header.margin + headerMost + 8) : page.margin.top;
      const bottom = footerMost > 0 ? Math.max(page.margin.bottom, page.footer.margin + footerMost + 8) : page.margin.bottom;
      definition.pageMargins = [page.margin.left, top, page.margin.right, bottom];
      const at = (isHeader: boolean, pageNumber: number) => {
        const row = isFirst && pageNumber === 1 ? (isHeader ? first!.header : first!.footer) : isHeader ? header : footer;
        const height =
          isFirst && pageNumber === 1 ? (isHeader ? firstHeaderHeight : firstFooterHeight) : isHeader ? headerHeight : footerHeight;
        return { row: hasContent(row) ? row : null, height };
      };
      definition.header = (pageNumber, pages, landed) => {
        const { row } = at(true, pageNumber);
        if (!row) return null;
        const node = rowNode(row, values(pageNumber, pages, headingForPage(landed ?? [], pageNumber)));
        return { ...node, margin: [page.margin.left, page.header.margin, page.margin.right, 0] };
      };
      definition.footer = (pageNumber, pages, landed) => {
        const { row, height } = at(false, pageNumber);
        if (!row) return null;
        const node = rowNode(row, values(pageNumber, pages, headingForPage(landed ?? [], pageNumber)));
        return { ...node, margin: [page.margin.left, Math.max(0, bottom - page.footer.margin - height), page.margin.right, 0] };
      };
    },
  };
}
