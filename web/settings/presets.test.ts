import { describe, expect, it } from "vitest";
import { colorPair, contrastShare, lightness, ownValueFor, presetNames, presetOf, presetValues, type PresetKind } from "./presets";
import { appSchema } from "./schema";
import { getPath } from "../document";

const appearance = (record: object) => record;

describe("preset reading", () => {
  it.each<[string, object, PresetKind, "light" | "dark", string, unknown]>([
    ["the named preset for the theme", { tones: { light: "slate" } }, "tones", "light", "tint", "#7c8894"],
    ["the dark record of a per-theme preset", { tones: { light: "slate", dark: "dusk" } }, "tones", "dark", "primaryBrightness", 55],
    ["the first preset for an unknown name", { tones: { light: "sepia" } }, "tones", "light", "secondaryBrightness", 70],
    ["the first preset for a missing name", {}, "topBars", "dark", "iconsContrast", 30],
    ["one palette record for both themes", { palette: { dark: "ocean" } }, "palette", "dark", "files", "#1f82a9"],
    ["the light handles of every toolbar look", { topBars: { light: "sharp" } }, "topBars", "light", "handleContrast", 20],
    ["a name that is no own preset", { tones: { light: "constructor" } }, "tones", "light", "tint", null],
  ])("%s", (_, record, kind, theme, field, value) => {
    expect(presetOf(appearance(record), kind, theme)[field]).toEqual(value);
  });

  it("writes the theme's own overrides over the preset, reading none as no value", () => {
    const record = {
      tones: { light: "slate", dark: "slate" },
      tone: { light: { tint: "none", primaryBrightness: 90 }, dark: { labelContrast: 40 } },
    };
    expect(presetValues(record, "tones", "light")).toMatchObject({ tint: null, primaryBrightness: 90, secondaryBrightness: 84 });
    expect(presetValues(record, "tones", "dark")).toMatchObject({ tint: "#5c88c5", labelContrast: 40 });
    // The preset table itself is untouched.
    expect(presetOf(record, "tones", "light").tint).toBe("#7c8894");
  });

  it.each<[string, string, unknown, unknown]>([
    ["no tint under a tinted preset stores none", "slate", null, "none"],
    ["no tint under an untinted preset stores nothing", "original", null, null],
    ["the preset's own value stores nothing", "slate", "#7c8894", null],
    ["another value is stored", "original", "#112233", "#112233"],
  ])("%s", (_, preset, value, stored) => {
    expect(ownValueFor({ tones: { light: preset } }, "tones", "light", "tint", value)).toEqual(stored);
  });

  it("offers every preset name to the settings' word lists", () => {
    expect(getPath(appSchema, "appearance.tones.light._.words")).toEqual(presetNames("tones"));
    expect(presetNames("palette")).toHaveLength(12);
    expect(presetNames("topBars").at(-1)).toBe("quiet");
  });
});

describe("theme numbers", () => {
  it.each<["light" | "dark", number, number | undefined, number]>([
    ["light", 0, undefined, 0.86],
    ["light", 100, undefined, 1],
    ["light", 50, undefined, 0.93],
    ["dark", 100, undefined, 0.33],
    ["dark", 0, undefined, 0],
    ["dark", 100, 0.4, 0.4],
    ["dark", 19, undefined, 0.33 * Math.cbrt(0.19)],
  ])("lightness(%s, %d, %s) is %d", (theme, percent, base, value) => {
    expect(lightness(theme, percent, base)).toBeCloseTo(value, 10);
  });

  it.each([
    [25, 10, "32.5%"],
    [5, 5, "9.8%"],
    [20, 10, "28%"],
    [0, 10, "10%"],
    [100, 5, "100%"],
  ])("contrastShare(%d, %d) is %s", (value, floor, text) => {
    expect(contrastShare(value, floor)).toBe(text);
  });

  it.each([
    ["blue", "x", ["oklch(from #2f7bff min(l, 0.72) c h)", "#409cff"]],
    ["grey", "x", ["oklch(from #8e8e93 min(l, 0.72) c h)", "#aeaeb2"]],
    ["#1f82a9", "calc(l + 0.16) calc(c * 0.8) h", ["#1f82a9", "oklch(from #1f82a9 calc(l + 0.16) calc(c * 0.8) h)"]],
  ])("colorPair(%s)", (colour, adjustment, pair) => {
    expect(colorPair(colour, adjustment)).toEqual(pair);
  });
});
