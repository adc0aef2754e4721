import { describe, expect, it } from "vitest";
import { platformClass, platformOf } from "./system";

describe("platformOf", () => {
  it.each([
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15", "macos"],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36", "windows"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)", "linux"],
    ["", "linux"],
  ])("reads %j as %s", (agent, expected) => {
    expect(platformOf(agent)).toBe(expected);
  });

  it("gives the root classes of each platform", () => {
    expect([platformClass("linux"), platformClass("macos"), platformClass("windows")]).toEqual(["linux", "mac", "windows"]);
  });
});
