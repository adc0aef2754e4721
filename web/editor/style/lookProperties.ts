// Resolved looks as the custom properties the editor's style sheet reads. Every value that comes from
// a document is checked or escaped here, so a settings line can change properties but never add
// declarations or load anything.
import {
  aligns,
  blockRoles,
  headerLook,
  boldWeight,
  cssVar,
  editorFactory,
  headingBoldWeight,
  inkVar,
  markerColumn,
  markerPicture,
  namedColor,
  ownStyle,
  type Look,
  type Looks,
} from "../../document";
import { cssStack, defaultSans, quoteFamily, systemAlias, type Tracking } from "../../fonts";
import type { BlockLook, BlockLooks, ListMarkers, ListRole, TableCellCss } from "../core/facets";
import { boxShadow } from "../../write/shadows/shadows";

/// Custom property names to values.
export type Properties = Record<string, string>;

/// The layout values the root properties take besides the looks.
export type LayoutValues = { textWidth: number; centeredSide: number; flushSide: number; top: number };

/// The layout values of the factory settings.
export const factoryLayout: LayoutValues = {
  textWidth: editorFactory.text.centered.width,
  centeredSide: editorFactory.text.centered.margin.side,
  flushSide: editorFactory.text.flush.margin.side,
  top: editorFactory.text.centered.margin.top,
};

const codeRoles = new Set(["code.block", "code.inline"]);
const headingRole = /^heading\.[1-6]$/;
const hex = /^#[0-9a-f]{6}$/i;

const isNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);
const num = (value: number) => String(Math.round(value * 1e6) / 1e6);

/// A colour from a document as CSS: a named colour's property (with its light shade as fallback) or a
/// "#rrggbb" colour; anything else is no colour.
export function lookColor(value: unknown): string | null {
  if (typeof value !== "string") return null;
  const named = namedColor(value);
  if (named) return `var(--ink--${named.name}, ${named.light})`;
  return hex.test(value) ? inkVar(value) : null;
}

/// The CSS font list of a family, ending with the monospace fallbacks for code; the same stack the
/// page view and printing use, so screen and paper name the same faces.
export function fontList(family: unknown, isCode = false): string | null {
  if (typeof family !== "string") return null;
  if (family === "" && isCode) return null;
  return cssStack(family, isCode);
}

/// The weight bold takes inside a role of a weight.
export function boldOf(role: string, weight: number): number {
  return headingRole.test(role) ? headingBoldWeight(weight) : boldWeight(weight);
}

function fontProperties(out: Properties, name: string, look: Look, sizeInPoints: boolean, isCode: boolean, withBold: boolean): void {
  const family = fontList(look.font?.family, isCode);
  if (family) out[cssVar(name, "font.family")] = family;
  const size = look.font?.size;
  if (isNumber(size) && size > 0) out[cssVar(name, "font.size")] = sizeInPoints ? `${num(size)}pt` : num(size);
  const weight = look.font?.weight;
  if (isNumber(weight)) {
    out[cssVar(name, "font.weight")] = num(weight);
    if (withBold) out[cssVar(name, "bold")] = num(boldOf(name, weight));
  }
  const spacing = look.letter?.spacing;
  if (isNumber(spacing)) out[cssVar(name, "letter.spacing")] = num(spacing / 100);
  const color = lookColor(look.color);
  if (color) out[cssVar(name, "color")] = color;
}

const baseFactors = ["margin.top", "margin.bottom", "gap", "margin.left", "margin.right", "indent.first", "marker.size"];

/// The look properties of a block role.
export function blockProperties(role: string, look: Look): Properties {
  const out: Properties = {};
  if (role === "image") {
    if (look.caption) fontProperties(out, "image.caption", look.caption, false, false, true);
  } else {
    fontProperties(out, role, look, role === "text", codeRoles.has(role), true);
  }
  const height = look.line?.height;
  if (isNumber(height) && height > 0) out[cssVar(role, "line.height")] = num(height);
  if (role !== "table" && typeof look.align === "string" && aligns.includes(look.align)) out[cssVar(role, "align")] = look.align;
  for (const path of baseFactors) {
    const [head, tail] = path.split(".");
    const group = (look as Record<string, unknown>)[head];
    const value = tail ? (group as Record<string, unknown> | null | undefined)?.[tail] : group;
    if (isNumber(value)) out[cssVar(role, path)] = num(value);
  }
  if (role === "table") {
    for (const side of ["vertical", "horizontal"] as const) {
      const value = look.padding?.[side];
      if (isNumber(value)) out[cssVar(role, `padding.${side}`)] = `${num(value)}pt`;
    }
  }
  if (role === "image") {
    if (isNumber(look.width) && look.width > 0) out[cssVar(role, "width")] = `${num(look.width)}pt`;
    out[cssVar(role, "shadow")] = boxShadow(look.shadow, true);
  }
  return out;
}

function markerProperties(out: Properties, role: string, look: Look): void {
  if (role === "list.bullet") {
    for (let level = 0; level < 3; level++) {
      const picture = markerPicture(look, level);
      const n = level + 1;
      out[`${cssVar(role, "marker.shape")}-${n}`] = `url("data:image/svg+xml,${encodeURIComponent(picture.svg("black"))}")`;
      out[`${cssVar(role, "marker.width")}-${n}`] = num(picture.width);
      out[`${cssVar(role, "marker.height")}-${n}`] = num(picture.height);
      out[`${cssVar(role, "marker.raise")}-${n}`] = num(picture.raise);
      if (level === 0) out[cssVar(role, "marker.lead")] = num(picture.lead);
    }
    out[cssVar(role, "marker.room")] = num(markerColumn(look));
  }
  const color = lookColor(look.marker?.color);
  if (color) out[cssVar(role, "marker.color")] = color;
}

/// Every look property of the editor's root, from the resolved looks and the layout values.
export function lookProperties(looks: Looks, layout: LayoutValues = factoryLayout, markdown?: Look): Properties {
  const out: Properties = {};
  const base = looks.text?.sizePt;
  if (isNumber(base) && base > 0) out["--base-size"] = `${num(base)}pt`;
  for (const [role, look] of Object.entries(looks)) {
    if (!look || role === "colors" || role === "running") continue;
    if (["bold", "italic", "strikethrough", "link", "code.inline"].includes(role)) {
      fontProperties(out, role, look, false, role === "code.inline", false);
      continue;
    }
    Object.assign(out, blockProperties(role, look));
    if (role.startsWith("list.")) markerProperties(out, role, look);
    if (role === "table") {
      const header = { ...look.header, font: { ...look.header?.font } };
      if (!isNumber(header.font.weight)) header.font.weight = looks.bold?.font?.weight ?? boldWeight(look.font?.weight ?? 400);
      fontProperties(out, "table.header", header, false, false, true);
    }
  }
  if (markdown) {
    const family = markdown.font?.family;
    const isCode = typeof family !== "string" || (family !== "" && family !== defaultSans);
    fontProperties(out, "markdown", markdown, false, isCode, true);
    if (isNumber(markdown.line?.height)) out["--markdown--line-height"] = num(markdown.line.height);
  }
  out["--text-width"] = `${num(layout.textWidth)}px`;
  out["--centered-margin-side"] = `${num(layout.centeredSide)}px`;
  out["--flush-margin-side"] = `${num(layout.flushSide)}px`;
  out["--text-margin-top"] = `${num(layout.top)}px`;
  return out;
}

/// A font the page view sets in a face of its own: family, weight and bold weight.
export type PageFont = [family: string, weight: number, bold: number];

// The family, weight and bold weight of a role's look, over the text's.
function faceOf(looks: Looks, look: Look | undefined, isHeading: boolean): PageFont {
  const text = looks.text?.font ?? {};
  const family = look?.font?.family ?? text.family ?? "";
  const weight = look?.font?.weight ?? text.weight ?? 400;
  return [family, weight, isHeading ? headingBoldWeight(weight) : boldWeight(weight)];
}

/// The fonts of the block roles (a picture by its caption's) and of the table header that are set
/// in the system face, which the page view registers under its alias to take its tracking.
export function pageFontsOf(looks: Looks): PageFont[] {
  const found = new Map<string, PageFont>();
  const add = ([family, weight, bold]: PageFont) => {
    if (family !== "") return;
    const font: PageFont = [systemAlias, weight, bold];
    found.set(JSON.stringify(font), font);
  };
  for (const role of blockRoles) add(faceOf(looks, role === "image" ? looks.image?.caption : looks[role], headingRole.test(role)));
  add(faceOf(looks, headerLook(looks, undefined), true));
  return [...found.values()];
}

/// The page view's tracking: each role set in a tracked family gets the tracking of its size
/// (points as pixels) added to its letter spacing, and the system face's family lists name the
/// tracking-free alias first.
export function trackingProperties(looks: Looks, tracking: Readonly<Record<string, Tracking>>): Properties {
  const system = tracking[systemAlias];
  if (!system) return {};
  const out: Properties = { "--page-system-face": `${quoteFamily(systemAlias)},` };
  for (const role of blockRoles) {
    const look = role === "image" ? looks.image?.caption : looks[role];
    const size = role === "image" ? looks.image?.caption?.sizePt : look?.sizePt;
    if (faceOf(looks, look, false)[0] !== "" || !isNumber(size)) continue;
    const spacing = (isNumber(look?.letter?.spacing) ? look.letter.spacing : 0) / 100;
    out[cssVar(role === "image" ? "image.caption" : role, "letter.spacing")] = num(spacing + system((size * 4) / 3));
  }
  // A header that keeps the table's font, size and spacing inherits the tracked spacing already.
  const header = looks.table?.header;
  const headerSize = header?.font?.size;
  const isOwn = header?.font?.family != null || isNumber(headerSize) || isNumber(header?.letter?.spacing);
  const textSize = looks.text?.sizePt;
  if (isOwn && faceOf(looks, headerLook(looks, undefined), true)[0] === "" && isNumber(textSize)) {
    const size = isNumber(headerSize) ? headerSize * textSize : (looks.table?.sizePt ?? textSize);
    const own = header?.letter?.spacing ?? looks.table?.letter?.spacing ?? looks.text?.letter?.spacing;
    out[cssVar("table.header", "letter.spacing")] = num((isNumber(own) ? own : 0) / 100 + system((size * 4) / 3));
  }
  return out;
}

/// The page view's margins in points.
export type PageMargins = { top: number; right: number; bottom: number; left: number };

/// The page view's properties: the paper width and margins in points, the page gap (three
/// quarters of the setting, in points, only between full sheets), and the room a picture and its
/// caption have on a page.
export function pageProperties(
  looks: Looks,
  paper: { width: number; height: number },
  margins: PageMargins,
  separator: unknown,
  gap: unknown,
): Properties {
  const pt = (value: number) => `${num(value)}pt`;
  const out: Properties = {
    "--paper-width": pt(paper.width),
    "--margin-left": pt(margins.left),
    "--margin-right": pt(margins.right),
    "--margin-top": pt(margins.top),
  };
  if (separator === "full" && isNumber(gap)) out["--page-gap"] = pt(gap * 0.75);
  const base = isNumber(looks.text?.sizePt) ? looks.text.sizePt : 11;
  const image = looks.image ?? {};
  const factor = (value: unknown, fallback: number) => (isNumber(value) ? value : fallback);
  const imageMargins = (factor(image.margin?.top, 0) + factor(image.margin?.bottom, 0)) * base;
  out["--image-room"] = pt(paper.height - margins.top - margins.bottom - imageMargins);
  const captionSize = factor(image.caption?.font?.size, 1) * base;
  const captionLine = factor(image.caption?.line?.height, factor(looks.text?.line?.height, 1.6));
  out["--image-caption-room"] = pt(captionSize * (0.4 + captionLine * 2));
  return out;
}

/// Properties as style text: name, a colon, a blank and the value, joined by "; ".
export function styleText(properties: Properties): string {
  return Object.entries(properties)
    .map(([name, value]) => `${name}: ${value}`)
    .join("; ");
}

/// The block look provider over resolved looks: a block with its own settings gets its role's
/// properties from its own look.
export function blockLooksOf(looks: Looks): BlockLooks {
  return (key, settings): BlockLook | null => {
    if (!looks[key] || key === "colors") return null;
    const look = ownStyle(looks, key, settings);
    return { class: "cm-own-text", style: styleText(blockProperties(key, look)) };
  };
}

/// What hanging lists are measured with under the looks: the bullet column, the task box and the
/// fonts of list styles whose family differs from the text's.
export function listMarkersOf(looks: Looks): ListMarkers {
  const fonts: ListMarkers["fonts"] = {};
  const textFamily = looks.text?.font?.family;
  for (const role of ["list.bullet", "list.number", "list.task"] as ListRole[]) {
    const family = looks[role]?.font?.family;
    const list = family !== textFamily ? fontList(family) : null;
    if (list) fonts[role] = list;
  }
  const size = looks["list.task"]?.marker?.size;
  return { bulletRoom: markerColumn(looks["list.bullet"] ?? {}), taskSize: isNumber(size) && size > 0 ? size : 1, fonts };
}

/// The declarations of a table cell's look, joined by "; ": with the bold flag `--around-bold` for
/// its weight, then the font, size (over the body size), spacing and colour that the look sets.
export function cellCss(look: Record<string, unknown>, isBold: boolean): string {
  const cell = look as Look;
  const out: string[] = [];
  const weight = cell.font?.weight;
  if (isBold && isNumber(weight)) out.push(`--around-bold: ${num(headingBoldWeight(weight))}`);
  const family = fontList(cell.font?.family);
  if (family) out.push(`font-family: ${family}`);
  if (isNumber(weight)) out.push(`font-weight: ${num(weight)}`);
  const size = cell.font?.size;
  if (isNumber(size) && size > 0) out.push(`font-size: calc(var(--text--font-size) * ${num(size)})`);
  const spacing = cell.letter?.spacing;
  if (isNumber(spacing)) out.push(`letter-spacing: ${num(spacing / 100)}em`);
  const color = lookColor(cell.color);
  if (color) out.push(`color: ${color}`);
  return out.join("; ");
}

/// The cell builders table drawing takes.
export const cellBuilders: TableCellCss = { css: cellCss, family: (name) => fontList(name) ?? "inherit" };
