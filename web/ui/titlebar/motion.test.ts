import { describe, expect, it } from "vitest";
import { curveOf, durationOf, fadeBy, foldKeyframes } from "./motion";

describe("motion", () => {
  it.each([
    ["0.2s", 200],
    ["150ms", 150],
    ["1", 1000],
  ])("reads the duration %s as %i ms", (text, ms) => {
    expect(durationOf(text)).toBe(ms);
  });

  it("solves eased curves", () => {
    const ease = curveOf("ease");
    expect(ease(0)).toBeCloseTo(0, 6);
    expect(ease(1)).toBeCloseTo(1, 6);
    expect(ease(0.5)).toBeCloseTo(0.8024, 3);
    expect(curveOf("cubic-bezier(0, 0, 1, 1)")(0.3)).toBeCloseTo(0.3, 5);
  });

  it("folds in 25 keyframes over 0.2 s, each height a multiple of half a pixel from the end at 2×", () => {
    const frames = foldKeyframes(
      { height: 0, marginTop: -8, marginBottom: 0 },
      { height: 37.3, marginTop: 0, marginBottom: 0 },
      200,
      "cubic-bezier(0.2, 0, 0, 1)",
      2,
    );
    expect(frames).toHaveLength(25);
    expect(frames[24].offset).toBe(1);
    for (const frame of frames.slice(1)) {
      const away = (37.3 - parseFloat(String(frame.height))) * 2;
      expect(Math.abs(away - Math.round(away))).toBeLessThan(1e-9);
      expect(frame.easing).toBe("step-end");
    }
    expect(frames[24].height).toBe("37.3px");
  });

  it("gives an element its own opacity back only when the second of two fades ends", () => {
    const listeners: Record<string, (() => void)[]>[] = [];
    const element = {
      style: { opacity: "0.5" },
      animate: () => {
        const own: Record<string, (() => void)[]> = {};
        listeners.push(own);
        return { addEventListener: (type: string, listener: () => void) => (own[type] ??= []).push(listener) } as unknown as Animation;
      },
    } as unknown as HTMLElement;
    fadeBy(
      element,
      [
        [0, 1],
        [1, 0],
      ],
      { duration: 100 },
    );
    fadeBy(
      element,
      [
        [0, 0],
        [1, 1],
      ],
      { duration: 100, fill: "forwards" },
    );
    expect(element.style.opacity).toBe("var(--animate--fade)");
    listeners[0].finish.forEach((f) => f());
    expect(element.style.opacity).toBe("var(--animate--fade)");
    // A fade kept forwards ends when it is cancelled, not when it finishes.
    expect(listeners[1].finish).toBeUndefined();
    listeners[1].cancel.forEach((f) => f());
    expect(element.style.opacity).toBe("0.5");
  });
});
