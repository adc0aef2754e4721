import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { regionCovers, regionOf, regionOrder, regionPreference } from "./regions";

describe("region order of a text", () => {
  it.each([
    ["kana", "ひらがな漢字", "ko", ["JP", "SC", "TC", "KR"]],
    ["Hangul", "한국어 漢字", "ja", ["KR", "SC", "TC", "JP"]],
    ["kana after Hangul", "한국어 ひらがな", "ko", ["JP", "SC", "TC", "KR"]],
    ["Hangul after a letter beyond the basic plane", "𠀋 한국어", "en", ["KR", "SC", "TC", "JP"]],
    ["shared Han in a Japanese view", "中日", "ja-JP", ["JP", "SC", "TC", "KR"]],
    ["shared Han in a Korean view", "中日", "ko", ["KR", "SC", "TC", "JP"]],
    ["shared Han in a Taiwanese view", "中日", "zh-TW", ["TC", "SC", "JP", "KR"]],
    ["shared Han in an English view", "中日", "en-US", ["SC", "TC", "JP", "KR"]],
    // The Noto faces are pan-CJK: every region maps the simplified and the traditional letter alike.
    ["a simplified letter in a Hong Kong view", "们", "zh-HK", ["TC", "SC", "JP", "KR"]],
    ["a traditional letter in a simplified view", "們", "zh-CN", ["SC", "TC", "JP", "KR"]],
  ])("orders %s", (_, text, language, order) => {
    expect(regionOrder(text, language)).toEqual(order);
  });

  it("prefers by script and moves JP and KR back for Chinese-only letters", () => {
    const order = ["SC", "TC", "JP", "KR"] as const;
    expect(regionPreference("カナ", order)).toEqual(["JP", "SC", "TC", "KR"]);
    expect(regionPreference("한", ["JP", "SC", "TC", "KR"])).toEqual(["KR", "JP", "SC", "TC"]);
    expect(regionPreference("中", ["JP", "KR", "TC", "SC"])).toEqual(["JP", "KR", "TC", "SC"]);
    expect(regionOf(0x4eec, ["JP", "SC"])).toBe("JP");
    expect(regionOf(0xac00, ["KR", "JP"])).toBe("KR");
    expect(regionOf(0x41, ["JP", "SC"])).toBeNull();
  });
});

const collection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

describe.skipIf(!existsSync(collection))("region tables", () => {
  it("agree with fontconfig's reading of the KR face", () => {
    const charset = execFileSync("fc-query", ["-i", "1", "-f", "%{charset}", collection], { encoding: "utf8" });
    const covered = new Set<number>();
    for (const part of charset.trim().split(/\s+/)) {
      const [start, end = start] = part.split("-").map((hex) => parseInt(hex, 16));
      for (let code = start; code <= end; code++) covered.add(code);
    }
    const differing: string[] = [];
    for (let code = 0x1100; code <= 0xffef && differing.length < 10; code++) {
      if (regionCovers("KR", code) !== covered.has(code)) differing.push(code.toString(16));
    }
    expect(differing).toEqual([]);
  });
});
