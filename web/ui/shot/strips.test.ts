import { describe, expect, it } from "vitest";
import { stackOf, stripArea, stripsOf } from "./strips";

describe("toolbar strips", () => {
  it("reads each entry's presets as the scene's appearance sets them, and only its boolean buttons", () => {
    const strips = stripsOf({ toolbars: [{ toolbar: "soft", tones: "warm", active: { bold: true, italic: "yes" } }, {}] });
    expect(strips).toEqual([
      {
        overrides: [
          ["appearance.topBars", { light: "soft", dark: "soft" }],
          ["appearance.topBar", {}],
          ["appearance.tones", { light: "warm", dark: "warm" }],
          ["appearance.tone", {}],
        ],
        active: { bold: true },
      },
      { overrides: [], active: null },
    ]);
  });

  it("takes the room between the shown sidebars", () => {
    const sidebars = [
      { side: "left" as const, left: 0, right: 240 },
      { side: "right" as const, left: 1100, right: 1440 },
    ];
    expect(stripArea({ left: 0, right: 1440 }, sidebars)).toEqual({ left: 240, width: 860 });
    expect(stripArea({ left: 0, right: 900 }, [])).toEqual({ left: 0, width: 900 });
  });

  it("stacks the strips with the gap between them", () => {
    expect(stackOf([48, 48, 49], 10, { body: 400, width: 900, height: 600 })).toEqual([0, 58, 116]);
    // Exactly filling the body, and less than a pixel over, still fit.
    expect(stackOf([200, 200], 0, { body: 400, width: 900, height: 600 })).toEqual([0, 200]);
    expect(stackOf([200, 200.5], 0, { body: 400, width: 900, height: 600 })).toEqual([0, 200]);
  });

  it("fails with the excess rounded up and the window size that would hold the strips", () => {
    expect(() => stackOf([48, 48, 48], 12.7, { body: 160, width: 900, height: 600 })).toThrow(
      "The toolbars are cut off at the bottom by 10 pt (windowSize: at least 900 × 610)",
    );
  });
});
