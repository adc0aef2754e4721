import { describe, expect, test } from "vitest";
import type { Foldable } from "./context";
import { foldForShot } from "./shot";

// A registered section or group whose state a test reads back; a section's groups come with it.
function foldable(name: string, isOpen: boolean, groups?: Foldable[]): Foldable & { groups?: Foldable[] } {
  let open = isOpen;
  return {
    name,
    title: name,
    isVisible: () => true,
    isOpen: () => open,
    foldTo: (isFolded) => (open = !isFolded),
    ...(groups ? { groups } : {}),
  };
}

describe("foldForShot", () => {
  test("the format sidebar's names: sections plainly, groups as section.group; unknown names come back", () => {
    const heading = foldable("style heading", false);
    const text = foldable("style text", true);
    const own = foldable("override override", true);
    const sections = [foldable("style", true, [heading, text]), foldable("override", true, [own]), foldable("document", true, [])];
    const missing = foldForShot(sections, { open: ["style.heading", "style.list", "layout"], close: ["document", "override.override"] });
    expect(missing).toEqual(["style.list", "layout"]);
    expect([heading.isOpen(), text.isOpen(), own.isOpen(), sections[2].isOpen()]).toEqual([true, true, false, false]);
  });

  test("the settings sidebar's names: a group's point stands for its dash", () => {
    const files = foldable("functionality-files", false);
    const sections = [foldable("functionality", true, [files])];
    expect(foldForShot(sections, { open: ["functionality.files"] })).toEqual([]);
    expect(files.isOpen()).toBe(true);
  });

  test("a group asked open in a folded section opens the section to find it", () => {
    const groups: Foldable[] = [];
    const section = foldable("style", false, groups);
    const opening = section.foldTo;
    // The section builds its groups once open, as a mounted section does.
    section.foldTo = (isFolded) => {
      opening(isFolded);
      if (!isFolded) groups.push(foldable("style bold", false));
    };
    expect(foldForShot([section], { open: ["style.bold"] })).toEqual([]);
    expect([section.isOpen(), groups[0].isOpen()]).toEqual([true, true]);
  });
});
