// An imported file's styles and page layout as document settings: only what differs from the
// factory looks, so that the document looks like its source and the settings line stays short.
import { aligns, blockRoles, resolve } from "../document/looks/looks";
import { textOf } from "../document/looks/derived";
import { factoryStyles } from "../document/looks/data";
import { defaultPaper, matchPaper, settingsOfPaper } from "../document/style/paper";
import { getPath, groups, pageSpecOf, params, parseValue, roleOf, setPath, type ParamSpec, type Settings } from "../document/style/model";
import type { Look } from "../document/looks/types";
import type { Paper, RawLayout } from "./properties";

/// What a file says of one style group, in the format's own units.
export interface StyleValues {
  font?: { family?: string | null; size?: number | null; weight?: number | null };
  isBold?: boolean | null;
  letter?: { spacing?: number | null };
  line?: { height?: number | null };
  margin?: { top?: number | null; bottom?: number | null; left?: number | null; right?: number | null };
  align?: string | null;
  break?: { before?: string | null };
  indent?: { first?: number | null };
  gap?: number | null;
}

/// The style values of a group, or null when the file has no style for it (`text` always has).
export type StyleLookup = (group: string) => StyleValues | null;

/// How a format writes sizes, and what it leaves alone.
export interface FormatUnits {
  /// Points to the format's font size unit, and back.
  size: { to(points: number): number; from(value: number): number };
  spacing: { to(points: number): number; from(value: number): number };
  /// A line-height factor to the format's unit, and back.
  line: { to(factor: number): number; from(value: number): number };
  spaces: { to(points: number): number; from(value: number): number };
  systemFont: string;
  /// Group to the parameters the format leaves alone there.
  leftAlone: Record<string, readonly string[]>;
}

const twentieths = { to: (points: number) => Math.round(points * 20), from: (value: number) => value / 20 };
const hundredths = { to: (points: number) => Math.round(points * 100) / 100, from: (value: number) => value };

/// The units of each format whose styles are read.
export const formatUnits: Record<"docx" | "rtf" | "odt" | "html", FormatUnits> = {
  docx: {
    size: { to: (points) => Math.round(points * 2), from: (value) => value / 2 },
    spacing: twentieths,
    line: { to: (factor) => Math.round((factor / 1.2) * 240), from: (value) => (value / 240) * 1.2 },
    spaces: twentieths,
    systemFont: "Calibri",
    leftAlone: { table: ["margin.top", "margin.bottom", "margin.right"] },
  },
  rtf: {
    size: { to: (points) => Math.round(points * 2), from: (value) => value / 2 },
    spacing: twentieths,
    line: { to: (factor) => Math.round((factor / 1.2) * 240), from: (value) => (value / 240) * 1.2 },
    spaces: twentieths,
    systemFont: "Helvetica",
    leftAlone: {},
  },
  odt: {
    size: hundredths,
    spacing: hundredths,
    line: { to: (factor) => Math.round((factor / 1.2) * 100), from: (value) => (value / 100) * 1.2 },
    spaces: hundredths,
    systemFont: "Liberation Sans",
    leftAlone: {
      ...Object.fromEntries(
        ["list.number", "list.bullet", "list.task"].map((group) => [group, ["margin.top", "margin.bottom", "margin.left"]]),
      ),
      table: ["margin.top", "margin.bottom"],
      "code.inline": ["font.weight", "font.size", "letter.spacing"],
    },
  },
  html: {
    size: hundredths,
    spacing: hundredths,
    line: { to: (factor) => factor, from: (value) => value },
    spaces: hundredths,
    systemFont: "-apple-system",
    leftAlone: {},
  },
};

/// The style groups asked of a file, in order.
export const styleGroups: readonly string[] = [...blockRoles, "code.inline"];

// A parameter's definition for a group (its level's group's when the level does not take it; the
// caption part's for the picture's font and colour).
function specOf(group: string, key: string): ParamSpec | null {
  const head = key.slice(0, key.indexOf(".") < 0 ? key.length : key.indexOf("."));
  if (group === "image" && (head === "font" || head === "color")) {
    const caption = groups.image.parts.caption;
    return caption.takes.includes(key) ? { ...params[key], ...(caption.over[key] ?? {}) } : null;
  }
  for (const path of [group, group.replace(/\.\d$/, "")]) {
    const record = roleOf(path);
    if (!record) continue;
    if (record.takes.includes(key) || record.takes.includes(head)) return { ...params[key], ...(record.over[key] ?? {}) };
  }
  return null;
}

const rounded = (spec: ParamSpec | null, value: number) => {
  if (!spec) return null;
  const bounded = Math.min(spec.max ?? Infinity, Math.max(spec.min ?? -Infinity, value));
  return parseValue(spec, Number(bounded.toFixed(6)));
};

/// The picture group's values: the caption style's, with the figure style's top and bottom margins,
/// alignment and break over them; null when the file has neither.
export function figureLook(lookup: StyleLookup): StyleValues | null {
  const caption = lookup("image");
  const figure = lookup("figure");
  if (!caption && !figure) return null;
  const out: StyleValues = { ...(caption ?? {}), margin: { ...(caption?.margin ?? {}) } };
  if (figure) {
    if (figure.margin?.top !== undefined) out.margin!.top = figure.margin.top;
    if (figure.margin?.bottom !== undefined) out.margin!.bottom = figure.margin.bottom;
    if (figure.align !== undefined) out.align = figure.align;
    if (figure.break !== undefined) out.break = figure.break;
  }
  return out;
}

/// The style-group settings in which a file's styles differ from the factory looks.
export function styleSettings(lookup: StyleLookup, units: FormatUnits): Settings {
  const settings: Settings = {};
  const text = lookup("text") ?? {};
  const factoryText = (factoryStyles.text.font as { size: number }).size;
  const textSize = text.font?.size ? units.size.from(text.font.size) : factoryText;
  const isLeftAlone = (group: string, key: string) => units.leftAlone[group]?.includes(key) ?? false;
  const putSetting = (group: string, key: string, value: unknown) => {
    if (value === null || value === undefined) return;
    if (isLeftAlone(group, key)) return;
    const isCaption = group === "image" && /^(font|color)(\.|$)/.test(key);
    setPath(settings, `${group}.${isCaption ? "caption." : ""}${key}`, value);
  };
  // The look a group's values are held against.
  const referenceOf = (group: string): Look | null => {
    const looks = resolve(settings);
    const look = looks[group];
    if (!look) return null;
    if (group === "image") return textOf(group, look);
    if (group === "code.inline") {
      const margin = { top: 0, bottom: 0, left: 0, right: 0 };
      return { ...look, margin, sizePt: textSize * ((getPath(look, "font.size") as number | null) ?? 1), basePt: textSize };
    }
    return look;
  };
  if (text.font?.family && text.font.family !== units.systemFont) putSetting("text", "font.family", text.font.family);
  if (text.font?.size && text.font.size !== units.size.to(factoryText))
    putSetting("text", "font.size", rounded(specOf("text", "font.size"), textSize));
  common("text", text, resolve(settings).text);
  const textFamily = text.font?.family ?? units.systemFont;
  const codeFamily = lookup("code.block")?.font?.family ?? null;
  for (const group of styleGroups.slice(1)) {
    const values = group === "image" ? figureLook(lookup) : lookup(group);
    if (!values) continue;
    const reference = referenceOf(group);
    if (!reference) continue;
    const family = values.font?.family;
    const own = (getPath(reference, "font.family") as string | null) ?? null;
    const referenceFamily = group === "code.block" ? own : group === "code.inline" ? (codeFamily ?? own) : textFamily;
    // The system font stands for no family of the file's own (an export names it for roles without one).
    const isSystem = family === units.systemFont;
    if (family && !isSystem && family !== referenceFamily && specOf(group, "font.family")) putSetting(group, "font.family", family);
    const size = values.font?.size;
    if (size && specOf(group, "font.size") && !isLeftAlone(group, "font.size") && size !== units.size.to(reference.sizePt ?? textSize)) {
      const factor = rounded(specOf(group, "font.size"), units.size.from(size) / textSize);
      if (factor !== getPath(reference, "font.size")) putSetting(group, "font.size", factor);
    }
    common(group, values, referenceOf(group)!);
  }
  return settings;

  function common(group: string, values: StyleValues, reference: Look) {
    const has = (key: string) => specOf(group, key) !== null && !isLeftAlone(group, key);
    // A value that rounds to the reference's own is no difference (a file's 5.39 pt is the 5.4 pt of 0.45 × 12 pt).
    const put = (group: string, key: string, value: unknown) => {
      if (value !== getPath(reference, key)) putSetting(group, key, value);
    };
    const referenceWeight = (getPath(reference, "font.weight") as number | null) ?? 400;
    if (has("font.weight")) {
      const weight = values.font?.weight ?? (values.isBold === true ? 700 : values.isBold === false ? 400 : null);
      const isSame = values.font?.weight ? weight === referenceWeight : (weight === 700) === referenceWeight >= 600;
      if (weight !== null && !isSame) put(group, "font.weight", weight);
    }
    const size = reference.sizePt ?? textSize;
    const spacing = values.letter?.spacing;
    if (spacing !== undefined && spacing !== null && has("letter.spacing")) {
      const own = (((getPath(reference, "letter.spacing") as number | null) ?? 0) * size) / 100;
      if (spacing !== units.spacing.to(own))
        put(group, "letter.spacing", rounded(specOf(group, "letter.spacing"), (units.spacing.from(spacing) / size) * 100));
    }
    const line = values.line?.height;
    const referenceLine = getPath(reference, "line.height") as number | null;
    if (line && has("line.height") && referenceLine !== null && line !== units.line.to(referenceLine)) {
      put(group, "line.height", rounded(specOf(group, "line.height"), units.line.from(line)));
    }
    const spaces: [string, number | null | undefined][] = [
      ["margin.top", values.margin?.top],
      ["margin.bottom", values.margin?.bottom],
      ["margin.left", values.margin?.left],
      ["margin.right", values.margin?.right],
      ["gap", values.gap],
      ["indent.first", values.indent?.first],
    ];
    for (const [key, value] of spaces) {
      if (value === null || value === undefined || !has(key)) continue;
      const own = ((getPath(reference, key) as number | null) ?? 0) * textSize;
      if (value !== units.spaces.to(own)) put(group, key, rounded(specOf(group, key), units.spaces.from(value) / textSize));
    }
    const align = values.align;
    const words = specOf(group, "align")?.words ?? aligns;
    if (align && has("align") && getPath(reference, "align") !== null && words.includes(align) && align !== getPath(reference, "align")) {
      put(group, "align", align);
    }
    const before = values.break?.before ?? null;
    if (before && has("break.before") && before !== ((getPath(reference, "break.before") as string | null) ?? "auto"))
      put(group, "break.before", before);
  }
}

/// The page settings of a paper and margins (points): the paper when it is not the factory's,
/// each margin that differs from the factory's; null when nothing differs.
export function pageSettings(
  paper: Paper | null,
  margins: { top?: number; bottom?: number; left?: number; right?: number } | null,
): Settings | null {
  const page: Settings = {};
  if (paper) {
    const matched = matchPaper(paper.width, paper.height);
    const factory = defaultPaper();
    if (matched.format !== factory.format || matched.width !== factory.width || matched.height !== factory.height)
      Object.assign(page, settingsOfPaper(matched));
  }
  const factoryMargins = factoryStyles.page.margin as Record<string, number>;
  for (const side of ["top", "bottom", "left", "right"] as const) {
    const value = margins?.[side];
    if (value === undefined || value === null || !(value >= 0)) continue;
    const spec = pageSpecOf(`page.margin.${side}`);
    const points = spec ? parseValue(spec, Math.min(spec.max ?? Infinity, Math.round(value))) : Math.round(value);
    if (points !== null && points !== factoryMargins[side]) setPath(page, `margin.${side}`, points);
  }
  return Object.keys(page).length > 0 ? page : null;
}

/// A side of the page a file names: its paper's width and height, its margins (points).
export type PageSide = "width" | "height" | "top" | "bottom" | "left" | "right";

/// The settings with the `page` settings of the sides a file gives (undefined for none) added.
export function withPage(settings: Settings, side: (name: PageSide) => number | undefined): Settings {
  const width = side("width");
  const height = side("height");
  const paper = width !== undefined && height !== undefined && width > 0 && height > 0 ? { width, height } : null;
  const page = pageSettings(paper, { top: side("top"), bottom: side("bottom"), left: side("left"), right: side("right") });
  if (page) settings.page = page;
  return settings;
}

/// The settings of what a reader found itself (its styles, paper and margins), or null when that
/// cannot be read.
export function layoutSettings(format: keyof typeof formatUnits, layout: RawLayout): Settings | null {
  try {
    const lookup = (layout.styles ?? null) as StyleLookup | null;
    const settings = lookup ? styleSettings(lookup, formatUnits[format]) : {};
    const page = pageSettings(layout.paper ?? null, layout.margins ?? null);
    if (page) settings.page = page;
    return settings;
  } catch {
    return null;
  }
}
