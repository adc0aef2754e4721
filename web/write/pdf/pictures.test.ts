// The shadow bitmap under an opaque picture: a box blurred by the preset, at its light opacity.
import { execFileSync } from "node:child_process";
import { describe, expect, test } from "vitest";
import { shadowPresets, shadowRoom } from "../shadows/shadows";
import { blockSize, rectangleShadow } from "./pictures";

// The alpha of each pixel of a PNG, read back by ImageMagick.
function alphaOf(png: Uint8Array): number[][] {
  const text = execFileSync("convert", ["png:-", "-alpha", "extract", "-depth", "8", "txt:-"], {
    input: png,
    encoding: "utf8",
    maxBuffer: 64 << 20,
  });
  const rows: number[][] = [];
  for (const line of text.split("\n").slice(1)) {
    const match = /^(\d+),(\d+): \((\d+)/.exec(line);
    if (!match) continue;
    const [x, y, value] = match.slice(1).map(Number);
    (rows[y] ??= [])[x] = value;
  }
  return rows;
}

describe("rectangle shadows", () => {
  test.each(Object.entries(shadowPresets))("the %s shadow is the box's blurred edge with room around it", (_name, preset) => {
    const [width, height] = [200, 160];
    const shadow = rectangleShadow(preset, width, height);
    const room = shadowRoom(preset);
    expect([shadow.width, shadow.height]).toEqual([width + 2 * room, height + 2 * room]);
    const alpha = alphaOf(shadow.bytes);
    expect(alpha.length).toBe(shadow.height);
    const middle = alpha[Math.floor(shadow.height / 2)][Math.floor(shadow.width / 2)];
    expect(middle).toBe(Math.round(255 * preset.light));
    expect(alpha[0][0]).toBe(0);
    // Half the full darkness right at the box's edge, fading outward.
    const edge = alpha[Math.floor(shadow.height / 2)][room];
    expect(edge).toBeGreaterThan(middle * 0.4);
    expect(edge).toBeLessThan(middle * 0.6);
    expect(alpha[Math.floor(shadow.height / 2)][room - Math.ceil(preset.blur / 2)]).toBeLessThan(edge);
  });
});

describe("picture sizes", () => {
  test.each([
    [{ width: 400, height: 200 }, null, 1000, { width: 300, height: 150 }],
    [{ width: 400, height: 200 }, 100, 1000, { width: 100, height: 50 }],
    [{ width: 4000, height: 1000 }, null, 467, { width: 467, height: 116.75 }],
    [{ width: 400, height: 200 }, 900, 200, { width: 200, height: 100 }],
  ])("%o with its own width %s and at most %s points is %o", (picture, own, most, size) => {
    expect(blockSize(picture, own, most)).toEqual(size);
  });
});
