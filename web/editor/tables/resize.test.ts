import { describe, expect, it } from "vitest";
import { apportion, innerBorderUnits, outerBorderUnits, startingUnits } from "./resize";

describe("column resizing", () => {
  it.each<[string, number, number[], number[]]>([
    ["in proportion, remainders to the largest fractions", 13, [1, 1, 1], [5, 4, 4]],
    ["floors of 4 that would pass the total take units back", 10, [1, 1, 100], [3, 3, 4]],
    ["zero weights get nothing and the loop ends", 12, [0, 0], [0, 0]],
    ["nothing to share", 0, [3, 3], [0, 0]],
    ["zero weights among others", 40, [20, 0, 20], [20, 0, 20]],
  ])("apportions: %s", (_, total, weights, expected) => {
    const shares = apportion(total, weights);
    expect(shares).toEqual(expected);
  });

  it("never passes the total and always ends, over many random cases", () => {
    let seed = 7;
    const next = () => ((seed = (seed * 1103515245 + 12345) % 2147483648), seed / 2147483648);
    for (let k = 0; k < 500; k++) {
      const weights = Array.from({ length: 1 + Math.floor(next() * 6) }, () => Math.floor(next() * 30));
      const total = Math.floor(next() * 70);
      const shares = apportion(total, weights);
      const sum = shares.reduce((s, x) => s + x, 0);
      expect(sum).toBeLessThanOrEqual(total);
      if (weights.some((w) => w > 0) && weights.filter((w) => w > 0).length * 4 <= total) expect(sum).toBe(total);
    }
  });

  it("keeps the pair's total when an inner border of 20, 20, 20 moves", () => {
    const units = startingUnits({ widths: [200, 200, 200], codes: [20, 20, 20], unit: 10 }, [true, true, false]);
    expect(units).toEqual([20, 20, 20]);
    for (const distance of [0, 75, 260, 1000]) {
      const after = innerBorderUnits(units, 0, distance, 10);
      expect(after[0] + after[1]).toBe(40);
      expect(Math.min(after[0], after[1])).toBeGreaterThanOrEqual(4);
      expect(after[2]).toBe(20);
    }
  });

  it("moves an outer border within 4 per column and what is left of 60", () => {
    const units = [20, 20];
    expect(outerBorderUnits(units, [true, true], 300, 10)).toEqual([15, 15]);
    const wide = outerBorderUnits(units, [true, true], 5000, 10);
    expect(wide[0] + wide[1]).toBe(60);
    const narrow = outerBorderUnits(units, [true, true], 10, 10);
    expect(narrow).toEqual([4, 4]);
    // A fit column stays fit and leaves the room to the others.
    expect(outerBorderUnits([1, 30], [false, true], 5000, 10)).toEqual([1, 60]);
  });
});
