import { describe, expect, it } from "vitest";
import { buildDate, progressWords, updateButtonOf } from "./words";

describe("the update words", () => {
  it.each([
    [{ state: "downloading", version: "1", received: 1500000, total: 2000000 }, "Downloading… 75 %"],
    [{ state: "downloading", version: "1", received: 1999999, total: 2000000 }, "Downloading… 99 %"],
    [{ state: "downloading", version: "1", received: 3000000, total: 2000000 }, "Downloading… 100 %"],
    [{ state: "downloading", version: "1", received: 5, total: null }, "Downloading…"],
    [{ state: "downloading", version: "1", received: 5, total: 0 }, "Downloading…"],
    [{ state: "installing", version: "1" }, "Installing…"],
    [{ state: "ready", version: "1" }, null],
    [null, null],
  ] as const)("words %j as %j", (progress, words) => {
    expect(progressWords(progress)).toBe(words);
  });

  it("offers no button while running, Relaunch when ready and Update otherwise", () => {
    expect(updateButtonOf("running")).toBeNull();
    expect(updateButtonOf("ready", { isPrimary: true })).toEqual({ key: "relaunch", label: "Relaunch", isPrimary: true });
    expect(updateButtonOf("update", { version: "1.0.1" })?.label).toBe("Update to 1.0.1");
    expect(updateButtonOf("update")?.label).toBe("Update");
  });

  it("reads the build date only from six digits, a dash and six digits", () => {
    expect(buildDate("261227-113005")?.toISOString()).toBe("2026-12-27T11:30:05.000Z");
    for (const made of ["", "26122-113005", "261227113005", "261227-11300a", "dev"]) expect(buildDate(made)).toBeNull();
  });
});
