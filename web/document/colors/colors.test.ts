import { describe, expect, it } from "vitest";
import tables from "../style/fixtures/tables.json";
import {
  colorChoices,
  colorItems,
  defaultTones,
  highlightMix,
  highlightOf,
  highlightTextOf,
  highlightTint,
  highlightVar,
  inkVar,
  lightOf,
  namedColors,
  ownTone,
  resolveTones,
  tonePalettes,
  uiVar,
  withNone,
} from "./colors";
import { colorNames } from "../style/model";

describe("named colours", () => {
  it("match the separately read shades and palettes", () => {
    const flat = namedColors.map((c) => {
      const text = c.highlight.text;
      const texts = text === null ? [] : typeof text === "string" ? [text] : [text.light, text.dark];
      return [c.name, [c.light, c.dark, c.highlight.light, c.highlight.dark, ...texts]];
    });
    expect(Object.fromEntries(flat)).toEqual(tables.colors);
    const palettes = [
      tonePalettes.light.primary,
      tonePalettes.light.secondary,
      tonePalettes.dark.primary,
      tonePalettes.dark.secondary,
    ].flat();
    expect(palettes).toEqual(tables.palette);
    expect(namedColors.map((c) => c.name)).toEqual(colorNames);
    expect(defaultTones.dark.secondary).toBe("#777777");
  });

  it("lists menu items", () => {
    expect(colorItems().map((i) => i.label)[2]).toBe("colors.blue");
    expect(colorChoices()).toHaveLength(8);
    expect(withNone(colorChoices(), (k) => k.toUpperCase())[0]).toEqual({ key: null, label: "TOOLBAR.COLORS.NONE" });
  });

  it.each([
    ["yellow", "#b25000", "#ffd60a", "#1d1d1f", "#fff1a9"],
    ["primary", "#1d1d1f", "#1d1d1f", "#ffffff", "#b0b0b1"],
    ["secondary", "#86868b", "#e1e1e2", null, "#f5f5f5"],
    ["#123456", "#123456", "#123456", null, "#123456"],
  ])("shades of %s", (value, light, highlight, text, tint) => {
    expect(lightOf(value)).toBe(light);
    expect(highlightOf(value)).toBe(highlight);
    expect(highlightTextOf(value)).toBe(text);
    expect(highlightTint(value)).toBe(tint);
  });

  it("builds CSS colours from valid values only", () => {
    expect(inkVar("red")).toBe("var(--ink--red, #d70015)");
    expect(highlightVar("yellow")).toBe("var(--highlight--yellow, #ffd60a)");
    expect(inkVar("#ABCDEF")).toBe("#abcdef");
    expect(inkVar("red;} body{")).toBe("currentcolor");
    expect(highlightVar("url(x)")).toBe("transparent");
    expect(highlightMix("green")).toBe("color-mix(in srgb, var(--highlight--green, #28a745) 35%, transparent)");
    expect(uiVar("text-link")).toBe("var(--ui--text-link)");
    expect(highlightTextOf("primary", "dark")).toBe("#1d1d1f");
  });

  it("resolves tones at any depth", () => {
    expect(ownTone("primary")).toBeNull();
    expect(ownTone("#101010")).toBe("#101010");
    const out = resolveTones(
      { a: { color: "primary", background: "primary" }, b: [{ color: "secondary" }], c: { color: "red" } },
      { primary: "#111111", secondary: null },
    );
    expect(out).toEqual({ a: { color: "#111111", background: "#111111" }, b: [{ color: "secondary" }], c: { color: "red" } });
  });
});
