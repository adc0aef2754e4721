import { namedColors } from "./data";
import type { NamedColor } from "./types";

export type { NamedColor } from "./types";
export { defaultTones, namedColors, tonePalettes } from "./data";

/// A colour offered in a menu: its key (null for "none") and its label.
export interface ColorItem {
  key: string | null;
  label: string;
}

/// The light colours of a document's two tones (null when unset).
export interface Tones {
  primary?: string | null;
  secondary?: string | null;
}

type Say = (key: string) => string;

const byName = new Map<string, NamedColor>(namedColors.map((color) => [color.name, color]));
const hex = /^#[0-9a-f]{6}$/i;
const tokenName = /^[a-z0-9-]+$/;

/// The named colour record of a name, or undefined.
export function namedColor(name: unknown): NamedColor | undefined {
  return typeof name === "string" ? byName.get(name) : undefined;
}

/// The ten named colours with their labels.
export function colorItems(say: Say = (key) => key): ColorItem[] {
  return namedColors.map((color) => ({ key: color.name, label: say(`colors.${color.name}`) }));
}

/// The eight colour choices (the named colours without the two tones).
export function colorChoices(say: Say = (key) => key): ColorItem[] {
  return colorItems(say).filter((item) => item.key !== "primary" && item.key !== "secondary");
}

/// The list with a first entry that stands for no colour.
export function withNone(items: readonly ColorItem[], say: Say = (key) => key): ColorItem[] {
  return [{ key: null, label: say("toolbar.colors.none") }, ...items];
}

/// The light shade of a named colour; any other value unchanged.
export function lightOf(value: string): string {
  return byName.get(value)?.light ?? value;
}

/// The light highlight shade of a named colour; any other value unchanged.
export function highlightOf(value: string): string {
  return byName.get(value)?.highlight.light ?? value;
}

/// The text colour on a named highlight (for a theme), or null.
export function highlightTextOf(value: string, theme: "light" | "dark" = "light"): string | null {
  const text = byName.get(value)?.highlight.text ?? null;
  return text === null || typeof text === "string" ? text : text[theme];
}

// Only names and "#" colours reach CSS; anything else becomes a harmless keyword. A name's
// property falls back to its light shade where no theme sets it.
function cssColor(value: string, prefix: string, fallback: string): string {
  const named = byName.get(value);
  if (named) return `var(--${prefix}--${value}, ${prefix === "ink" ? named.light : named.highlight.light})`;
  return hex.test(value) ? value.toLowerCase() : fallback;
}

/// The CSS text colour of a colour value.
export function inkVar(value: string): string {
  return cssColor(value, "ink", "currentcolor");
}

/// The CSS highlight colour of a colour value.
export function highlightVar(value: string): string {
  return cssColor(value, "highlight", "transparent");
}

/// The CSS variable of an interface colour token.
export function uiVar(name: string): string {
  return tokenName.test(name) ? `var(--ui--${name})` : "currentcolor";
}

/// The highlight colour at 35 % over transparent, as a CSS colour mix.
export function highlightMix(value: string): string {
  return `color-mix(in srgb, ${highlightVar(value)} 35%, transparent)`;
}

/// The light highlight shade of a named colour blended at 35 % over white; other values unchanged.
export function highlightTint(value: string): string {
  const color = byName.get(value);
  if (!color) return value;
  const shade = color.highlight.light;
  let out = "#";
  for (let i = 1; i < 7; i += 2) {
    const channel = parseInt(shade.slice(i, i + 2), 16);
    out += Math.round(255 - (255 - channel) * 0.35)
      .toString(16)
      .padStart(2, "0");
  }
  return out;
}

/// A tone value of the document's own, or null when it is empty or names a tone.
export function ownTone(value: string | null | undefined): string | null {
  return !value || value === "primary" || value === "secondary" ? null : value;
}

/// Replaces, at any depth, colours naming a tone (and a background "primary") by the tone's colour.
export function resolveTones<T>(target: T, tones: Tones): T {
  if (Array.isArray(target)) return target.map((item) => resolveTones(item, tones)) as T;
  if (typeof target !== "object" || target === null) return target;
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(target)) {
    const tone = (name: unknown) => (name === "primary" || name === "secondary" ? tones[name] : null);
    if (key === "color" && tone(value)) out[key] = tone(value);
    else if (key === "background" && value === "primary" && tones.primary) out[key] = tones.primary;
    else out[key] = resolveTones(value, tones);
  }
  return out as T;
}
