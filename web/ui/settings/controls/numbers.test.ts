import { describe, expect, it } from "vitest";
import { fieldWidth, numberText, steppedNumber, typedNumber } from "./numbers";

const contrast = { min: 0, max: 100, step: 5, typedStep: 1, shiftStep: 10, decimals: 0, unit: "%" };
const interval = { min: 0.01, max: 240, step: 1, typedStep: 0.01, shiftStep: 5, decimals: 2, unit: "m" };

describe("number field", () => {
  it.each([
    [23, 1, false, 28],
    [23, 1, true, 30],
    [30, -1, true, 20],
    [30, 1, true, 40],
    [98, 1, false, 100],
    [2, -1, false, 0],
    [null, 1, false, 5],
  ] as const)("steps %s by %s (shift %s) to %s", (value, direction, isShift, expected) => {
    expect(steppedNumber(contrast, value, direction, isShift)).toBe(expected);
  });

  it("reads typed texts with the typed step and shows the plain number where one is given", () => {
    expect(typedNumber(contrast, "7,4")).toBe(7);
    expect(typedNumber(contrast, "abc")).toBeNull();
    expect(typedNumber(interval, "0.005")).toBe(0.01);
    expect(numberText(interval, 5)).toBe("5");
    expect(numberText({ ...interval, typedStep: undefined }, 5)).toBe("5.00");
    expect([fieldWidth(contrast), fieldWidth(interval)]).toEqual([3, 5.5]);
  });
});
