import { describe, expect, it } from "vitest";
import { crossedLayout, draggedWidth, releasedWidth } from "./widths";

describe("the guideline drag", () => {
  it.each([
    ["15 px outward widens by 30", 800, 15, 2000, 830],
    ["a move in 10 px steps", 800, 7, 2000, 810],
    ["inward narrows", 800, -40, 2000, 720],
    ["never below 400", 500, -200, 2000, 400],
    ["never wider than the room", 800, 400, 1234, 1234],
  ])("%s", (_case, start, moved, largest, expected) => {
    expect(draggedWidth(start, moved, largest)).toBe(expected);
  });

  it("leaves the centred layout only when dragged to the whole room", () => {
    expect(releasedWidth(1234, 800, 1234)).toBe(1210);
    expect(releasedWidth(1225, 800, 1234)).toBe(1210);
    expect(releasedWidth(1200, 800, 1234)).toBeNull();
    // A press without a change keeps the layout, even at the whole room.
    expect(releasedWidth(1234, 1234, 1234)).toBeNull();
  });
});

describe("the automatic layout switch", () => {
  it("switches only when the room crosses the needed width", () => {
    expect(crossedLayout(800, 900, 880, "flush")).toBe("centered");
    expect(crossedLayout(900, 800, 880, "centered")).toBe("flush");
    // Staying on one side keeps a layout chosen by hand.
    expect(crossedLayout(900, 1000, 880, "flush")).toBeNull();
    expect(crossedLayout(700, 800, 880, "centered")).toBeNull();
    // A crossing toward the layout already shown changes nothing.
    expect(crossedLayout(800, 900, 880, "centered")).toBeNull();
  });
});
