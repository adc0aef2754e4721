// The formatted view's tables drawn as grids, line by line: every row line gets its classes and
// width properties, pipes and padding are hidden, and each cell's text sits in a cell mark the
// caret can enter.
import { syntaxTree } from "@codemirror/language";
import { type EditorState, type Extension, type Range } from "@codemirror/state";
import { Decoration, EditorView, ViewPlugin, WidgetType, type DecorationSet, type ViewUpdate } from "@codemirror/view";
import { tableCellCss } from "../core/facets";
import { markupRefresh } from "../formatted/decorations";
import { getPath } from "../../document";
import { boldOf } from "../style/lookProperties";
import { cellSpan, tableOf, type Table } from "./model";
import { knownPictureSize, pictureSized } from "../pictures/widgets";
import { cellPictures, shownCellText, widthsText, type PictureSize } from "./widths";

class CellEdgeWidget extends WidgetType {
  override eq() {
    return true;
  }
  override toDOM() {
    const span = document.createElement("span");
    span.className = "cm-cell-edge";
    span.textContent = "\u2060"; // word joiner: holds the caret without taking room
    return span;
  }
  override ignoreEvent() {
    return false;
  }
}

class EmptyCellWidget extends WidgetType {
  constructor(
    readonly className: string,
    readonly style: string,
  ) {
    super();
  }
  override eq(other: EmptyCellWidget) {
    return other.className === this.className && other.style === this.style;
  }
  override toDOM() {
    const span = document.createElement("span");
    span.className = `cm-table-empty ${this.className}`;
    if (this.style) span.setAttribute("style", this.style);
    span.textContent = "\u200b";
    return span;
  }
  override ignoreEvent() {
    return false;
  }
}

// A `<br>` in a cell: a line break in the cell's text.
class CellBreakWidget extends WidgetType {
  override eq() {
    return true;
  }
  override toDOM() {
    const span = document.createElement("span");
    span.className = "cm-cell-break";
    span.append(document.createElement("br"));
    return span;
  }
  override ignoreEvent() {
    return false;
  }
}

const cellBreak = Decoration.replace({ widget: new CellBreakWidget() });
const breakEnd = Decoration.mark({ class: "cm-table-text cm-cell-break-end" });
const breakTag = /<br\s*\/?>/gi;

// The text of a cell marked around its `<br>` tags, each drawn as a break the caret steps over whole.
function markCellText(
  doc: EditorState["doc"],
  from: number,
  to: number,
  out: { marks: Range<Decoration>[]; atomic: Range<Decoration>[] },
): void {
  let at = from;
  for (const match of doc.sliceString(from, to).matchAll(breakTag)) {
    const start = from + match.index;
    const end = start + match[0].length;
    if (start > at) out.marks.push(textMark.range(at, start));
    out.marks.push(cellBreak.range(start, end - 1), breakEnd.range(end - 1, end));
    out.atomic.push(atomicMark.range(start, end));
    at = end;
  }
  if (to > at) out.marks.push(textMark.range(at, to));
}

const edge = Decoration.replace({ widget: new CellEdgeWidget() });
const edgeBefore = Decoration.widget({ widget: new CellEdgeWidget(), side: -1 });
const hidden = Decoration.replace({});
const atomicMark = Decoration.mark({});
const textMark = Decoration.mark({ class: "cm-table-text" });

// Row classes, cell marks and empty-cell widgets, shared while few.
const lineCache = new Map<string, Decoration>();
const cellCache = new Map<string, Decoration>();
const emptyCache = new Map<string, Decoration>();
const cached = (cache: Map<string, Decoration>, key: string, make: () => Decoration) => {
  let deco = cache.get(key);
  if (!deco) {
    if (cache.size > 500) cache.clear();
    cache.set(key, (deco = make()));
  }
  return deco;
};

/// A font cell text is measured in: size in pixels, family list, weight and letter spacing in pixels.
export type CellFont = { size: number; family: string; weight: string; spacing: number };

/// Measures a line of cell text in a font, in pixels.
export type CellMeasure = (text: string, font: CellFont) => number;

const numberOf = (value: unknown): number | null => {
  const n = typeof value === "number" ? value : typeof value === "string" && value.trim() !== "" ? Number(value) : NaN;
  return Number.isFinite(n) ? n : null;
};

/// The fonts of a table's cells: the table's own settings, else its role's style properties,
/// else the content's font; header rows with the header role's, and each cell's own look on top.
export function cellFonts(
  table: Table,
  content: { size: number; family: string; weight: string },
  property: (name: string) => string,
  family: (name: string) => string,
): (row: number, column: number) => CellFont {
  const own = table.own ?? {};
  const ownWeight = numberOf(getPath(own, "font.weight"));
  const size = content.size * (numberOf(getPath(own, "font.size")) ?? numberOf(property("--table--font-size")) ?? 1);
  const ownFamily = getPath(own, "font.family");
  const ownSpacing = numberOf(getPath(own, "letter.spacing"));
  const body: CellFont = {
    size,
    family: typeof ownFamily === "string" ? family(ownFamily) : property("--table--font-family") || content.family,
    weight: ownWeight !== null ? String(ownWeight) : property("--table--font-weight") || content.weight,
    spacing: (ownSpacing !== null ? ownSpacing / 100 : (numberOf(property("--table--letter-spacing")) ?? 0)) * size,
  };
  const headerSize = numberOf(property("--table-header--font-size"));
  const headerSpacing = numberOf(property("--table-header--letter-spacing"));
  const header: CellFont = {
    size: headerSize !== null ? headerSize * content.size : size,
    family: property("--table-header--font-family") || body.family,
    weight:
      property("--table-header--font-weight") ||
      property("--bold--font-weight") ||
      (ownWeight !== null ? String(boldOf("table", ownWeight)) : property("--table--bold") || "650"),
    spacing: headerSpacing !== null ? headerSpacing * (headerSize !== null ? headerSize * content.size : size) : body.spacing,
  };
  return (row, column) => {
    const base = row < table.headers ? header : body;
    const look = { ...(table.columnLooks[column] ?? {}), ...(table.rowLooks[row] ?? {}) };
    if (Object.keys(look).length === 0) return base;
    const cellSize = numberOf(getPath(look, "font.size"));
    const cellFamily = getPath(look, "font.family");
    const cellWeight = numberOf(getPath(look, "font.weight"));
    const cellSpacing = numberOf(getPath(look, "letter.spacing"));
    const fontSize = cellSize !== null ? content.size * cellSize : base.size;
    return {
      size: fontSize,
      family: typeof cellFamily === "string" ? family(cellFamily) : base.family,
      weight: cellWeight !== null ? String(cellWeight) : base.weight,
      spacing: cellSpacing !== null ? (cellSpacing / 100) * fontSize : base.spacing,
    };
  };
}

/// The class text of a table row line.
export function rowClass(table: Table, row: number, quoteLevel: number): string {
  const classes = ["cm-table-row"];
  if (row < table.headers) classes.push("cm-table-header");
  if (row === table.rows.length - 1) classes.push("cm-table-last");
  if (table.place !== "left" && ["center", "right"].includes(table.place)) classes.push(`cm-table-${table.place}`);
  if (table.isBorderless) classes.push("cm-table-borderless");
  else if (["dashed", "dotted", "double"].includes(table.borderStyle)) classes.push(`cm-table-border-${table.borderStyle}`);
  if (quoteLevel > 0) classes.push("cm-quote-line");
  return classes.join(" ");
}

function cellClass(table: Table, column: number): string {
  let name = `cm-table-cell cm-col-${column}`;
  if (column === table.columns - 1) name += " cm-col-last";
  const align = table.aligns[column];
  if (align) name += ` cm-align-${align}`;
  return name;
}

// The padding a cell takes beside its text.
const cellPadding = (fontSize: number) => (fontSize * 12) / 11 + 2;

/// The content width of each fit column: its widest cell, pictures counted, and the cell padding.
export function fitWidths(
  table: Table,
  measure: CellMeasure | null,
  fontSize: number,
  fontOf: ((row: number, column: number) => CellFont) | null,
  sizeOf: PictureSize = knownPictureSize,
) {
  return (column: number) => {
    let widest = 0;
    table.rows.forEach((row, i) => {
      const text = row.cells[column]?.text;
      if (!text || !measure || !fontOf) return;
      const font = fontOf(i, column);
      const pictures = cellPictures(text, font.size, sizeOf);
      let width = 0;
      if (!pictures.isOnly)
        for (const line of shownCellText(text).split("\n")) width = Math.max(width, measure(line, font) + [...line].length * font.spacing);
      widest = Math.max(widest, width + pictures.width);
    });
    return Math.ceil(widest) + cellPadding(fontSize);
  };
}

function quoteLevelOf(text: string): number {
  return (/^[ \t]*(?:>[ \t]?)*/.exec(text)![0].match(/>/g) ?? []).length;
}

/// The decorations and atomic ranges of one table's rows that lie in a range.
export function decorateTable(
  state: EditorState,
  table: Table,
  range: { from: number; to: number },
  out: { marks: Range<Decoration>[]; cells: Range<Decoration>[]; atomic: Range<Decoration>[] },
  widths: string,
): void {
  const doc = state.doc;
  const cellCss = state.facet(tableCellCss);
  if (table.delimiter && table.delimiter.to >= range.from && table.delimiter.from <= range.to) {
    const line = table.delimiter;
    out.marks.push(Decoration.line({ class: "cm-collapsed-line" }).range(line.from));
    const prefix = /^[ \t]*(?:>[ \t]?)*/.exec(line.text)![0].length;
    if (line.to > line.from + prefix) out.marks.push(hidden.range(line.from + prefix, line.to));
    const from = line.number > 1 ? doc.line(line.number - 1).to : line.from;
    const to = line.number < doc.lines ? doc.line(line.number + 1).from : line.to;
    out.atomic.push(atomicMark.range(from, to));
  }
  table.rows.forEach((row, r) => {
    const line = row.line;
    if (line.to < range.from || line.from > range.to) return;
    const level = quoteLevelOf(line.text);
    const style = `--columns: ${table.columns}${widths}${level ? `; --quote-level: ${level}` : ""}`;
    const className = rowClass(table, r, level);
    out.marks.push(
      cached(lineCache, `${className}\n${style}`, () => Decoration.line({ class: className, attributes: { style } })).range(line.from),
    );
    const prefixEnd = line.from + /^[ \t]*(?:>[ \t]?)*/.exec(line.text)![0].length;
    let last = prefixEnd;
    row.cells.forEach((cell, c) => {
      if (c >= table.columns) return;
      const span = cellSpan(doc, cell);
      const look = cellCss ? cellLookCss(table, r, c, cellCss) : "";
      const name = cellClass(table, c);
      const markTo = cell.text === "" ? cell.to : span.end;
      if (cell.from > last) out.marks.push(hidden.range(last, cell.from));
      out.atomic.push(atomicMark.range(last, span.start));
      if (cell.text === "" && cell.to === cell.from) {
        const key = `${name}\n${look}`;
        out.marks.push(
          cached(emptyCache, key, () => Decoration.widget({ widget: new EmptyCellWidget(name, look), side: 1 })).range(cell.from),
        );
      } else {
        const key = `${name}\n${look}`;
        const mark = cached(cellCache, key, () =>
          Decoration.mark({ class: name, attributes: look ? { style: look } : undefined, inclusive: true }),
        );
        out.cells.push(mark.range(cell.from, markTo));
        if (cell.text === "") out.marks.push(edge.range(cell.from, cell.from + 1));
        else {
          if (cell.textFrom > cell.from) out.marks.push(edge.range(cell.from, cell.textFrom));
          else out.marks.push(edgeBefore.range(cell.from));
          markCellText(doc, cell.textFrom, span.end, out);
        }
      }
      last = markTo;
    });
    if (line.to > last) {
      out.marks.push(hidden.range(last, line.to));
      out.atomic.push(atomicMark.range(last, line.to));
    }
    // Columns the row lacks show as empty cells.
    for (let c = row.cells.length; c < table.columns; c++) {
      const name = cellClass(table, c);
      out.marks.push(
        cached(emptyCache, `${name}\n`, () => Decoration.widget({ widget: new EmptyCellWidget(name, ""), side: 1 })).range(line.to),
      );
    }
  });
}

function cellLookCss(
  table: Table,
  row: number,
  column: number,
  css: { css(look: Record<string, unknown>, isBold: boolean): string },
): string {
  const look = {
    ...(table.columnLooks[column] ?? {}),
    ...(row < table.headers ? ((table.own?.header as object) ?? {}) : {}),
    ...(table.rowLooks[row] ?? {}),
  };
  return Object.keys(look).length ? css.css(look, row < table.headers) : "";
}

// Measures cell texts on a canvas, in the fonts the cells show in.
function canvasMeasure(view: EditorView): { measure: CellMeasure; fontSize: number; style: CSSStyleDeclaration } | null {
  const context = typeof document === "undefined" ? null : document.createElement("canvas").getContext("2d");
  if (!context) return null;
  const style = getComputedStyle(view.contentDOM);
  const fontSize = parseFloat(style.fontSize) || 16;
  const widths = new Map<string, number>();
  const measure: CellMeasure = (text, font) => {
    const css = `${font.weight} ${font.size}px ${font.family}`;
    const key = `${css}\n${text}`;
    let width = widths.get(key);
    if (width === undefined) {
      context.font = css;
      width = context.measureText(text).width;
      if (widths.size > 2000) widths.clear();
      widths.set(key, width);
    }
    return width;
  };
  return { measure, fontSize, style };
}

function fontsOf(state: EditorState, table: Table, measured: NonNullable<ReturnType<typeof canvasMeasure>>) {
  const { style, fontSize } = measured;
  const family = state.facet(tableCellCss)?.family ?? ((name: string) => name);
  return cellFonts(
    table,
    { size: fontSize, family: style.fontFamily, weight: style.fontWeight },
    (name) => style.getPropertyValue(name).trim(),
    family,
  );
}

// Cell marks are outer decorations: a mark of another kind in a cell (a find match, a colour
// span) nests inside the cell instead of cutting it in two grid items.
type Built = { decorations: DecorationSet; cells: DecorationSet; atomic: DecorationSet };

function build(view: EditorView, measured: ReturnType<typeof canvasMeasure>): Built {
  const state = view.state;
  const marks: Range<Decoration>[] = [];
  const cells: Range<Decoration>[] = [];
  const atomic: Range<Decoration>[] = [];
  const seen = new Set<number>();
  const tree = syntaxTree(state);
  for (const range of view.visibleRanges) {
    tree.iterate({
      from: range.from,
      to: range.to,
      enter: (node) => {
        if (node.name !== "Table") return;
        if (seen.has(node.from)) return false;
        seen.add(node.from);
        const table = tableOf(state, node.node);
        const fontOf = measured ? fontsOf(state, table, measured) : null;
        const widths = widthsText(
          table.dashes,
          table.columns,
          fitWidths(table, measured?.measure ?? null, measured?.fontSize ?? 16, fontOf),
        );
        decorateTable(state, table, range, { marks, cells, atomic }, widths);
        return false;
      },
    });
  }
  return { decorations: Decoration.set(marks, true), cells: Decoration.set(cells, true), atomic: Decoration.set(atomic, true) };
}

const tablePlugin = ViewPlugin.fromClass(
  class {
    built: Built;
    measured: ReturnType<typeof canvasMeasure>;
    constructor(view: EditorView) {
      this.measured = canvasMeasure(view);
      this.built = build(view, this.measured);
    }
    update(update: ViewUpdate) {
      // Widths measured in an old font are stale after a refresh.
      const isRefreshed = update.transactions.some((tr) => tr.effects.some((effect) => effect.is(markupRefresh)));
      if (isRefreshed) this.measured = canvasMeasure(update.view);
      // A picture's size, once loaded, widens the fit-to-content columns it stands in.
      const isSized = update.transactions.some((tr) => tr.effects.some((effect) => effect.is(pictureSized)));
      if (
        isRefreshed ||
        isSized ||
        update.docChanged ||
        update.viewportChanged ||
        syntaxTree(update.state) !== syntaxTree(update.startState)
      ) {
        this.built = build(update.view, this.measured);
      }
    }
  },
  { decorations: (plugin) => plugin.built.decorations },
);

const tableTheme = EditorView.baseTheme({
  ".cm-line.cm-table-row": {
    display: "flex",
    alignItems: "stretch",
    paddingLeft: "var(--table-start, 1rem)",
    paddingRight: "var(--table-end, 1rem)",
  },
  ".cm-line.cm-table-row.cm-table-center": { justifyContent: "center" },
  ".cm-line.cm-table-row.cm-table-right": { justifyContent: "flex-end" },
  ".cm-table-row .cm-table-cell, .cm-table-row .cm-table-empty": {
    flex: "none",
    boxSizing: "border-box",
    width: "calc(100% / var(--columns, 1))",
    padding: "0.15em calc(6em / 11)",
    borderTop: "1px solid var(--color--border, #d0d0d5)",
    borderLeft: "1px solid var(--color--border, #d0d0d5)",
    overflowWrap: "anywhere",
    whiteSpace: "pre-wrap",
  },
  ".cm-table-row .cm-col-last": { borderRight: "1px solid var(--color--border, #d0d0d5)" },
  ".cm-table-row.cm-table-last .cm-table-cell, .cm-table-row.cm-table-last .cm-table-empty": {
    borderBottom: "1px solid var(--color--border, #d0d0d5)",
  },
  ".cm-table-row.cm-table-border-dashed .cm-table-cell, .cm-table-row.cm-table-border-dashed .cm-table-empty": { borderStyle: "dashed" },
  ".cm-table-row.cm-table-border-dotted .cm-table-cell, .cm-table-row.cm-table-border-dotted .cm-table-empty": { borderStyle: "dotted" },
  ".cm-table-row.cm-table-border-double .cm-table-cell, .cm-table-row.cm-table-border-double .cm-table-empty": { borderStyle: "double" },
  ".cm-table-row.cm-table-borderless .cm-table-cell, .cm-table-row.cm-table-borderless .cm-table-empty": { borderColor: "transparent" },
  ".cm-table-row .cm-align-center": { textAlign: "center" },
  ".cm-table-row .cm-align-right": { textAlign: "right" },
  ".cm-table-row.cm-table-row-selected .cm-table-cell, .cm-table-row.cm-table-row-selected .cm-table-empty": {
    backgroundColor: "var(--color--selection--background, Highlight)",
  },
  ".cm-table-row .cm-widgetBuffer": { display: "none" },
  // The tag's last character stays for the caret to stand by, without a width of its own.
  ".cm-table-row .cm-cell-break-end": { fontSize: "0" },
  // Each column's width property, when the table has widths of its own.
  ...Object.fromEntries(
    Array.from({ length: 64 }, (_, i) => [`.cm-table-row .cm-col-${i}`, { width: `var(--w-${i}, calc(100% / var(--columns, 1)))` }]),
  ),
});

/// Draws tables in the formatted view as grids of cells.
export function tableDrawing(): Extension {
  return [
    tablePlugin,
    tableTheme,
    EditorView.outerDecorations.of((view) => view.plugin(tablePlugin)?.built.cells ?? Decoration.none),
    EditorView.atomicRanges.of((view) => view.plugin(tablePlugin)?.built.atomic ?? Decoration.none),
  ];
}

/// @internal The builder, for tests.
export const buildTableDecorations = (view: EditorView) => build(view, null);
