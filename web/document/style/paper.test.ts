import { describe, expect, it } from "vitest";
import tables from "./fixtures/tables.json";
import { paperRows } from "./modelData";
import {
  changeFormat,
  defaultPaper,
  leavesTextWidth,
  matchPaper,
  paperKey,
  paperLabel,
  paperOf,
  paperOrientation,
  settingsOfPaper,
  swapPaper,
  textWidth,
} from "./paper";

describe("papers", () => {
  it("match the separately read paper table", () => {
    expect(paperRows.map((p) => [p.key, p.width, p.height])).toEqual(tables.papers);
  });

  it.each([
    [{ size: "595x842" }, { format: "a4", width: 595, height: 842 }],
    [{ size: "842x595" }, { format: "a4", width: 842, height: 595 }],
    [{ size: "600x800" }, { format: "custom", width: 600, height: 800 }],
    [
      { size: "600x800", orientation: "landscape" },
      { format: "custom", width: 800, height: 600 },
    ],
    [{ size: "595.5x842" }, { format: "custom", width: 595.5, height: 842 }],
    [
      { size: "letter", orientation: "landscape" },
      { format: "letter", width: 792, height: 612 },
    ],
    [{ size: "nonsense" }, { format: "a4", width: 595, height: 842 }],
    [{}, { format: "a4", width: 595, height: 842 }],
    [null, { format: "a4", width: 595, height: 842 }],
  ])("paper of %j", (settings, paper) => {
    expect(paperOf(settings)).toEqual(paper);
  });

  it("matches sizes within a tolerance", () => {
    expect(matchPaper(596, 841)).toEqual({ format: "a4", width: 595, height: 842 });
    expect(matchPaper(841, 596)).toEqual({ format: "a4", width: 842, height: 595 });
    expect(matchPaper(596, 841, 0).format).toBe("custom");
    expect(matchPaper(50.4, 3000)).toEqual({ format: "custom", width: 144, height: 1440 });
  });

  it("stores papers as settings", () => {
    expect(settingsOfPaper(swapPaper(paperOf({ size: "letter" })))).toEqual({ size: "letter", orientation: "landscape" });
    expect(settingsOfPaper({ format: "custom", width: 800, height: 600 })).toEqual({ size: "800x600" });
    expect(settingsOfPaper(defaultPaper())).toEqual({ size: "a4" });
  });

  it("changes format, keys and labels", () => {
    const landscape = paperOf({ size: "a4", orientation: "landscape" });
    expect(changeFormat(landscape, "a5")).toEqual({ format: "a5", width: 595, height: 420 });
    expect(changeFormat(landscape, "custom")).toEqual({ format: "custom", width: 842, height: 595 });
    expect(paperKey({ format: "custom", width: 800, height: 600 })).toBe("600x800");
    expect(paperKey(landscape)).toBe("a4");
    expect(paperOrientation(landscape)).toBe("landscape");
    expect(paperLabel("600x800")).toBe("600 × 800 pt");
    expect(paperLabel("a4", (k) => `<${k}>`)).toBe("<size.a4>");
    expect(paperLabel("whatever")).toBe("whatever");
  });

  it("measures the text width and refuses pages without one", () => {
    expect(textWidth(defaultPaper(), { left: 64, right: 64 })).toBe(467);
    expect(textWidth(defaultPaper(), null)).toBe(467);
    expect(leavesTextWidth({ size: "144x144", margin: { left: 72, right: 72 } })).toBe(false);
    expect(leavesTextWidth({ size: "144x144", margin: { left: 72, right: 68 } })).toBe(true);
  });
});
