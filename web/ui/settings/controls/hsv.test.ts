import { describe, expect, it } from "vitest";
import { hexOf, hsvOf, typedHex } from "./hsv";

describe("colour picker conversions", () => {
  it.each([
    ["ABC", "#aabbcc"],
    [" #2F7bff ", "#2f7bff"],
    ["#abcd", null],
    ["12345g", null],
    ["", null],
  ])("reads the typed %j as %j", (text, expected) => {
    expect(typedHex(text)).toBe(expected);
  });

  it.each(["#2f7bff", "#000000", "#ffffff", "#ff0000", "#00ff80", "#808080"])("turns %s into its hsv and back", (hex) => {
    expect(hexOf(hsvOf(hex))).toBe(hex);
  });
});
