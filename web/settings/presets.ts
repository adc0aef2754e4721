// The appearance presets (tones, toolbar looks, palettes) and the numbers the theme engine
// derives from them; plain functions over the app settings record.
import { getPath, namedColor } from "../document";
import { asRecord, sameValue, type Plain } from "./records";

export type Theme = "light" | "dark";
export type PresetKind = "topBars" | "palette" | "tones";

/// The preset families in the order of the settings sidebar's groups.
export const presetKinds: readonly PresetKind[] = ["topBars", "palette", "tones"];

/// The settings key of each family's own overrides, and whether its presets differ per theme.
export const presetFamilies: Record<PresetKind, { own: string; isThemed: boolean }> = {
  topBars: { own: "topBar", isThemed: true },
  palette: { own: "colors", isThemed: false },
  tones: { own: "tone", isThemed: true },
};

/// The values of a tones preset for one theme.
export interface Tone {
  tint: string | null;
  primaryBrightness: number;
  secondaryBrightness: number;
  tertiaryBrightness: number;
  labelContrast: number;
  scrollbarContrast: number;
  flatInputs: boolean;
}

/// The values of a toolbar look for one theme.
export interface TopBar {
  buttons: string;
  iconsContrast: number;
  asSidebars: string;
  gradient: number;
  scrollShadows: string;
  borderContrast: number;
  sidebarTopsRound: boolean;
  handleContrast: number;
  flatHandles: boolean;
}

/// The toolbar groups that take a palette colour, in order.
export const toolbarGroups = ["sidebarsLeft", "files", "headings", "blocks", "styles", "marks", "views", "note", "sidebarsRight"] as const;
export type Palette = Record<(typeof toolbarGroups)[number], string>;

type ToneRow = [string | null, number, number, number, number, number];
const tone = ([tint, primaryBrightness, secondaryBrightness, tertiaryBrightness, labelContrast, scrollbarContrast]: ToneRow): Tone => ({
  tint,
  primaryBrightness,
  secondaryBrightness,
  tertiaryBrightness,
  labelContrast,
  scrollbarContrast,
  flatInputs: false,
});
const tones = (light: ToneRow, dark: ToneRow) => ({ light: tone(light), dark: tone(dark) });

/// The tones presets in list order.
export const tonePresets: Record<string, Record<Theme, Tone>> = {
  original: tones([null, 100, 70, 100, 25, 10], [null, 19, 26, 23, 26, 5]),
  clean: tones(["#808692", 100, 81, 100, 23, 10], [null, 47, 30, 43, 26, 5]),
  neutral: tones([null, 100, 74, 100, 23, 10], [null, 36, 52, 41, 26, 5]),
  graphite: tones([null, 100, 38, 100, 23, 10], [null, 36, 73, 66, 26, 5]),
  slate: tones(["#7c8894", 100, 84, 100, 23, 10], ["#5c88c5", 15, 30, 30, 26, 5]),
  dusk: tones(["#76889f", 84, 69, 100, 23, 10], ["#5788c8", 55, 90, 73, 26, 5]),
  warm: tones(["#87877b", 100, 83, 100, 23, 10], [null, 27, 40, 36, 26, 5]),
  paper: tones(["#d6a613", 86, 60, 92, 23, 10], ["#a2804a", 33, 46, 39, 26, 5]),
  midnight: tones(["#808697", 92, 79, 100, 23, 10], ["#7885ac", 14, 24, 23, 26, 5]),
  pure: tones([null, 100, 100, 100, 23, 10], [null, 5, 5, 4, 26, 5]),
};

type TopBarRow = [string, number, number, string, number, number, boolean, boolean];
const topBar = ([buttons, light, dark, asSidebars, gradient, borderContrast, sidebarTopsRound, flatHandles]: TopBarRow) => {
  const common = { buttons, asSidebars, gradient, scrollShadows: "insteadOfBorders", borderContrast, sidebarTopsRound, flatHandles };
  return {
    light: { ...common, iconsContrast: light, handleContrast: 20 },
    dark: { ...common, iconsContrast: dark, handleContrast: 5 },
  };
};

/// The toolbar looks in list order.
export const topBarPresets: Record<string, Record<Theme, TopBar>> = {
  original: topBar(["soft", 15, 30, "never", 0, 0, true, false]),
  smooth: topBar(["soft", 15, 30, "always", 50, 0, true, false]),
  bold: topBar(["contrast", 15, 30, "always", 30, 0, true, false]),
  lively: topBar(["colorful", 15, 30, "never", 0, 0, true, false]),
  sharp: topBar(["color", 60, 60, "always", 0, 100, false, true]),
  bright: topBar(["accentful", 15, 30, "never", 0, 0, true, false]),
  straight: topBar(["accent", 30, 40, "withSidebars", 0, 50, false, true]),
  quiet: topBar(["minimal", 15, 30, "never", 0, 0, true, false]),
};

const palette = (text: string): Palette =>
  Object.fromEntries(text.split(" ").map((colour, index) => [toolbarGroups[index], colour])) as Palette;

/// The palettes in list order; one record serves both themes.
export const palettePresets: Record<string, Palette> = {
  original: palette("grey grey blue green orange red grey grey grey"),
  vivid: palette("#e72833 #139948 #1e7ee9 #0095bb #c26300 #db2592 #994df5 #ad8604 #e72833"),
  calm: palette("#596475 #577594 #337bd0 #6769bf #ce871b #cc6349 #7e66a6 #568e76 #596475"),
  spectrum: palette("#ea2921 #d7721c #b28b06 #489b21 #12968c #1d79e4 #a338de #d72496 #ea2921"),
  duo: palette("grey grey blue blue orange orange grey grey grey"),
  candy: palette("#f63399 #2ba880 #2796e0 #9968f6 #b58a00 #ed5b21 #e930a6 #18a3a6 #f63399"),
  sunset: palette("#d8281a #d35400 #d87021 #d32365 #b8820a #d02373 #c14e19 #cb2290 #d8281a"),
  berry: palette("#cc2388 #a933d6 #d42480 #8e43ee #e5288c #be22b8 #ac35d7 #e6287a #cc2388"),
  forest: palette("#56881b #1f8d53 #229351 #7a8f20 #a3791e #a8651b #208b6c #6b8e20 #56881b"),
  earth: palette("#b5573a #8a6d2f #a0522d #6b7a3a #b07e36 #9c4a3a #7f6a4a #8a7a3a #b5573a"),
  ocean: palette("#507486 #1f82a9 #1d7dc0 #0099a6 #29a094 #19966e #3769f4 #1f82ba #507486"),
  graphite: palette("#656970 #6d7279 #5f636a #767b82 #82868e #70757c #7c8088 #898c91 #656970"),
};

const tables: Record<PresetKind, Record<string, unknown>> = { topBars: topBarPresets, palette: palettePresets, tones: tonePresets };

/// The preset names of a family in list order.
export const presetNames = (kind: PresetKind): string[] => Object.keys(tables[kind]);

/// The preset the family's setting names for the theme (the first preset for a missing or unknown
/// name); for a per-theme family its record for the theme.
export function presetOf(appearance: unknown, kind: PresetKind, theme: Theme): Plain {
  const table = tables[kind];
  const name = getPath(appearance, `${kind}.${theme}`);
  const preset = (typeof name === "string" && Object.hasOwn(table, name) ? table[name] : table[presetNames(kind)[0]]) as Plain;
  return presetFamilies[kind].isThemed ? (preset[theme] as Plain) : preset;
}

/// The preset with the theme's own overrides written over it; an override "none" is null.
export function presetValues(appearance: unknown, kind: PresetKind, theme: Theme): Plain {
  const out: Plain = { ...presetOf(appearance, kind, theme) };
  const own = asRecord(getPath(appearance, `${presetFamilies[kind].own}.${theme}`));
  for (const [field, value] of Object.entries(own)) {
    if (value !== undefined && value !== null) out[field] = value === "none" ? null : value;
  }
  return out;
}

/// The override to store for a field: "none" for no value where the preset has one, null (no
/// override) where the value is the preset's.
export function ownValueFor(appearance: unknown, kind: PresetKind, theme: Theme, field: string, value: unknown): unknown {
  const preset = presetOf(appearance, kind, theme)[field] ?? null;
  const wanted = value ?? null;
  if (sameValue(wanted, preset)) return null;
  return wanted === null ? "none" : wanted;
}

/// The lightness of a brightness percentage: 0.86 to 1 in the light theme, 0 to `darkBase` in the dark.
export function lightness(theme: Theme, percent: number, darkBase = 0.33): number {
  return theme === "light" ? 0.86 + (0.14 * percent) / 100 : darkBase * Math.cbrt(percent / 100);
}

/// A percentage share above a floor, as CSS text with one decimal.
export function contrastShare(value: number, floor: number): string {
  return `${Math.round((floor + ((100 - floor) * value) / 100) * 10) / 10}%`;
}

/// The light and dark CSS forms of a colour: a named colour's capped highlight and dark text
/// colour, any other colour itself and a relative oklch form with the adjustment.
export function colorPair(colour: string, adjustment: string): [string, string] {
  const named = namedColor(colour);
  if (named) return [`oklch(from ${named.highlight.light} min(l, 0.72) c h)`, named.dark];
  return [colour, `oklch(from ${colour} ${adjustment})`];
}
