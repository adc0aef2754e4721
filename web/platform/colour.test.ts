import { describe, expect, it } from "vitest";
import { channelsOf } from "./colour";

describe("channelsOf", () => {
  it.each([
    ["rgb(12, 34, 56)", [12, 34, 56]],
    ["rgba(1, 2, 3, 0.5)", [1, 2, 3]],
    ["rgb(12.6, 34.4, .5)", [13, 34, 1]],
    ["rgb(300, 256, 255)", [255, 255, 255]],
    ["#0A141E", [10, 20, 30]],
    // Other forms need the page's canvas (proven in the browser); here they are no colour.
    ["color(srgb 0.5 0.25 1)", [255, 255, 255]],
    ["transparent", [255, 255, 255]],
    ["", [255, 255, 255]],
    ["rgb(10, 20)", [255, 255, 255]],
  ])("reads %j as %j", (text, [red, green, blue]) => {
    expect(channelsOf(text)).toEqual({ red, green, blue });
  });
});
