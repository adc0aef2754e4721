import { describe, expect, it } from "vitest";
import { chooseFold, foldSteps, groupStates, spacing, type Counts, type RowSizes } from "./fit";

// Buttons 30 px wide, menu buttons 40 px; outline at the start; right sidebars and the toggle at the end.
const sizes: RowSizes = { button: 30, menu: 40, startGroups: [1], endGroups: [2, 1] };
const counts: Counts = { headings: 6, structures: 4, inlines: 4, inserts: 2, files: 1, views: 0 };

const shownAt = (fold: number) => {
  const groups = groupStates(counts, fold);
  return Object.fromEntries(
    Object.entries(groups).map(([name, g]) => [name, g.isMerged ? "merged" : `${g.shown}${g.isMenuShown ? "+menu" : ""}`]),
  );
};

describe("fitting the toolbar", () => {
  it("folds in the fixed order and merges last", () => {
    expect(foldSteps(counts)).toEqual([
      ...Array(6).fill("headings"),
      ...Array(4).fill("inlines"),
      "files",
      ...Array(2).fill("inserts"),
      ...Array(4).fill("structures"),
      "inserts",
      "structures",
    ]);
  });

  // The row needs 902 px unfolded; each fold level frees what its buttons took.
  it.each([
    [1400, 0, { headings: "6", inlines: "4", files: "1", inserts: "2", structures: "4" }],
    [902, 0, { headings: "6" }],
    // One heading alone is never folded: two go at once.
    [901, 2, { headings: "4+menu", inlines: "4" }],
    [850, 4, { headings: "2+menu" }],
    [762, 6, { headings: "0+menu", inlines: "4" }],
    [761, 8, { headings: "0+menu", inlines: "2+menu", files: "1" }],
    [700, 10, { inlines: "0+menu", files: "1" }],
    [600, 13, { files: "0+menu", inserts: "0+menu", structures: "4" }],
    [520, 17, { structures: "0+menu", inserts: "0+menu" }],
    [500, 18, { inserts: "merged", structures: "0+menu" }],
    [360, 19, { inserts: "merged", structures: "merged", headings: "0+menu" }],
  ])("at %i px folds %i steps", (room, fold, shown) => {
    expect(chooseFold({ room, counts, sizes, current: 0, foldedRoom: 0 })).toBe(fold);
    expect(shownAt(fold)).toMatchObject(shown);
  });

  it("unfolds only with 4 px beyond the width and beyond the room of the last fold", () => {
    const after = (room: number, foldedRoom: number) => chooseFold({ room, counts, sizes, current: 3, foldedRoom });
    // Level 2 needs 882 px, and 886 px to come back to.
    expect(after(885, 860)).toBe(3);
    expect(after(886, 860)).toBe(2);
    // Folded at 890 px: 893 px does not unfold, 894 px does.
    expect(after(893, 890)).toBe(3);
    expect(after(894, 890)).toBe(2);
  });

  it("never leaves a one-button menu", () => {
    for (let room = 300; room <= 1000; room++) {
      const groups = groupStates(counts, chooseFold({ room, counts, sizes, current: 0, foldedRoom: 0 }));
      for (const name of ["headings", "inlines", "inserts", "structures"] as const)
        expect(groups[name].folded, `${name} at ${room}`).not.toBe(1);
    }
  });

  it("centres the row unfolded, keeping half the air beside the start", () => {
    expect(spacing(1400, counts, sizes, 0)).toEqual({ gap: 18, centreLeft: (1400 - 534) / 2 });
    // A narrow room pushes the centre right of the start section and its 18 px.
    expect(spacing(910, counts, sizes, 0).centreLeft).toBe(188 + 18);
  });

  it("shares the room left among all gaps once folded", () => {
    // At fold 2 the row's buttons take 720 px with 7 gaps: 160 px over 9 shares.
    expect(spacing(880, counts, sizes, 2)).toEqual({ gap: 17, centreLeft: 170 + 17 + 17 });
    expect(spacing(2000, counts, sizes, 2).gap).toBe(18);
  });
});
