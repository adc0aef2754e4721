import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import { namedColors } from "../document";
import { colorPair } from "./presets";

const sheet = readFileSync(new URL("./tokens.css", import.meta.url), "utf8");

// A token's light and dark values as the sheet writes them.
function values(name: string): [string, string] | null {
  const match = new RegExp(`^\\s*${name}: (.+);$`, "m").exec(sheet);
  if (!match) return null;
  const pair = /^light-dark\((.+), ([^,]+)\)$/.exec(match[1]);
  return pair ? [pair[1], pair[2]] : [match[1], match[1]];
}

describe("the token sheet's named colours", () => {
  it("are the named colours' text, highlight and interface shades in both themes", () => {
    for (const colour of namedColors) {
      const k = colour.name;
      expect(values(`--ink--${k}`), k).toEqual([colour.light, colour.dark]);
      expect(values(`--highlight--${k}`), k).toEqual([colour.highlight.light, colour.highlight.dark]);
      const text = colour.highlight.text;
      expect(values(`--highlight--${k}--text`), k).toEqual(
        text === null ? null : typeof text === "string" ? [text, text] : [text.light, text.dark],
      );
      expect(values(`--ui--${k}`), k).toEqual(colorPair(k, ""));
    }
  });
});
