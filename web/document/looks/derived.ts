import type { Block, TableBlock } from "../blocks/types";
import { ownTone, resolveTones } from "../colors/colors";
import { factoryStyles } from "./data";
import type { Look, Looks } from "./types";
import type { Marks } from "../runs/types";
import {
  blockRoles,
  defaults,
  groupOf,
  inlines,
  ownStyle,
  over,
  resolve,
  withoutLevels,
  wrapGap,
  itemGap,
  systemMonospaceFamily,
  markdownDefaults,
} from "./looks";
import { cloneSettings, getPath, isSettingsObject, pathsOf } from "../style/model";

/// The weight bold text takes over a weight.
export function boldWeight(weight: number): number {
  return Math.min(900, weight + 300);
}

/// The weight bold text takes in a heading: the weight itself from 600 on.
export function headingBoldWeight(weight: number): number {
  return weight >= 600 ? weight : boldWeight(weight);
}

/// The custom property name of a role's parameter.
export function cssVar(role: string, key: string): string {
  return `--${role.replace(/\./g, "-")}--${key.replace(/\./g, "-")}`;
}

/// A font family as a CSS value: the monospace alias, or a quoted and escaped family name.
export function cssFamily(family: string | null | undefined): string | null {
  if (family === null || family === undefined || family === "") return null;
  if (family === systemMonospaceFamily) return "monospace";
  // Every character that could end the string or the declaration is escaped as a code point.
  const escaped = family.replace(/[^\p{L}\p{N} _.,-]/gu, (ch) => `\\${ch.codePointAt(0)!.toString(16)} `);
  return `"${escaped}"`;
}

/// The look with an image's caption values over it; other looks unchanged.
export function textOf(role: string, look: Look): Look {
  return role === "image" ? over(look, look.caption) : look;
}

/// The role a block is drawn with, or null.
export function blockRole(block: Block): string | null {
  switch (block.type) {
    case "paragraph":
      return "text";
    case "heading":
      return `heading.${block.level}`;
    case "list":
      return `list.${block.kind ?? (block.isOrdered ? "number" : block.items[0]?.task !== null && block.items[0] ? "task" : "bullet")}`;
    case "code":
      return "code.block";
    case "quote":
    case "table":
    case "image":
      return block.type;
    default:
      return null;
  }
}

/// The look of a block, with its own settings when it has some.
export function blockStyle(block: Block, looks: Looks): Look | null {
  const role = blockRole(block);
  if (!role) return null;
  const settings = "settings" in block ? block.settings : undefined;
  return settings ? ownStyle(looks, role, settings) : looks[role];
}

/// The blocks after the first whose look starts a new page.
export function breaksBefore(blocks: readonly Block[], looks: Looks): Set<Block> {
  const out = new Set<Block>();
  blocks.forEach((block, index) => {
    if (index > 0 && blockStyle(block, looks)?.break?.before === "page") out.add(block);
  });
  return out;
}

/// A look's sizes in points.
export function points(look: Look) {
  const size = look.sizePt ?? 0;
  const base = look.basePt ?? 0;
  const margin = look.margin ?? {};
  return {
    font: { size },
    letter: { spacing: (size * (look.letter?.spacing ?? 0)) / 100 },
    margin: {
      top: base * (margin.top ?? 0),
      bottom: base * (margin.bottom ?? 0),
      left: base * (margin.left ?? 0),
      right: base * (margin.right ?? 0),
    },
    gap: base * (look.gap ?? itemGap),
    indent: { first: base * (look.indent?.first ?? 0) },
  };
}

/// The side margins of an image in points; the side toward the text gets a gap when unset.
export function imageSides(look: Look, side: "left" | "right" | null) {
  const base = look.basePt ?? 0;
  const one = (own: number | null | undefined, other: "left" | "right") => (own != null ? base * own : side === other ? base * wrapGap : 0);
  return { left: one(look.margin?.left, "right"), right: one(look.margin?.right, "left") };
}

/// Placement, border and side margins of a table.
export function tableFrame(looks: Looks, settings: unknown) {
  const look = ownStyle(looks, "table", settings);
  const margins = points(look).margin;
  const borderStyle = look.border?.style ?? "solid";
  return {
    place: look.align === "left" || !look.align ? null : look.align,
    borderStyle,
    isBorderless: borderStyle === "none",
    marginLeft: margins.left,
    marginRight: margins.right,
  };
}

/// The look of a table's header cells.
export function headerLook(looks: Looks, settings: unknown): Look {
  const table = ownStyle(looks, "table", settings);
  const weight = looks.bold?.font?.weight ?? boldWeight(table.font?.weight ?? 400);
  return over({ font: { family: null, weight, size: null }, letter: { spacing: null }, color: null }, table.header);
}

/// Whether a look is the table's own face at its bold weight.
export function isBoldFace(looks: Looks, settings: unknown, look: Look): boolean {
  const table = ownStyle(looks, "table", settings);
  const family = look.font?.family ?? table.font?.family;
  return family === table.font?.family && look.font?.weight === boldWeight(table.font?.weight ?? 400);
}

/// The look of one cell from the table's numbered parts (rows and columns from 0), or null.
export function cellLook(settings: unknown, row: number, column: number, isHeader: boolean): Look | null {
  const columnPart = cloneSettings(getPath(settings, `column.${column + 1}`) ?? {}) as Look;
  if (isHeader && columnPart.font) delete columnPart.font.weight;
  const look = over({}, columnPart, isHeader ? getPath(settings, "header") : null, getPath(settings, `row.${row + 1}`)) as Look;
  return pathsOf(look).length ? look : null;
}

/// Font family by role for every block role and every inline role with a family of its own.
export function familiesOf(looks: Looks): Record<string, string> {
  const out: Record<string, string> = {};
  for (const role of blockRoles) {
    const family = textOf(role, looks[role]).font?.family;
    if (typeof family === "string") out[role] = family;
  }
  for (const role of inlines) {
    const family = looks[role]?.font?.family;
    if (typeof family === "string") out[role] = family;
  }
  return out;
}

/// The face of an inline role, or null when it sets none.
export function inlineFace(looks: Looks, role: string): { family: string | null; weight: number | null } | null {
  const look = looks[role];
  const family = look?.font?.family ?? null;
  const weight = look?.font?.weight ?? null;
  if (role === "code.inline") return { family, weight };
  if (family === null && weight === null) return null;
  const text = looks.text.font ?? {};
  const textWeight = text.weight ?? 400;
  return { family: family ?? text.family ?? null, weight: weight ?? (role === "bold" ? boldWeight(textWeight) : textWeight) };
}

/// The look of an inline run inside a block of the given look.
export function runLook(looks: Looks, base: Look, run: Partial<Marks>) {
  const names = [run.isBold && "bold", run.isItalic && "italic", run.isStrike && "strikethrough", run.link && "link"].filter(
    Boolean,
  ) as string[];
  let product = 1;
  let spacing: number | null = null;
  let fontRole: string | null = null;
  let weight: number | null = null;
  let color: string | null = null;
  for (const name of names) {
    const look = looks[name] ?? {};
    product *= look.font?.size ?? 1;
    spacing = look.letter?.spacing ?? spacing;
    if (look.font?.family != null) fontRole = name;
    weight = look.font?.weight ?? weight;
    color = look.color ?? color;
  }
  const size = product === 1 ? null : (base.sizePt ?? 0) * product;
  const used = spacing ?? (product !== 1 ? (base.letter?.spacing ?? null) : null);
  return {
    fontRole,
    isBold: weight !== null ? weight >= 600 : Boolean(run.isBold),
    color: run.color ?? color,
    background: run.background ?? null,
    size,
    letterSpacing: used === null ? null : ((size ?? base.sizePt ?? 0) * used) / 100,
  };
}

/// A face that blocks with their own settings need.
export interface OwnFace {
  key: string;
  role: string;
  family: string;
  weight: number;
}

/// The key of an own face.
export function ownFontKey(role: string, face: { family: string; weight: number }): string {
  return `own ${role} ${face.weight} ${face.family}`;
}

/// The distinct faces that blocks with their own settings need beyond the looks.
export function ownFaces(blocks: readonly Block[], looks: Looks): OwnFace[] {
  const faces = new Map<string, OwnFace>();
  const add = (role: string, look: Look) => {
    const face = { family: look.font?.family ?? "", weight: look.font?.weight ?? 400 };
    const key = ownFontKey(role, face);
    if (!faces.has(key)) faces.set(key, { key, role, ...face });
  };
  const sets = (settings: unknown) => getPath(settings, "font.family") != null || getPath(settings, "font.weight") != null;
  const visit = (block: Block) => {
    if (block.type === "quote") block.blocks.forEach(visit);
    const role = blockRole(block);
    const settings = "settings" in block ? block.settings : undefined;
    if (role && settings && sets(settings)) add(role, ownStyle(looks, role, settings));
    if (block.type === "table") tableFaces(block, looks, add);
  };
  blocks.forEach(visit);
  return [...faces.values()];
}

function tableFaces(table: TableBlock, looks: Looks, add: (role: string, look: Look) => void): void {
  const hasHeader = table.hasHeader !== false;
  const header = headerLook(looks, table.settings);
  if (hasHeader && !isBoldFace(looks, table.settings, header)) add("table", over(ownStyle(looks, "table", table.settings), header));
  const body = ownStyle(looks, "table", table.settings);
  table.looks?.forEach((row, r) =>
    row.forEach((cell) => {
      if (cell?.font?.family == null && cell?.font?.weight == null) return;
      add("table", over(hasHeader && r === 0 ? over(body, header) : body, cell));
    }),
  );
}

/// The document's own tones (light colours), null where it has none.
export function paperTones(looks: Looks): { primary: string | null; secondary: string | null } {
  return { primary: ownTone(looks.colors?.primary?.light), secondary: ownTone(looks.colors?.secondary?.light) };
}

/// Looks for paper: tones resolved, and roles without a colour of their own in the document's tones.
export function paperLooks(looks: Looks): Looks {
  const tones = paperTones(looks);
  if (!tones.primary && !tones.secondary) return looks;
  const out = resolveTones(cloneSettings(looks), tones);
  for (const role of blockRoles) {
    const look = out[role];
    const tone = role === "quote" ? (tones.secondary ?? tones.primary) : tones.primary;
    if (look && look.color == null && tone && role !== "image") look.color = tone;
  }
  return out;
}

// The format sidebar reads many roles of one settings value while it builds its groups' rows.
// Settings values are replaced, never changed in place, so each value's looks are worked out once;
// callers get copies, so that none can change what the next one reads.
const shownLooks = new WeakMap<object, { looks?: Looks; roles: Map<string, Look> }>();

/// The look the format sidebar shows for a role.
export function shown(settings: unknown, role: string): Look {
  if (!isSettingsObject(settings)) return shownAnew(settings, role, () => resolve(settings));
  let known = shownLooks.get(settings);
  if (!known) shownLooks.set(settings, (known = { roles: new Map() }));
  const entry = known;
  let look = entry.roles.get(role);
  if (!look) {
    look = shownAnew(settings, role, () => (entry.looks ??= resolve(settings)));
    entry.roles.set(role, look);
  }
  return cloneSettings(look);
}

function shownAnew(settings: unknown, role: string, resolved: () => Looks): Look {
  if (role === "markdown") return over(markdownDefaults, getPath(settings, "markdown"));
  const looks = resolved();
  if (role === "table.header") {
    const table = looks.table;
    return over({ font: table.font, letter: table.letter, color: table.color }, table.header);
  }
  if (inlines.includes(role)) {
    const look = cloneSettings(looks[role]);
    const text = looks.text;
    look.font = look.font ?? {};
    look.font.family = look.font.family ?? text.font?.family ?? null;
    look.letter = { spacing: look.letter?.spacing ?? text.letter?.spacing ?? null };
    look.color = look.color ?? text.color ?? null;
    const weight = text.font?.weight ?? 400;
    look.font.weight = look.font.weight ?? (role === "bold" ? boldWeight(weight) : weight);
    return look;
  }
  if (role === "heading" || role === "list") {
    const own = getPath(settings, role);
    const level = role === "heading" ? "heading.1" : "list.bullet";
    const groupOwn = withoutLevels(own, role);
    const groupOnly = isSettingsObject(settings) ? { ...settings, [role]: groupOwn } : {};
    return over(resolve(groupOnly)[level], withoutLevels(factoryStyles[role], role), groupOwn);
  }
  return looks[role];
}

/// Whether the sidebar shows a role's value as set for that role rather than inherited.
export function isOwnValue(settings: unknown, role: string, key: string): boolean {
  if (role === "text") return true;
  const group = groupOf(role);
  const own = getPath(getPath(settings, role), key);
  const groupOwn = group ? getPath(withoutLevels(getPath(settings, group), group), key) : undefined;
  const roleFactory = getPath(factoryStyles[role], key);
  const groupFactory = group ? getPath(factoryStyles[group], key) : undefined;
  if (own != null) return !(group && roleFactory == null && own === (groupOwn ?? groupFactory));
  if (groupOwn != null) return false;
  if (roleFactory != null) return true;
  if (groupFactory != null) return false;
  const base = getPath(defaults(role), key);
  return base != null && !(key === "font.size" && base === 1) && key !== "break.before";
}
