import { describe, expect, it } from "vitest";
import { matchesQuery } from "./folds";

describe("matchesQuery", () => {
  it.each([
    ["Übersicht", "Ubersicht", true],
    ["Ubersicht", "über", true],
    ["Font Size", "font size", true],
    ["Size", "font size", false],
    ["Font Size", "  size  ", true],
    ["", "a", false],
    ["Café Noir", "cafe  NOIR", true],
  ])("%j against %j gives %s", (title, query, expected) => {
    expect(matchesQuery(title, query)).toBe(expected);
  });
});
