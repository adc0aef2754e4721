import { describe, expect, it } from "vitest";
import { drawIcon, drawingTop, drawingHeight, iconSizes, pathBox, type IconSize } from "./iconGeometry";
import { iconNames, iconPaths } from "./icons";

// Every icon the interface names.
const named = `align-center align-justify align-left align-right angle-down angle-up angles bold braces check close
code-block code color column-left column-right computer decrease document file-export file-new file-save focus folder
font gear heading-1 heading-2 heading-3 heading-4 heading-5 heading-6 heading headings highlight image-full image-shrink
image-wrap image increase italic language layout-centered link list-bullet list-ordered lists markdown mode-note outline
page-first page-landscape page-portrait page-running page-separator paper-format paragraph pin plus preset quote reset
revert row-above row-below sliders strikethrough table-borderless table-center table-column table-fit table-full
table-header table-headless table-left table-right table-row table task theme-auto theme-dark theme-light tick top-bars
underline user view-page view wand zoom`.split(/\s+/);

const sizes = Object.keys(iconSizes) as IconSize[];

describe("the icon set", () => {
  it("holds every named icon and nothing else", () => {
    expect(named).toHaveLength(90);
    expect([...iconNames].sort()).toEqual([...named].sort());
  });

  it.each(named)("%s is drawn inside its box", (name) => {
    const paths = iconPaths(name)!;
    expect(paths.length).toBeGreaterThan(0);
    for (const { box } of paths) {
      // Centre lines stay in the drawing area; the stroke's half may reach past it.
      expect(box[0]).toBeGreaterThanOrEqual(0);
      expect(box[2]).toBeLessThanOrEqual(128);
      expect(box[1]).toBeGreaterThanOrEqual(drawingTop - 0.01);
      expect(box[3]).toBeLessThanOrEqual(drawingTop + drawingHeight + 0.01);
    }
  });

  it("draws every icon at every size with whole pixels in width at 1× and 2× and the same visual stroke", () => {
    for (const name of named) {
      for (const size of sizes) {
        const { height, stroke: strokePx } = iconSizes[size];
        const drawing = drawIcon(iconPaths(name)!, size);
        const [, , boxWidth, boxHeight] = drawing.viewBox.split(" ").map(Number);
        const pxPerUnit = drawing.height / boxHeight;
        expect(Number.isInteger(drawing.width), `${name} ${size}`).toBe(true);
        expect(Number.isInteger(drawing.width * 2)).toBe(true);
        // The view box maps to the element without distortion.
        expect(boxWidth * pxPerUnit).toBeCloseTo(drawing.width, 6);
        // The stroke comes out at the size's width in pixels.
        expect(drawing.stroke * pxPerUnit).toBeCloseTo(strokePx, 6);
        expect(drawing.height).toBeCloseTo(height, 6);
      }
    }
  });

  it("keeps the stroke's proportion across sizes and scales", () => {
    const paths = iconPaths("bold")!;
    const micro = drawIcon(paths, "micro");
    const large = drawIcon(paths, "large", 1.5, 2);
    expect(micro.stroke).toBeCloseTo((1.35 / (6 - 1.35)) * 72, 6);
    expect(large.stroke).toBeCloseTo(((1.25 * 2) / (13.8 * 1.5 - 1.25 * 2)) * 72, 6);
    // The bold letter's heavier path keeps its weight.
    expect(large.paths[0].strokeWidth / large.stroke).toBeCloseTo(11 / 8, 6);
  });

  it("adds no width at the ends of a flat line with butt caps", () => {
    const lines = iconPaths("decrease")!;
    expect(lines[0].isFlatLine).toBe(true);
    const drawing = drawIcon(lines, "large");
    const unit = (13.8 - 1.25) / 72;
    expect(drawing.width).toBe(Math.round(72 * unit));
    expect(iconPaths("close")![0].isFlatLine).toBe(false);
  });

  it("measures curves, relative commands and closed shapes", () => {
    expect(pathBox("M0 0C0 10 10 10 10 0").box.map((v) => Math.round(v * 10) / 10)).toEqual([0, 0, 10, 7.5]);
    expect(pathBox("m10 10h20v5z")).toEqual({ box: [10, 10, 30, 15], isHorizontal: false });
    expect(pathBox("M0 5H20M0 9H20").isHorizontal).toBe(true);
  });

  it("knows nothing of a name outside the set", () => {
    expect(iconPaths("no-such-icon")).toBeNull();
  });
});
