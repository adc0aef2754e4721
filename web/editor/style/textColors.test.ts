import { describe, expect, it } from "vitest";
import { textColors } from "./textColors";

describe("the document's text tones", () => {
  it.each([
    ["no tones", undefined, "light", ""],
    [
      "a named primary tone",
      { primary: { dark: "red" } },
      "dark",
      "color: var(--color--text--primary); --color--text--primary: var(--ink--red, #d70015); --ink--primary: var(--ink--red, #d70015); --highlight--primary: var(--ink--red, #d70015)",
    ],
    [
      "only the drawn theme's tone",
      { primary: { dark: "red" }, secondary: { light: "#445566" } },
      "light",
      "--color--text--secondary: #445566; --ink--secondary: #445566",
    ],
    ["no text that is not a colour", { primary: { light: "red; color: blue" } }, "light", ""],
  ] as const)("%s", (_, colors, theme, style) => {
    expect(textColors(colors, theme)).toBe(style);
  });
});
