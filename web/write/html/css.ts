import type { Block } from "../../document/blocks/types";
import { highlightOf, lightOf } from "../../document/colors/colors";
import { boldWeight, cssFamily, headingBoldWeight, imageSides, points, textOf } from "../../document/looks/derived";
import { inlines, ownStyle } from "../../document/looks/looks";
import type { Look, Looks } from "../../document/looks/types";
import { getPath, pathsOf } from "../../document/style/model";
import { boxShadow, dropShadow } from "../shadows/shadows";
import { safeColor } from "./escape";

/// A length in points, rounded to 0.01.
export function pt(value: number): string {
  return `${Math.round(value * 100) / 100}pt`;
}

const round = (value: number, places: number) => Math.round(value * 10 ** places) / 10 ** places;

/// The font stack after every text family and after every code family.
export const textStack = '-apple-system, BlinkMacSystemFont, "Segoe UI", Helvetica, Arial, sans-serif';
export const codeStack = "ui-monospace, Menlo, Consolas, monospace";

/// Gives the CSS font-family value of a family (null: the stack alone).
export type FontStack = (family: string | null | undefined, isCode: boolean) => string;

/// The export's stack: the family, quoted with every risky character escaped, then the system stack.
export const exportStack: FontStack = (family, isCode) => {
  const named = cssFamily(family);
  return `${named ? `${named}, ` : ""}${isCode ? codeStack : textStack}`;
};

/// The CSS selectors of the inline roles.
export const inlineSelectors: Readonly<Record<string, string>> = Object.freeze({
  bold: ":is(strong, b)",
  italic: ":is(em, i)",
  strikethrough: "del",
  "code.inline": ":not(pre) > code",
  link: "a",
});

/// The block roles whose elements carry their look, with their element selectors.
export const roleElements: readonly (readonly [role: string, selector: string])[] = [
  ["list.number", ".number"],
  ["list.bullet", ".bullet"],
  ["list.task", ".task"],
  ["quote", "blockquote"],
  ["table", "table"],
  ["image", "figure"],
];

/// A text colour for paper: a named colour's light shade, or a "#" colour; else none.
export function inkColor(value: string | null | undefined): string | null {
  return value ? safeColor(lightOf(value)) : null;
}

/// A highlight colour for paper: a named colour's light highlight, or a "#" colour; else none.
export function markColor(value: string | null | undefined): string | null {
  return value ? safeColor(highlightOf(value)) : null;
}

/// The look's margins: top, right, bottom when the sides are equal, else all four.
export function marginCss(look: Look): string {
  const { top, bottom, left, right } = points(look).margin;
  const side = (value: number) => (value === 0 ? "0" : pt(value));
  return left === right
    ? `margin: ${pt(top)} ${side(right)} ${pt(bottom)};`
    : `margin: ${pt(top)} ${side(right)} ${pt(bottom)} ${side(left)};`;
}

/// The look's top and bottom margins alone.
export function verticalMarginCss(look: Look): string {
  const { top, bottom } = points(look).margin;
  return `margin-top: ${pt(top)}; margin-bottom: ${pt(bottom)};`;
}

/// First-line indent, the gap between items and a page break, where the look sets them (forced: when set at all).
export function extraCss(look: Look, isForced = false): string {
  const out: string[] = [];
  const sizes = points(look);
  const indent = look.indent?.first;
  if (indent != null && (isForced || indent !== 0)) out.push(`text-indent: ${pt(sizes.indent.first)};`);
  if (look.gap != null) out.push(`--between: ${pt(sizes.gap)};`);
  const breaks = look.break?.before;
  if (breaks != null && (isForced || breaks === "page")) out.push(`break-before: ${breaks === "page" ? "page" : "auto"};`);
  return out.join(" ");
}

/// "--shadow" and "--drop" for the look's shadow preset.
export function shadowVars(look: Look): string {
  return `--shadow: ${boxShadow(look.shadow)}; --drop: ${dropShadow(look.shadow)};`;
}

function fontDeclarations(look: Look): string[] {
  const out: string[] = [];
  if (look.sizePt != null) out.push(`font-size: ${pt(look.sizePt)};`);
  if (look.font?.weight != null) out.push(`font-weight: ${look.font.weight};`);
  if (look.line?.height != null) out.push(`line-height: ${look.line.height};`);
  if (look.letter?.spacing != null) out.push(`letter-spacing: ${round(look.letter.spacing / 100, 4)}em;`);
  const color = inkColor(look.color);
  if (color) out.push(`color: ${color};`);
  return out;
}

/// The declarations of a role's look.
export function lookCss(look: Look, role: string): string {
  const shown = textOf(role, look);
  const out = fontDeclarations(shown);
  if (role === "table") out.push("text-align: left;");
  else if (look.align) out.push(`text-align: ${look.align};`);
  out.push(marginCss(look));
  if (role === "image") out.push(shadowVars(look));
  const extra = extraCss(look);
  if (extra) out.push(extra);
  return out.join(" ");
}

const sets = (settings: unknown, path: string) => getPath(settings, path) != null;

/// Only what a block's own settings set, over its role's look.
export function ownCss(role: string, settings: unknown, looks: Looks, stack: FontStack = exportStack): string {
  if (pathsOf(settings).length === 0) return "";
  const look = ownStyle(looks, role, settings);
  const shown = textOf(role, look);
  const out: string[] = [];
  if (sets(settings, "font.family")) out.push(`font-family: ${stack(shown.font?.family, role.startsWith("code."))};`);
  if (sets(settings, "font.weight") && shown.font?.weight != null) out.push(`font-weight: ${shown.font.weight};`);
  if (sets(settings, "font.size") && shown.sizePt != null) out.push(`font-size: ${pt(shown.sizePt)};`);
  if (sets(settings, "line.height") && shown.line?.height != null) out.push(`line-height: ${shown.line.height};`);
  if (sets(settings, "letter.spacing") && shown.letter?.spacing != null)
    out.push(`letter-spacing: ${round(shown.letter.spacing / 100, 4)}em;`);
  const color = sets(settings, "color") ? inkColor(shown.color) : null;
  if (color) out.push(`color: ${color};`);
  if (role !== "table" && sets(settings, "align") && look.align) out.push(`text-align: ${look.align};`);
  if (role === "image" && sets(settings, "shadow")) out.push(shadowVars(look));
  const margins = points(look).margin;
  if (sets(settings, "margin.top")) out.push(`margin-top: ${pt(margins.top)};`);
  if (sets(settings, "margin.bottom")) out.push(`margin-bottom: ${pt(margins.bottom)};`);
  if (role !== "table") {
    if (sets(settings, "margin.left")) out.push(`margin-left: ${pt(margins.left)};`);
    if (sets(settings, "margin.right")) out.push(`margin-right: ${pt(margins.right)};`);
  }
  const extra = extraCss(
    {
      ...look,
      indent: sets(settings, "indent.first") ? look.indent : undefined,
      gap: sets(settings, "gap") ? look.gap : undefined,
      break: sets(settings, "break.before") ? look.break : undefined,
    },
    true,
  );
  if (extra) out.push(extra);
  return out.join(" ");
}

/// "--before" and "--after" for own top and bottom margins; for images "--left" and "--right".
export function ownSpaces(role: string, settings: unknown, looks: Looks): string {
  const look = ownStyle(looks, role, settings);
  const margins = points(look).margin;
  const out: string[] = [];
  if (sets(settings, "margin.top")) out.push(`--before: ${pt(margins.top)};`);
  if (sets(settings, "margin.bottom")) out.push(`--after: ${pt(margins.bottom)};`);
  if (role === "image") {
    if (sets(settings, "margin.left")) out.push(`--left: ${pt(margins.left)};`);
    if (sets(settings, "margin.right")) out.push(`--right: ${pt(margins.right)};`);
  }
  return out.join(" ");
}

/// The cell padding when own settings set one.
export function cellCss(settings: unknown, looks: Looks): string {
  if (!sets(settings, "padding.vertical") && !sets(settings, "padding.horizontal")) return "";
  const padding = ownStyle(looks, "table", settings).padding ?? {};
  return `padding: ${pt(padding.vertical ?? 0)} ${pt(padding.horizontal ?? 0)};`;
}

/// The rules of header cells: the header look, and bold inside them at `--strong`.
export function headerCss(header: Look, selectors: { cell: string; bold: string }, stack: FontStack = exportStack): string {
  const out: string[] = [];
  if (header.font?.family) out.push(`font-family: ${stack(header.font.family, false)};`);
  out.push(...fontDeclarations({ ...header, sizePt: undefined, line: undefined }));
  const weight = header.font?.weight ?? 700;
  return `${selectors.cell} { ${out.join(" ")} }\n${selectors.bold} { font-weight: var(--strong, ${headingBoldWeight(weight)}); }`;
}

/// The cell rules of the table border styles other than solid and none.
export function borderCss(prefix = ""): string {
  return ["dashed", "dotted", "double"]
    .map(
      (style) => `${prefix}table.border-${style} :is(th, td) { border-style: ${style};${style === "double" ? " border-width: 3px;" : ""} }`,
    )
    .join("\n");
}

/// The shadow rules of figures.
export function shadowRules(prefix = ""): string {
  return [
    `${prefix}figure img:not(.shape) { box-shadow: var(--shadow, none); }`,
    `${prefix}figure img.shape { filter: var(--drop, none); }`,
    `${prefix}li figure { --shadow: none; --drop: none; }`,
  ].join("\n");
}

/// The side an image block wraps text around, or null.
export function wrapSideOf(block: Block, looks: Looks, hasPicture: boolean): "left" | "right" | null {
  if (block.type !== "image" || !hasPicture) return null;
  const look = ownStyle(looks, "image", block.settings);
  if (getPath(block.settings, "wrap") !== "text") return null;
  return look.align === "left" || look.align === "right" ? look.align : null;
}

const wrapRoles = [
  "text",
  "heading.1",
  "heading.2",
  "heading.3",
  "heading.4",
  "heading.5",
  "heading.6",
  "list.number",
  "list.bullet",
  "list.task",
];
const wrapSelector = (role: string) =>
  role === "text" ? "p" : role.startsWith("heading.") ? `h${role.slice(-1)}` : `.${role.slice("list.".length)}`;

/// The rules inside wrapping blocks: spaces as padding beside floating figures.
export function wrapRules(looks: Looks, prefix = "", stack: FontStack = exportStack): string {
  const text = looks.text;
  const size = text.sizePt ?? 11;
  const image = looks.image;
  const sides = imageSides(image, null);
  const out: string[] = [];
  for (const role of wrapRoles) {
    const look = looks[role];
    if (!look) continue;
    const margins = points(look).margin;
    const family = look.font?.family ? ` font-family: ${stack(look.font.family, false)};` : "";
    out.push(`${prefix}.wrapping > ${wrapSelector(role)} {${family} --before: ${pt(margins.top)}; --after: ${pt(margins.bottom)}; }`);
    out.push(`${prefix}.wrapping > ${wrapSelector(role)} strong { font-weight: ${boldWeight(look.font?.weight ?? 400)}; }`);
  }
  out.push(
    `${prefix}.wrapping > :is(ul, ol) > li:last-child { margin-bottom: 0; }`,
    `${prefix}.wrapping, ${prefix}.wrapping :is(ul, ol) { display: flow-root; }`,
    `${prefix}.wrapping > :not(figure.wrap) { margin-top: 0; margin-bottom: 0; padding-top: var(--before, 0pt); padding-bottom: var(--after, 0pt); }`,
    `${prefix}figure.wrap { max-width: 50%; }`,
    `${prefix}figure.wrap-left { float: left; margin: calc(var(--before, 0pt) + ${pt(size * 0.3)}) var(--right, ${pt(imageSides(image, "left").right)}) var(--after, 0pt) var(--left, ${pt(sides.left)}); }`,
    `${prefix}figure.wrap-right { float: right; margin: calc(var(--before, 0pt) + ${pt(size * 0.3)}) var(--right, ${pt(sides.right)}) var(--after, 0pt) var(--left, ${pt(imageSides(image, "right").left)}); }`,
    `${prefix}figure.wrap figcaption { display: table-caption; caption-side: bottom; }`,
    `${prefix}figure.wrap { display: table; }`,
  );
  return out.join("\n");
}

/// The rules of the inline roles: only what each look sets.
export function inlineRules(looks: Looks, prefix: string, family: (role: string, family: string) => string): string {
  const out: string[] = [];
  for (const role of inlines) {
    const look = looks[role];
    if (!look) continue;
    const declarations: string[] = [];
    if (look.font?.family) declarations.push(`font-family: ${family(role, look.font.family)};`);
    if (look.font?.weight != null) declarations.push(`font-weight: ${look.font.weight};`);
    if (look.font?.size != null && look.font.size !== 1) declarations.push(`font-size: ${look.font.size}em;`);
    if (look.letter?.spacing != null) declarations.push(`letter-spacing: ${round(look.letter.spacing / 100, 4)}em;`);
    const color = inkColor(look.color);
    if (color) declarations.push(`color: ${color};`);
    if (declarations.length) out.push(`${prefix}${inlineSelectors[role]} { ${declarations.join(" ")} }`);
  }
  return out.join("\n");
}
