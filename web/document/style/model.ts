import { leavesTextWidth } from "./paper";
import { pageRows, paperRows, paramRows, roleRows } from "./modelData";
import { deletePath, getPath, isSettingsObject, setPath } from "./paths";
import { isRowText } from "./rows";
import type { ParamSpec, PartRecord, RoleRecord, RoleRow, SettingMode, Settings, SettingValue } from "./types";
import { variantPattern } from "./variants";

export type * from "./types";
export { cloneSettings, deletePath, getPath, isSettingsObject, pathsOf, setPath } from "./paths";
export { defaultRow, isDelimiterRow, isRowText, rowParts, rowText, runningKey, type RowParts } from "./rows";
export { imageVariants, variantPath, variantPattern, type ImageThemes, type VariantPatterns } from "./variants";
export { markerColumn, markerGlyph, markerPicture, markerWords } from "./markers";

function deepFreeze<T>(value: T): T {
  if (typeof value === "object" && value !== null && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const member of Object.values(value)) deepFreeze(member);
  }
  return value;
}

/// Parameter definitions by key, in parameter order (the writing order).
export const params: Readonly<Record<string, ParamSpec>> = deepFreeze(Object.fromEntries(paramRows));

/// All parameter keys in parameter order.
export const paramKeys: readonly string[] = Object.freeze(paramRows.map(([key]) => key));

/// Page setting definitions by key, in page-key order.
export const page: Readonly<Record<string, ParamSpec>> = deepFreeze(Object.fromEntries(pageRows));

/// The twelve page keys in page-key order.
export const pageKeys: readonly string[] = Object.freeze(pageRows.map(([key]) => key));

/// Paper words with their portrait sizes in points.
export const papers = paperRows;

/// The named colours a colour value may use besides "#" and six hexadecimal digits.
export const colorNames: readonly string[] = Object.freeze([
  "primary",
  "secondary",
  "blue",
  "purple",
  "pink",
  "red",
  "orange",
  "yellow",
  "green",
  "grey",
]);

/// The first word of the document settings line and its version prefix.
export const settingsMark = Object.freeze({ word: "lumisoria", version: "v" });

// A group name such as "font" stands for every key below it.
function expandTakes(names: readonly string[]): string[] {
  return paramKeys.filter((key) => names.some((name) => key === name || key.startsWith(`${name}.`)));
}

function partRecord(rolePath: string, row: RoleRow["parts"][number]): PartRecord {
  return {
    path: `${rolePath}.${row.name}`,
    takes: expandTakes(row.takes),
    over: {},
    isNumbered: row.isNumbered,
    isShownApart: row.isShownApart,
  };
}

function roleRecord(row: RoleRow): RoleRecord {
  const parts = Object.fromEntries(row.parts.map((part) => [part.name, partRecord(row.path, part)]));
  return { path: row.path, takes: expandTakes(row.takes), over: row.over, isInline: row.isInline, parts, levels: row.levels };
}

/// Style roles by path, in role order.
export const groups: Readonly<Record<string, RoleRecord>> = deepFreeze(
  Object.fromEntries(roleRows.map((row) => [row.path, roleRecord(row)])),
);

/// Role paths in role order (levels after their group).
export const roleOrder: readonly string[] = Object.freeze(roleRows.map((row) => row.path));

/// The table's header part, also used as a role of its own.
export const tableHeaderRole: PartRecord = groups.table.parts.header;

/// The colour span role: text colour and background.
export const spanRole: RoleRecord = deepFreeze(
  roleRecord({ path: "span", takes: ["color", "background"], over: {}, isInline: true, parts: [], levels: [] }),
);

/// The role record (or the table header part) of a role path, or null.
export function roleOf(path: string): RoleRecord | PartRecord | null {
  if (path === "table.header") return tableHeaderRole;
  if (path === "span") return spanRole;
  return Object.hasOwn(groups, path) ? groups[path] : null;
}

/// The parameter keys a role or part takes, in parameter order.
export function paramKeysOf(record: RoleRecord | PartRecord): readonly string[] {
  return record.takes;
}

/// A parameter's definition with the role's override merged in, or null when the role does not take it.
export function paramSpecOf(record: RoleRecord | PartRecord, key: string): ParamSpec | null {
  if (!record.takes.includes(key)) return null;
  const over = record.over[key];
  return over ? { ...params[key], ...over } : params[key];
}

/// The definition of a page key, or null.
export function pageSpecOf(key: string): ParamSpec | null {
  return Object.hasOwn(page, key) ? page[key] : null;
}

function roundTo(value: number, decimals: number): number {
  return Number(value.toFixed(decimals));
}

// Rounds to the typed step inside the range, then to the parameter's own number of decimals.
function snapInRange(spec: ParamSpec, value: number): number {
  const step = spec.typedStep ?? spec.step;
  let out = step ? Math.round(value / step) * step : value;
  if (spec.min !== undefined) out = Math.max(spec.min, out);
  if (spec.max !== undefined) out = Math.min(spec.max, out);
  return roundTo(out, spec.decimals ?? 0);
}

const hexColor = /^#[0-9a-f]{6}$/;
const inRange = (range: { min: number; max: number } | undefined, n: number) => !range || (n >= range.min && n <= range.max);

/// Whether a text is a colour value: a named colour or "#" and six hexadecimal digits (any case).
export function isColorValue(text: unknown): text is string {
  if (typeof text !== "string") return false;
  const lower = text.toLowerCase();
  return colorNames.includes(lower) || hexColor.test(lower);
}

/// The value of a raw text under a definition, or null when it is not valid.
export function parseValue(spec: ParamSpec, raw: unknown): SettingValue | null {
  if (typeof raw !== "string" && typeof raw !== "number") return null;
  const text = String(raw);
  switch (spec.kind) {
    case "family":
      return text;
    case "weight":
      return /^\d+$/.test(text) && Number(text) >= 1 && Number(text) <= 1000 ? Number(text) : null;
    case "color": {
      const lower = text.toLowerCase();
      return isColorValue(lower) || spec.words?.includes(lower) ? lower : null;
    }
    case "row":
      return isRowText(text) ? text : null;
    case "pattern":
      return variantPattern(text);
    case "paper": {
      const size = /^(\d+)x(\d+)$/.exec(text);
      if (size) return inRange(spec.width, Number(size[1])) && inRange(spec.height, Number(size[2])) ? text : null;
      return spec.words?.includes(text) ? text : null;
    }
  }
  if (spec.words) return spec.words.includes(text) ? text : null;
  if (!/^-?\d+(\.\d+)?$/.test(text)) return null;
  const value = Number(text);
  if ((spec.min !== undefined && value < spec.min) || (spec.max !== undefined && value > spec.max)) return null;
  return snapInRange(spec, value);
}

// JSON strings never hold ">" so that no written value can close an HTML comment.
function quoted(text: string): string {
  return JSON.stringify(text).replace(/>/g, "\\u003e");
}

/// The text a value is written as in pair text.
export function formatValue(spec: ParamSpec, value: SettingValue): string {
  if (spec.kind === "family") return /^[A-Za-z0-9_-]+$/.test(String(value)) ? String(value) : quoted(String(value));
  if (spec.kind === "row" || spec.kind === "pattern") return quoted(String(value));
  return String(value);
}

/// The number the sidebar stores for a typed text: cleaned, snapped, clamped; null without a number.
export function snapNumber(spec: ParamSpec, typed: string): number | null {
  const text = typed
    .trim()
    .replace(",", ".")
    .replace(/[^\d.+-]/g, "");
  if (!/\d/.test(text)) return null;
  const value = Number(text);
  if (!Number.isFinite(value)) return null;
  return snapInRange(spec, value);
}

const partNumber = /^[1-9]\d{0,3}$/;

// Resolves a dotted key to the record that takes it and the prefix it is stored under.
function locate(
  record: RoleRecord | PartRecord,
  key: string,
  mode: SettingMode,
): { record: RoleRecord | PartRecord; prefix: string; key: string } | null {
  const parts = "parts" in record ? record.parts : {};
  const [head, ...rest] = key.split(".");
  if (Object.hasOwn(parts, head)) {
    const part = parts[head];
    if (part.isNumbered) {
      const [number, ...inner] = rest;
      if (mode !== "block" || number === undefined || !partNumber.test(number)) return null;
      return { record: part, prefix: `${head}.${number}.`, key: inner.join(".") };
    }
    return { record: part, prefix: `${head}.`, key: rest.join(".") };
  }
  return { record, prefix: "", key };
}

/// Stores a raw value at a dotted key of a role's settings; false when the key or value is refused.
export function setParam(target: Settings, record: RoleRecord | PartRecord, key: string, raw: unknown, mode: SettingMode): boolean {
  const found = locate(record, key, mode);
  if (!found) return false;
  const spec = paramSpecOf(found.record, found.key);
  if (!spec || (spec.isBlockOnly && mode === "line")) return false;
  const value = parseValue(spec, raw);
  if (value === null) return false;
  setPath(target, found.prefix + found.key, value);
  return true;
}

function listKeys(settings: unknown, record: RoleRecord | PartRecord, prefix: string, mode: SettingMode, out: [string, string][]): void {
  for (const key of record.takes) {
    const spec = paramSpecOf(record, key)!;
    if (spec.isBlockOnly && mode === "line") continue;
    const value = getPath(settings, prefix + key);
    if (typeof value === "string" || typeof value === "number") out.push([prefix + key, formatValue(spec, value)]);
  }
}

/// The [dotted key, written value] of every value a settings object holds for a role.
export function paramsOf(settings: unknown, record: RoleRecord | PartRecord, mode: SettingMode): [string, string][] {
  const out: [string, string][] = [];
  listKeys(settings, record, "", mode, out);
  const parts = "parts" in record ? record.parts : {};
  for (const [name, part] of Object.entries(parts)) {
    if (!part.isNumbered) {
      listKeys(settings, part, `${name}.`, mode, out);
      continue;
    }
    if (mode !== "block") continue;
    const numbered = getPath(settings, name);
    if (!isSettingsObject(numbered)) continue;
    const numbers = Object.keys(numbered)
      .filter((n) => partNumber.test(n))
      .sort((a, b) => Number(a) - Number(b));
    for (const n of numbers) listKeys(settings, part, `${name}.${n}.`, mode, out);
  }
  return out;
}

/// Stores a page setting (key `page.…`) when its value is valid and the side margins still leave text width.
export function setPageParam(target: Settings, key: string, raw: unknown): boolean {
  const spec = pageSpecOf(key);
  const value = spec ? parseValue(spec, raw) : null;
  if (value === null) return false;
  const previous = getPath(target, key);
  setPath(target, key, value);
  if (leavesTextWidth(getPath(target, "page") as Parameters<typeof leavesTextWidth>[0])) return true;
  if (previous === undefined) deletePath(target, key);
  else setPath(target, key, previous);
  return false;
}
