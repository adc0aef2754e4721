// The format sidebar's style groups: which groups a selection shows, which parameters each offers,
// how a value reads (changed, inherited, overridden, zero) and where a change is written.
import {
  cloneSettings,
  deletePath,
  getPath,
  groups as roles,
  isOwnValue,
  markdownGroup,
  params,
  paramSpecOf,
  pathsOf,
  resolve,
  roleOf,
  roleOrder,
  setPath,
  shown,
  sidebarGroups,
  type RoleRecord,
} from "../../../document";
import { inlineKeys, type OwnSelection, type Selection } from "./selection";

type Plain = Record<string, unknown>;

export type SectionName = "style" | "override" | "document";

/// One group of rows.
export interface StyleGroup {
  key: string;
  id: string;
  icon: string;
  /// The catalogue phrase naming the group in tooltips, with its values.
  what: { key: string; values?: Record<string, string | number> };
  section: SectionName;
  isOwn?: boolean;
  own?: Plain;
  cell?: "header" | "column" | "row";
  isColumn?: boolean;
  isSpan?: boolean;
  isDocument?: boolean;
  isMarkdown?: boolean;
}

/// What the groups read: the settings store's records, the block at the caret and the drawn theme.
export interface StyleSource {
  applied: Plain;
  formatOwnSettings: Plain;
  formatDefaults: Plain;
  documentSettings: unknown | null;
  app: Plain;
  theme: "light" | "dark";
  selection: Selection;
}

const iconOf = (key: string) =>
  key === "markdown"
    ? markdownGroup.icon
    : key === "span"
      ? "color"
      : (sidebarGroups.find((group) => group.key === key)?.icon ?? "paragraph");

function whatOf(key: string): StyleGroup["what"] {
  const level = /^heading\.([1-6])$/.exec(key);
  if (level) return { key: "format.what.level", values: { level: level[1] } };
  if (key === "table.header") return { key: "format.what.headers" };
  return { key: `format.what.${key}` };
}

const ownKinds: Record<string, string> = { text: "paragraph", quote: "quote", table: "table", image: "image", "code.block": "code" };
/// The kind word of a block's own settings.
export const ownKind = (key: string): string => ownKinds[key] ?? key.split(".")[0];

const isInline = (key: string) => inlineKeys.includes(key) || key === "span";

function group(key: string, id: string, section: SectionName, extra: Partial<StyleGroup> = {}): StyleGroup {
  return { key, id, icon: iconOf(key), what: whatOf(key), section, ...(key === "markdown" ? { isMarkdown: true } : {}), ...extra };
}

/// The style section's groups: colours, then one per selection key; the deepest block key is the "block".
export function styleGroups(selection: Selection): StyleGroup[] {
  if (selection.keys[0] === "markdown") return [group("markdown", "markdown", "style")];
  const blocks = selection.keys.filter((key) => !isInline(key) && key !== "table.header");
  const last = blocks.at(-1);
  const block = last && !["text", "heading", "list"].includes(last) ? last : null;
  return [
    group("colors", "colors", "style"),
    ...selection.keys.map((key) => group(key, key === "text" ? "text" : key === block ? "block" : key, "style")),
  ];
}

/// The override section's groups: the block's own, its table cells, then the colour span.
export function overrideGroups(selection: Selection): StyleGroup[] {
  const out: StyleGroup[] = [];
  const { own, column, row } = selection;
  if (own) {
    out.push(
      group(own.key, "override", "override", { isOwn: true, own: ownValues(own), what: { key: `format.what.own.${ownKind(own.key)}` } }),
    );
    if (own.key === "table" && column && row) {
      const settings = own.settings;
      if (row.isHeader)
        out.push(
          group("table.header", "header", "override", {
            cell: "header",
            own: flat(getPath(settings, "header")),
            what: { key: "format.what.header" },
          }),
        );
      out.push(
        group("table.column", "column", "override", {
          cell: "column",
          isColumn: true,
          own: { ...flat(column.look), ...(column.align ? { align: column.align } : {}) },
          what: { key: "format.what.column", values: { number: column.index + 1 } },
        }),
      );
      if (!row.isHeader || Object.keys(row.look).length > 0)
        out.push(
          group("table.row", "row", "override", {
            cell: "row",
            own: flat(row.look),
            what: { key: "format.what.row", values: { number: row.index + 1 } },
          }),
        );
    }
  }
  if (selection.span) {
    const { color, background } = selection.span;
    out.push(group("span", "span", "override", { isSpan: true, own: { color: color ?? null, "background.color": background ?? null } }));
  }
  return out;
}

/// The document section's groups: every group the document sets a value of that matters.
export function documentGroups(source: StyleSource): StyleGroup[] {
  const keys = roleOrder.filter((key) => key === "colors" || key === "text" || getPath(source.applied, key) !== undefined);
  const withHeader = keys.includes("table")
    ? [...keys.slice(0, keys.indexOf("table") + 1), "table.header", ...keys.slice(keys.indexOf("table") + 1)]
    : keys;
  return withHeader
    .map((key) => group(key, key, "document", { isDocument: true }))
    .filter((candidate) => paramsOf(candidate, source).some((param) => isDocumentOwn(source, candidate, param)));
}

function flat(node: unknown): Plain {
  return Object.fromEntries(pathsOf(node).map((path) => [path, getPath(node, path)]));
}

// A block's own values without the numbered parts and the parts shown apart.
function ownValues(own: OwnSelection): Plain {
  const record = roleOf(own.key) as RoleRecord | null;
  const apart = Object.values(record?.parts ?? {})
    .filter((part) => part.isNumbered || part.isShownApart)
    .map((part) => part.path.slice(own.key.length + 1));
  return Object.fromEntries(Object.entries(flat(own.settings)).filter(([path]) => !apart.some((name) => path.startsWith(`${name}.`))));
}

const markdownParams = ["font.family", "font.weight", "font.size", "letter.spacing", "line.height", "highlight"];
const shades = ["primary.light", "primary.dark", "secondary.light", "secondary.dark"];

/// The parameters a group offers, in parameter order (parts first).
export function paramsOf(target: StyleGroup, source: StyleSource): string[] {
  if (target.isMarkdown) return markdownParams;
  if (target.isSpan) return ["color", "background.color"];
  let keys: string[];
  if (target.cell) {
    keys = [...roles.table.parts[target.cell].takes, ...(target.isColumn ? ["align"] : [])];
  } else {
    const record = roleOf(target.key);
    if (!record) return [];
    const parts = "parts" in record ? Object.entries((record as RoleRecord).parts) : [];
    keys = [
      ...parts
        .filter(([, part]) => !part.isNumbered && !part.isShownApart)
        .flatMap(([name, part]) => part.takes.map((key) => `${name}.${key}`)),
      ...record.takes.filter((key) => target.isOwn || !paramSpecOf(record, key)?.isBlockOnly),
    ];
  }
  const isSeparate = getPath(source.app, "functionality.content.images.separate") === true;
  const isCustom =
    getPath(target.own, "theme.separate") === "custom" || getPath(source.selection.own?.settings, "theme.separate") === "custom";
  return keys.filter((key) => {
    if (key.startsWith("theme.")) return isSeparate && (key === "theme.separate" || (target.isOwn === true && isCustom));
    if (shades.includes(key)) return key.endsWith(`.${source.theme}`);
    return true;
  });
}

/// A parameter's definition in a group (a part's path is read as its parameter).
export function specOf(target: StyleGroup, param: string) {
  if (target.isMarkdown) return param === "highlight" ? null : (params[param] ?? null);
  const key = target.cell || target.isSpan ? param : param.replace(/^(caption|header)\./, "");
  const record = roleOf(target.cell ? "table" : target.key);
  return (record && paramSpecOf(record, key)) ?? params[key] ?? null;
}

const path = (target: StyleGroup, param: string) => `${target.key}.${param}`;

/// The group's shown look, flattened to parameter paths.
export function valuesOf(target: StyleGroup, source: StyleSource): Plain {
  if (target.isSpan) return { ...target.own };
  if (target.cell) {
    const base = flat(shown(source.applied, target.cell === "header" ? "table.header" : "table"));
    return { ...base, ...definedOf(target.own) };
  }
  const look = flat(shown(source.applied, target.key));
  return target.isOwn ? { ...look, ...definedOf(target.own) } : look;
}

const definedOf = (record: Plain | undefined) => Object.fromEntries(Object.entries(record ?? {}).filter(([, value]) => value != null));

/// The group's own value of a parameter in the document (or the block, cell or span), else undefined.
export function ownValue(source: StyleSource, target: StyleGroup, param: string): unknown {
  if (target.own !== undefined) return target.own[param] ?? undefined;
  return getPath(source.formatOwnSettings, path(target, param)) ?? undefined;
}

/// The user's default of a parameter (the Markdown look's defaults are the editor's).
export const defaultValue = (source: StyleSource, target: StyleGroup, param: string): unknown =>
  target.isMarkdown ? undefined : (getPath(source.formatDefaults, path(target, param)) ?? undefined);

/// The applied settings without the group's own value; the user's default goes back in unless asked not to.
export function withoutOwn(source: StyleSource, target: StyleGroup, param: string, isDefaultKept = true): Plain {
  const settings = cloneSettings(source.applied);
  deletePath(settings, path(target, param));
  const fallback = isDefaultKept ? defaultValue(source, target, param) : undefined;
  if (fallback !== undefined) setPath(settings, path(target, param), fallback);
  return settings;
}

const shownIn = (settings: Plain, target: StyleGroup, param: string) => getPath(shown(settings, target.key), param) ?? null;
const same = (a: unknown, b: unknown) => JSON.stringify(a ?? null) === JSON.stringify(b ?? null);
// A colour reads the same whether written as primary or left to the text.
const sameValue = (target: StyleGroup, param: string, a: unknown, b: unknown) =>
  isColorParam(param) ? isSameColor(a, b, target.key === "link") : same(a, b);
const looksDiffer = (a: Plain, b: Plain) => !same(resolve(a), resolve(b));

/// The value the parameter falls back to without the group's own value.
export const fallbackOf = (source: StyleSource, target: StyleGroup, param: string): unknown =>
  shownIn(withoutOwn(source, target, param), target, param);

/// The value with neither the document's value nor the user's default.
export const factoryOf = (source: StyleSource, target: StyleGroup, param: string): unknown =>
  shownIn(withoutOwn(source, target, param, false), target, param);

/// Whether the document's value differs from what it would be without it (a revert has work to do).
export function isChanged(source: StyleSource, target: StyleGroup, param: string): boolean {
  const own = ownValue(source, target, param);
  if (own === undefined && defaultValue(source, target, param) === undefined) return false;
  const without = withoutOwn(source, target, param);
  if (own !== undefined && !sameValue(target, param, own, shownIn(without, target, param))) return true;
  return looksDiffer(source.applied, without);
}

/// Whether the document's own value matters against the look with neither it nor a default.
export function isDocumentOwn(source: StyleSource, target: StyleGroup, param: string): boolean {
  const own = ownValue(source, target, param);
  if (own === undefined) return false;
  const bare = withoutOwn(source, target, param, false);
  return !sameValue(target, param, own, shownIn(bare, target, param)) || looksDiffer(source.applied, bare);
}

/// Whether the user's default differs from the look without it.
export function isUserDefault(source: StyleSource, target: StyleGroup, param: string): boolean {
  const fallback = defaultValue(source, target, param);
  return fallback !== undefined && !sameValue(target, param, fallback, shownIn(withoutOwn(source, target, param, false), target, param));
}

/// Whether a value is drawn dimmed as coming from elsewhere.
export function isInherited(source: StyleSource, target: StyleGroup, param: string): boolean {
  if (target.section === "document") return source.documentSettings === null;
  if (target.own !== undefined) return target.own[param] == null;
  if (target.isMarkdown) return false;
  return !isOwnValue(source.applied, target.key, param);
}

/// Whether the block's own settings or a deeper block group set the value, so this one does not show.
export function isOverridden(source: StyleSource, target: StyleGroup, param: string): boolean {
  if (target.section !== "style" || isInline(target.key) || target.isMarkdown) return false;
  const own = source.selection.own?.settings;
  if (own && getPath(own, target.key === "table.header" ? `header.${param}` : param) != null) return true;
  const keys = source.selection.keys;
  return keys
    .slice(keys.indexOf(target.key) + 1)
    .filter((key) => !isInline(key))
    .some((key) => getPath(source.applied, `${key}.${param}`) != null);
}

// The look a group's values fall back to, if any.
function parentLook(source: StyleSource, target: StyleGroup): unknown {
  if (target.isOwn) return shown(source.applied, target.key);
  if (target.cell) return shown(source.applied, target.cell === "header" ? "table.header" : "table");
  if (target.section !== "style") return undefined;
  const parent = /^heading\.\d$/.test(target.key)
    ? "heading"
    : /^list\./.test(target.key)
      ? "list"
      : target.key === "table.header"
        ? "table"
        : ["text", "markdown", "colors"].includes(target.key) || isInline(target.key)
          ? null
          : "text";
  return parent ? shown(source.applied, parent) : undefined;
}

/// Whether a measured value is 0 with nothing above it giving more.
export const isZero = (source: StyleSource, target: StyleGroup, param: string): boolean => zeroTest(source, target)(param);

/// The zero test of one group's parameters: the looks it reads are resolved once for all of them.
export function zeroTest(source: StyleSource, target: StyleGroup, known?: Plain): (param: string) => boolean {
  let values = known;
  let parent: { look: unknown } | undefined;
  return (param) => {
    if (target.section === "document" || !specOf(target, param)?.unit) return false;
    values ??= valuesOf(target, source);
    if (values[param] !== 0) return false;
    parent ??= { look: parentLook(source, target) };
    const above = parent.look === undefined ? undefined : getPath(parent.look, param);
    return above == null || above === 0;
  };
}

/// Colours are the same key, reading none as primary (a link's none stays none).
export function isSameColor(a: unknown, b: unknown, isLink = false): boolean {
  const read = (value: unknown) => (value == null ? (isLink ? null : "primary") : String(value).toLowerCase());
  return read(a) === read(b);
}

const isColorParam = (param: string) => param === "color" || param.endsWith(".color") || shades.includes(param);

/// Where the group's family is inherited from, for the font revert texts; null when from nowhere.
export function sourceOf(source: StyleSource, target: StyleGroup): string | null {
  if (["colors", "text", "code.block", "markdown"].includes(target.key)) return null;
  if (target.key === "code.inline") return "code.block";
  if (isInline(target.key)) return "surrounding";
  if (target.key === "table.header") return "table";
  const parent = /^heading\.\d$/.test(target.key) ? "heading" : /^list\./.test(target.key) ? "list" : null;
  if (parent && getPath(source.applied, `${parent}.font.family`) != null) return parent;
  return "text";
}

/// The editor store's writers the sidebar changes values with.
export interface StyleWriter {
  setStyle(group: string, param: string, value: unknown): void;
  setOwnStyle(path: string, value: unknown): void;
  setOwnStyles(styles: Record<string, unknown>): void;
  setCellLook(part: "header" | "column" | "row", param: string, value: unknown): void;
  setColumnAlign(align: string): void;
  setSpan(kind: "color" | "background", colour: string | null): void;
}

/// Writes a value of a group where it belongs: the span, the cell, the block's comment or the settings line.
export function set(source: StyleSource, writer: StyleWriter, target: StyleGroup, param: string, value: unknown): void {
  if (target.isSpan) {
    writer.setSpan(param === "color" ? "color" : "background", (value as string | null) ?? null);
    return;
  }
  if (target.cell) {
    if (param === "align") {
      writer.setColumnAlign(typeof value === "string" ? value : "");
      return;
    }
    const base = shown(source.applied, target.cell === "header" ? "table.header" : "table");
    const isBase = isColorParam(param) && isSameColor(value, getPath(base, param));
    writer.setCellLook(target.cell, param, isBase ? null : value);
    return;
  }
  if (target.isOwn) {
    if (param === "theme.separate" && value !== "custom") {
      const own = cloneSettings(source.selection.own?.settings ?? {});
      delete own.theme;
      if (value != null) own.theme = { separate: value };
      writer.setOwnStyles(own);
      return;
    }
    const role = getPath(shown(source.applied, target.key), param);
    const isRole = isColorParam(param) ? isSameColor(value, role) : value != null && String(value) === String(role);
    writer.setOwnStyle(param, isRole ? null : value);
    return;
  }
  let next = value;
  if (param.endsWith("font.family") && sourceOf(source, target) !== null && value === fallbackOf(source, target, param)) next = null;
  if (isColorParam(param) && isSameColor(value, fallbackOf(source, target, param), target.key === "link")) next = null;
  writer.setStyle(target.key, param, next);
}

/// Whether a group shows only what the selection uses until asked for everything.
export const isFilterable = (target: StyleGroup, isUserShown: boolean): boolean =>
  !isUserShown && !target.isMarkdown && !target.isDocument && !target.isSpan && target.section !== "document";

/// The snapshot of what a group uses, taken when it is shown: parameter to own value (null for none).
export function keptOf(source: StyleSource, target: StyleGroup, shownParams: readonly string[]): Record<string, unknown> {
  const kept: Record<string, unknown> = {};
  const isZeroHere = zeroTest(source, target);
  for (const param of shownParams) {
    const own = ownValue(source, target, param);
    if (target.own !== undefined) {
      if (own !== undefined) kept[param] = own;
      continue;
    }
    if (isOverridden(source, target, param)) continue;
    if (isChanged(source, target, param)) kept[param] = own ?? null;
    else if (isInherited(source, target, param) || isZeroHere(param)) continue;
    else if (param === "break.before" && valuesOf(target, source)[param] !== "page") continue;
    else kept[param] = own ?? null;
  }
  return kept;
}
