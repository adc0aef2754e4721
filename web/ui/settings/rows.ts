// The settings sidebar's rows: each edits one app settings key of the shown theme.
import { colorNames, getPath } from "../../document";
import { appSchema, type Descriptor } from "../../settings/schema";
import { presetFamilies, presetKinds, type Theme } from "../../settings/presets";
import type { SettingsStore } from "../../settings/settings.svelte";
import { lookupWord, say } from "../../words";
import { textOf } from "../../words/lookup";
import type { ParamRow } from "./controls/param";

/// What the rows read and change: the store and the theme on screen.
export interface RowContext {
  settings: SettingsStore;
  theme(): Theme;
}

/// The catalogue name of a key (its own text, or the "" member of its node).
export const nameOf = (key: string): string => textOf(lookupWord(key)) ?? key.split(".").at(-1)!;

const path = (key: string) => key.replace(/^app\./, "");

/// The schema path of a key: an appearance override key stands for its shown-theme path.
function schemaPath(key: string): string {
  const match = /^appearance\.(\w+)\.(\w+)$/.exec(path(key));
  if (match && presetKinds.some((kind) => presetFamilies[kind].own === match[1])) return `appearance.${match[1]}.light.${match[2]}`;
  return path(key);
}

/// The descriptor of a key's row.
export const descriptorOf = (key: string): Descriptor => (getPath(appSchema, `${schemaPath(key)}._`) ?? {}) as Descriptor;

/// The named colours a colour row offers (without primary and secondary).
export const namedColors = (): { key: string; name: string }[] =>
  colorNames
    .filter((name) => name !== "primary" && name !== "secondary")
    .map((key) => ({ key, name: textOf(lookupWord(`colors.${key}`)) ?? key }));

/// A row description for a key, with its value, its texts and its handlers.
export function settingRow(
  context: RowContext,
  type: ParamRow["type"],
  key: string,
  options: {
    title?: string;
    titleValues?: Record<string, string>;
    props?: Record<string, unknown>;
    stepsName?: string;
    icon?: string;
  } = {},
): ParamRow {
  const { settings } = context;
  const value = settings.settingValue(key, context.theme());
  const set = (next: unknown) => settings.setSetting(key, next, context.theme());
  const descriptor = descriptorOf(key);
  const base: Record<string, unknown> =
    type === "check"
      ? { isChecked: value === true }
      : type === "number"
        ? { description: descriptor, value }
        : type === "list"
          ? {
              value,
              choices: (descriptor.words ?? []).map((word) => ({ value: word, name: nameOf(`${key}.${word}`) })),
              stepTitles: [
                say(`settings.steps.${options.stepsName ?? "choice"}.previous`),
                say(`settings.steps.${options.stepsName ?? "choice"}.next`),
              ],
            }
          : { value };
  return {
    type,
    key,
    setting: key,
    ...(options.icon ? { icon: options.icon } : { name: nameOf(key) }),
    title: say(options.title ?? `settings.${path(key)}`, options.titleValues ?? {}),
    props: { ...base, ...options.props },
    on:
      type === "check"
        ? { toggle: () => set(value !== true) }
        : type === "color"
          ? { preview: (_key: never, hex: never) => set(hex), set: (chosen: never) => set(chosen) }
          : { set: (next: never) => set(next) },
  };
}

/// The text a row's default is shown as in its revert tooltip.
export function defaultText(context: RowContext, row: ParamRow): string {
  const key = row.setting!;
  const value = context.settings.defaultSettingValue(key, context.theme());
  if (row.type === "check") return say(row.props?.isChecked ? "format.off" : "format.on");
  if (row.type === "number") {
    const unit = descriptorOf(key).unit;
    return unit ? `${value} ${unit}` : String(value);
  }
  if (row.type === "list" || row.type === "align") return textOf(lookupWord(`${key}.${value}`)) ?? String(value);
  if (row.type === "color") return value === null ? say("toolbar.colors.none") : (textOf(lookupWord(`colors.${value}`)) ?? String(value));
  return String(value ?? "");
}
