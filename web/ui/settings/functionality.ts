// The rows of the Functionality section: every visible leaf of the functionality settings.
import { getPath, variantPattern } from "../../document";
import { appSchema, type Descriptor, type SchemaNode } from "../../settings/schema";
import { shortcutLabel } from "../../commands/shortcuts.svelte";
import { say } from "../../words";
import type { ParamRow } from "./controls/param";
import { settingRow, type RowContext } from "./rows";

/// The groups in order with their icons.
export const functionalityIcons: Record<string, string> = {
  files: "file-new",
  formats: "file-export",
  views: "view-page",
  editor: "document",
  content: "image",
  centeredLayout: "layout-centered",
  sidebars: "outline",
  window: "mode-note",
};

// Rows shown only while one of their conditions is on (and visible).
const conditions: Record<string, string[]> = {
  "files.copy.format": ["files.copy.date", "files.copies"],
  "files.copies": ["files.autosave"],
  "files.interval": ["files.copies"],
  "content.images.light": ["content.images.separate"],
  "content.images.dark": ["content.images.separate"],
};

// The action whose shortcut a row's tooltip names.
const actions: Record<string, string> = {
  "files.autosave": "save",
  "editor.underline": "underline",
  "editor.code": "code",
  "views.markdown": "markdown",
  "views.page": "page",
  "window.note": "note",
  "window.noteToolbar": "note",
};

const leaves = (node: SchemaNode, prefix = ""): [string, Descriptor][] =>
  Object.entries(node).flatMap(([key, child]) =>
    key === "_" ? [[prefix, child as Descriptor] as [string, Descriptor]] : leaves(child as SchemaNode, prefix ? `${prefix}.${key}` : key),
  );

/// Whether a row shows: never the macOS ones, the experimental ones only while switched on, and
/// conditional ones while a condition holds.
export function isVisible(path: string, app: unknown, isExperimental: boolean): boolean {
  const descriptor = getPath(appSchema, `functionality.${path}._`) as Descriptor | undefined;
  if (!descriptor || descriptor.mac || (descriptor.experimental && !isExperimental)) return false;
  const needs = conditions[path];
  return !needs || needs.some((need) => getPath(app, `functionality.${need}`) === true && isVisible(need, app, isExperimental));
}

// The text stored for a typed text setting; null (the default) when empty or refused.
function cleaned(path: string, text: string): string | null {
  if (path.startsWith("content.images.")) return variantPattern(text);
  const clean = text.replace(/[/\\:?"<>|]/g, "").trim();
  return clean === "" ? null : clean;
}

/// The groups of the section with their visible rows; groups without rows are left out.
export function functionalityGroups(context: RowContext, isCentered: boolean): { name: string; rows: ParamRow[] }[] {
  const { settings } = context;
  const schema = getPath(appSchema, "functionality") as Record<string, SchemaNode>;
  return Object.entries(schema)
    .map(([name, node]) => {
      const rows = leaves(node, name)
        .filter(([path]) => isVisible(path, settings.app, settings.isExperimental))
        .map(([path, descriptor]) => rowOf(context, path, descriptor, isCentered));
      return { name, rows };
    })
    .filter((group) => group.rows.length > 0);
}

function rowOf(context: RowContext, path: string, descriptor: Descriptor, isCentered: boolean): ParamRow {
  const key = `app.functionality.${path}`;
  const action = actions[path];
  const keys = (action && shortcutLabel(action)) || say("settings.shortcuts.none");
  if (descriptor.kind === "text") {
    const row = settingRow(context, "entry", key, { props: { isFullWidth: true, isLive: true } });
    return { ...row, on: { set: (text: never) => context.settings.setSetting(key, cleaned(path, text), context.theme()) } };
  }
  if (descriptor.unit) return settingRow(context, "number", key);
  const words = descriptor.words ?? [];
  if (words.length > 2) return settingRow(context, "list", key, { titleValues: { keys } });
  const options: { title?: string; titleValues: Record<string, string> } =
    path === "centeredLayout.follow" && !isCentered
      ? { title: "settings.centered", titleValues: { title: say(`settings.${key.slice(4)}`, { keys }) } }
      : { titleValues: { keys } };
  if (words.length === 2) {
    const value = context.settings.settingValue(key, context.theme());
    const row = settingRow(context, "check", key, { ...options, props: { isChecked: value === words[0] } });
    return { ...row, on: { toggle: () => context.settings.setSetting(key, value === words[0] ? words[1] : words[0], context.theme()) } };
  }
  const row = settingRow(context, "check", key, options);
  return path.startsWith("formats.") ? { ...row, name: say(`formats.${path.slice(8)}`) } : row;
}
