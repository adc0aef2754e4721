import { expect, test, vi } from "vitest";

const fontWeights = vi.fn(async () => [300, 500]);
vi.mock("../platform", () => ({ default: { fontWeights, isApp: false } }));

test("the editor, the exports and the format sidebar ask the platform once for a family's weights", async () => {
  const { pageFonts } = await import("./shared");
  const [first, second] = await Promise.all([pageFonts().weights("Garamond"), pageFonts().weights("Garamond")]);
  expect([first, second]).toEqual([
    [300, 500],
    [300, 500],
  ]);
  expect(fontWeights).toHaveBeenCalledTimes(1);
});
