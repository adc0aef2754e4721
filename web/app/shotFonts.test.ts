import { describe, expect, it, vi } from "vitest";
import { cssStack, leadSystemStack } from "../fonts";
import { loadShotFonts, type ShotFontPage } from "./shotFonts";

function fontPage(failing: string[] = []) {
  const added: [string, string, string | undefined][] = [];
  const page: ShotFontPage = {
    sink: {
      add: vi.fn(async (family: string, source: string | Uint8Array, descriptors: FontFaceDescriptors) => {
        added.push([family, String(source), descriptors.weight]);
        if (failing.some((file) => String(source).includes(file))) throw new Error("no such font");
      }),
    },
    body: { style: { fontFamily: "" } },
    lead: vi.fn(),
  };
  return { page, added };
}

describe("a screenshot platform's interface fonts", () => {
  it("adds each file of the platform as Shot Interface with its weight, then leads the body and the stacks with it", async () => {
    const { page, added } = fontPage(["Selawik-Bold"]);
    await loadShotFonts("windows", page);
    expect(added).toEqual([
      ["Shot Interface", "/src/config/shot/fonts/Selawik-Regular.ttf", "400"],
      ["Shot Interface", "/src/config/shot/fonts/Selawik-Semibold.ttf", "600"],
      ["Shot Interface", "/src/config/shot/fonts/Selawik-Bold.ttf", "700"],
    ]);
    expect(page.body?.style.fontFamily).toBe("'Keys', 'Shot Interface', sans-serif");
    expect(page.lead).toHaveBeenCalledWith("Shot Interface");
  });

  it.each([
    ["linux", ["AdwaitaSans"]],
    ["macos", []],
  ])("keeps the page's own fonts when nothing of %s loads", async (platform, failing) => {
    const { page } = fontPage(failing);
    await loadShotFonts(platform, page);
    expect([page.body?.style.fontFamily, vi.mocked(page.lead).mock.calls.length]).toEqual(["", 0]);
  });

  it("puts the led family before the system stack of every stack made later", () => {
    leadSystemStack("Shot Interface");
    try {
      expect(cssStack("")).toBe(
        "var(--page-system-face, ) 'Shot Interface', -apple-system, BlinkMacSystemFont, 'Keys', 'Segoe UI', system-ui, sans-serif",
      );
      expect(cssStack("Noto Serif")).toMatch(/^'Noto Serif', 'Shot Interface', -apple-system,/);
      expect(cssStack("Source Code Pro")).not.toContain("Shot Interface");
    } finally {
      leadSystemStack("");
    }
    expect(cssStack("Noto Serif")).not.toContain("Shot Interface");
  });
});
