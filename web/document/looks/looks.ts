import { baseLook, editorFactory, factoryStyles, fallbackBase } from "./data";
import type { Look, Looks } from "./types";
import { cloneSettings, getPath, groups, isSettingsObject, pathsOf, roleOrder, setPath } from "../style/model";

export type * from "./types";
export { baseLook, editorFactory, factoryStyles, markdownGroup, sidebarGroups } from "./data";

/// Roles with a look of their own (groups and `colors` aside), in role order.
export const roles: readonly string[] = Object.freeze(roleOrder.filter((path) => path !== "colors" && groups[path].levels.length === 0));
/// The inline roles.
export const inlines: readonly string[] = Object.freeze(["code.inline", "bold", "italic", "strikethrough", "link"]);
/// The block roles, in role order.
export const blockRoles: readonly string[] = Object.freeze(roles.filter((role) => !inlines.includes(role)));
/// The list roles.
export const lists: readonly string[] = Object.freeze(["list.number", "list.bullet", "list.task"]);
/// The alignment words.
export const aligns: readonly string[] = Object.freeze(["left", "center", "right", "justify"]);
/// The gap between list items when a look sets none, as a factor of the text size.
export const itemGap = 0.2;
/// The gap between a floating image and the text, as a factor of the text size.
export const wrapGap = 1.2;
/// The family value that stands for the system's monospace face.
export const systemMonospaceFamily = "\0monospace";

/// The Markdown view's look: the monospace face overlaid with the editor's Markdown values.
export const markdownDefaults: Look = Object.freeze(
  over(
    { font: { family: systemMonospaceFamily, weight: 400, size: 1 }, line: { height: 1 }, letter: { spacing: 0 } },
    { font: editorFactory.markdown.font, line: editorFactory.markdown.line, highlight: editorFactory.markdown.highlight },
  ),
);

const inherited = [
  "font.family",
  "font.weight",
  "line.height",
  "letter.spacing",
  "color",
  "align",
  "margin.top",
  "margin.bottom",
  "margin.left",
  "margin.right",
];
const imageInherited: [string, string][] = [
  ["caption.font.family", "font.family"],
  ["caption.font.weight", "font.weight"],
  ["caption.letter.spacing", "letter.spacing"],
  ["caption.color", "color"],
  ["caption.line.height", "line.height"],
  ["margin.top", "margin.top"],
  ["margin.bottom", "margin.bottom"],
];
const codeInherited = ["font.family", "font.weight", "font.size", "letter.spacing", "color"];

/// A copy of the base with every non-null leaf of each layer set over it.
export function over<T extends object>(base: T, ...layers: unknown[]): T {
  const out = cloneSettings(base) as Record<string, unknown>;
  for (const layer of layers) {
    for (const path of pathsOf(layer)) {
      const value = getPath(layer, path);
      if (value !== null && value !== undefined) setPath(out, path, value);
    }
  }
  return out as T;
}

/// The group path of a level role, or null.
export function groupOf(role: string): string | null {
  for (const path of roleOrder) if (groups[path].levels.includes(role)) return path;
  return null;
}

/// A group's member without its level members (so `heading` does not carry `heading.2`).
export function withoutLevels(member: unknown, group: string): unknown {
  if (!isSettingsObject(member)) return member;
  const out = { ...member };
  for (const level of groups[group].levels) delete out[level.slice(group.length + 1)];
  return out;
}

/// The factory look of a role: base look, then its group's and its own factory values.
export function defaults(role: string): Look {
  const group = groupOf(role);
  const base = baseLook[role] ?? fallbackBase;
  return over(base, group ? withoutLevels(factoryStyles[group], group) : null, factoryStyles[role]);
}

/// The role's own settings: for a level, the group's member without levels under the level's member.
export function ownOf(settings: unknown, role: string): unknown {
  const group = groupOf(role);
  if (!group) return getPath(settings, role);
  return over({}, withoutLevels(getPath(settings, group), group), getPath(settings, role));
}

// Every leaf of the defaults takes the settings' value when that is present and not null.
function fill(defaultLook: object, own: unknown): Look {
  const out = cloneSettings(defaultLook) as Record<string, unknown>;
  for (const path of pathsOf(defaultLook)) {
    const value = getPath(own, path);
    if (value !== null && value !== undefined && !isSettingsObject(value)) setPath(out, path, value);
  }
  return out as Look;
}

function inherit(look: Look, text: Look, pairs: [string, string][]): void {
  for (const [path, from] of pairs) {
    const here = getPath(look, path);
    if (here === null) setPath(look, path, getPath(text, from));
  }
}

/// The resolved look of every role from the applied settings (the factory looks without any).
export function resolve(settings?: unknown): Looks {
  const looks: Looks = {};
  const text = fill(defaults("text"), getPath(settings, "text"));
  const size = text.font?.size ?? 11;
  text.sizePt = size;
  text.basePt = size;
  looks.colors = fill({ primary: { light: null, dark: null }, secondary: { light: null, dark: null } }, getPath(settings, "colors"));
  looks.text = text;
  for (const role of blockRoles) {
    if (role === "text") continue;
    const look = fill(defaults(role), ownOf(settings, role));
    if (role === "image") inherit(look, text, imageInherited);
    else
      inherit(
        look,
        text,
        inherited.map((key) => [key, key]),
      );
    if (look.marker && look.marker.color === null) look.marker.color = look.color ?? null;
    if (look.font) look.sizePt = size * (look.font.size ?? 1);
    if (look.caption) look.caption.sizePt = size * (look.caption.font?.size ?? 1);
    look.basePt = size;
    looks[role] = look;
  }
  for (const role of inlines) looks[role] = fill(defaults(role), ownOf(settings, role));
  inherit(
    looks["code.inline"],
    looks["code.block"],
    codeInherited.map((key) => [key, key]),
  );
  return looks;
}

// Block settings without the numbered table parts.
function unnumbered(settings: unknown): Record<string, unknown> {
  if (!isSettingsObject(settings)) return {};
  const { column: _column, row: _row, ...rest } = settings;
  return rest;
}

/// The look of one block with its own settings over its role's look.
export function ownStyle(looks: Looks, role: string, settings: unknown): Look {
  const own = unnumbered(settings);
  const look = looks[role];
  if (!look || pathsOf(own).length === 0) return look;
  const out = over(look, own);
  const basePt = looks.text.sizePt ?? 11;
  if (out.font) out.sizePt = role === "text" ? (out.font.size ?? basePt) : basePt * (out.font.size ?? 1);
  if (out.caption) out.caption.sizePt = basePt * (out.caption.font?.size ?? 1);
  out.basePt = basePt;
  return out;
}

/// A copy of the settings whose member for a role has the given values over its own.
export function withOwn<T extends object>(settings: T, role: string, values: unknown): T {
  const out = cloneSettings(settings ?? {}) as Record<string, unknown>;
  const current = getPath(out, role);
  setPath(out, role, over(isSettingsObject(current) ? current : {}, unnumbered(values)));
  return out as T;
}
