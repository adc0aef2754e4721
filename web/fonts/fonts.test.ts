import { readFileSync } from "node:fs";
import { describe, expect, it, vi } from "vitest";
import { systemMonospaceFamily } from "../document";
import { fontUrl } from "./embedded";
import { createFonts, cssStack, familiesWithDefault, preloadFonts, printFamily, quoteFamily, type FaceSink } from "./fonts";

const system = "-apple-system, BlinkMacSystemFont, 'Keys', 'Segoe UI', system-ui, sans-serif";
const mono = "ui-monospace, 'SF Mono', Menlo, Consolas, monospace";

describe("family values as CSS", () => {
  it.each([
    [systemMonospaceFamily, false, mono],
    ["", false, `var(--page-system-face, ) ${system}`],
    ["Source Code Pro", false, `'Source Code Pro', ${mono}`],
    ["DejaVu Sans Mono", true, `'DejaVu Sans Mono', ${mono}`],
    ["Noto Serif", false, `'Noto Serif', ${system}`],
    ["It's \\ odd", false, `'It\\'s \\\\ odd', ${system}`],
  ])("stacks %j", (family, isMonospace, stack) => {
    expect(cssStack(family, isMonospace)).toBe(stack);
  });

  it("prints the system font as the system stack and quotes the rest", () => {
    expect(printFamily("")).toBe("-apple-system, BlinkMacSystemFont, 'Segoe UI', system-ui");
    expect(printFamily("Inter")).toBe(quoteFamily("Inter"));
  });

  it("adds the default family once and sorts without regard to case", () => {
    expect(familiesWithDefault(["zeta", "Alpha", "beta", "Alpha"])).toEqual(["Alpha", "beta", "Inter", "zeta"]);
    expect(familiesWithDefault(["Source Code Pro", "Fira Mono"], true)).toEqual(["Fira Mono", "Source Code Pro"]);
  });
});

/// Bytes that name the embedded file or system face they stand for.
const tagged = (name: string) => new TextEncoder().encode(name);
const named = (bytes: Uint8Array) => new TextDecoder().decode(bytes);

function sourcesWith(overrides: { instanceFont?: (bytes: Uint8Array, weight: number) => Promise<Uint8Array> } = {}) {
  const byUrl = new Map(
    ["Inter-Regular", "Inter-Bold", "Inter-Italic", "Inter-BoldItalic", "InterVariable", "SourceCodePro-Regular"].map((name) => [
      fontUrl(name)!,
      name,
    ]),
  );
  const platform = {
    fontWeights: vi.fn(async (_family: string): Promise<number[]> => []),
    fontFile: vi.fn(async (family: string, weight: number, italic: boolean) => tagged(`${family} ${weight} ${italic}`)),
    instanceFont: vi.fn(overrides.instanceFont ?? (async (bytes: Uint8Array, weight: number) => tagged(`${named(bytes)}@${weight}`))),
  };
  const fetchBytes = vi.fn(async (url: string) => {
    const name = byUrl.get(url);
    if (!name) throw new Error("missing");
    return tagged(name);
  });
  return { platform, fetchBytes };
}

describe("font records", () => {
  it("instances the variable Inter at other upright weights and takes the nearer static face otherwise", async () => {
    const sources = sourcesWith();
    const record = await createFonts(sources).record("Inter", 500, 800);
    expect(Object.values(record.files).map(named)).toEqual(["InterVariable@500", "InterVariable@800", "Inter-Italic", "Inter-BoldItalic"]);
    const ties = await createFonts(sources).record("Inter", 550, 700);
    expect(named(ties.files.italics)).toBe("Inter-Italic");
    const plain = await createFonts(sources).record("Inter");
    expect(Object.values(plain.files).map(named)).toEqual(["Inter-Regular", "Inter-Bold", "Inter-Italic", "Inter-BoldItalic"]);
  });

  it("falls back on Inter Regular when instancing fails", async () => {
    const sources = sourcesWith({ instanceFont: async () => Promise.reject("its CFF2 outlines cannot be instanced") });
    const record = await createFonts(sources).record("Inter", 500, 700);
    expect(named(record.files.normal)).toBe("Inter-Regular");
  });

  it("asks the system for the four faces of any other family and reads the normal face's tables", async () => {
    const sources = sourcesWith();
    const dejavu = new Uint8Array(readFileSync("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
    sources.platform.fontFile.mockImplementation(async () => dejavu);
    const record = await createFonts(sources).record("DejaVu Sans Mono", 300, 600);
    expect(sources.platform.fontFile.mock.calls).toEqual([
      ["DejaVu Sans Mono", 300, false],
      ["DejaVu Sans Mono", 600, false],
      ["DejaVu Sans Mono", 300, true],
      ["DejaVu Sans Mono", 600, true],
    ]);
    expect(record.has(0x41)).toBe(true);
    expect(record.has(0x4e00)).toBe(false);
    expect(record.lineFactor).toBeGreaterThan(1);
  });

  it("reports an embedded file that cannot be fetched, and forgets failed records", async () => {
    const sources = sourcesWith();
    sources.fetchBytes.mockRejectedValueOnce(new Error("gone"));
    const fonts = createFonts(sources);
    await expect(fonts.record("Source Code Pro")).rejects.toBe("The font SourceCodePro-Regular could not be loaded.");
    sources.platform.fontFile.mockRejectedValueOnce("The font “Nope” was not found.");
    await expect(fonts.record("Nope")).rejects.toBe("The font “Nope” was not found.");
    await expect(fonts.record("Nope")).resolves.toBeTruthy();
  });
});

describe("weights", () => {
  it("knows the embedded families and asks the system for the rest", async () => {
    const sources = sourcesWith();
    sources.platform.fontWeights.mockImplementation(async (family: string) => (family === "Noto Sans" ? [100, 400, 900] : []));
    const fonts = createFonts(sources);
    expect(await fonts.weights("Inter")).toEqual([100, 200, 300, 400, 500, 600, 700, 800, 900]);
    expect(await fonts.weights("Source Code Pro")).toEqual([400, 700]);
    expect(await fonts.weights(systemMonospaceFamily)).toEqual([400, 700]);
    expect(await fonts.weights("Noto Sans")).toEqual([100, 400, 900]);
    expect(await fonts.weights("Unknown")).toEqual([400, 700]);
  });

  it("passes a failure on and asks again next time", async () => {
    const sources = sourcesWith();
    sources.platform.fontWeights.mockRejectedValueOnce("The system's font was not found.").mockResolvedValue([300]);
    const fonts = createFonts(sources);
    await expect(fonts.weights("")).rejects.toBe("The system's font was not found.");
    expect(await fonts.weights("")).toEqual([300]);
    expect(await fonts.weights("")).toEqual([300]);
    expect(sources.platform.fontWeights).toHaveBeenCalledTimes(2);
  });
});

describe("embedded faces in the page", () => {
  it("registers a family's faces once, leaves failed faces out, and ignores families it does not carry", async () => {
    const added: string[] = [];
    const sink: FaceSink = {
      add: async (family, url, descriptors) => {
        added.push(`${family} ${descriptors.weight} ${descriptors.style}`);
        if (descriptors.style === "italic" && descriptors.weight === "700") throw new Error("bad face");
      },
    };
    await preloadFonts("Inter", sink);
    await preloadFonts("Inter", sink);
    await preloadFonts("Noto Serif", sink);
    expect(added).toEqual(["Inter 100 900 normal", "Inter 400 italic", "Inter 700 italic"]);
  });
});

describe("page tracking", () => {
  /// A font file holding only `head` and a `trak` table whose normal track is 40 units at 12 pt.
  function trackedFont(): Uint8Array<ArrayBuffer> {
    const [head, trak] = [44, 98];
    const bytes = new Uint8Array(trak + 34);
    const view = new DataView(bytes.buffer);
    view.setUint32(0, 0x00010000);
    view.setUint16(4, 2);
    (
      [
        ["head", head, 54],
        ["trak", trak, 34],
      ] as const
    ).forEach(([tag, offset, length], at) => {
      for (let i = 0; i < 4; i++) bytes[12 + at * 16 + i] = tag.charCodeAt(i);
      view.setUint32(12 + at * 16 + 8, offset);
      view.setUint32(12 + at * 16 + 12, length);
    });
    view.setUint16(head + 18, 1000);
    view.setUint16(trak + 6, 12); // horizontal data
    view.setUint16(trak + 12, 1); // one track
    view.setUint16(trak + 14, 1); // one size
    view.setUint32(trak + 16, 28); // size table
    view.setInt32(trak + 20, 0); // the normal track
    view.setUint16(trak + 26, 32); // its values
    view.setInt32(trak + 28, 12 * 65536);
    view.setInt16(trak + 32, 40);
    return bytes;
  }

  it("registers the system font's faces without tracking under the alias and gives its tracking, in the program only", async () => {
    const sources = sourcesWith();
    const font = trackedFont();
    sources.platform.fontFile.mockImplementation(async () => font);
    const added: [string, Uint8Array, FontFaceDescriptors][] = [];
    const faces: FaceSink = { add: async (family, source, descriptors) => added.push([family, source as Uint8Array, descriptors]) };

    expect(await createFonts({ ...sources, faces }).pageTracking("Lumisoria System")).toBeNull();
    const tracking = await createFonts({ ...sources, faces, isApp: true }).pageTracking("Lumisoria System", 400, 700);
    expect(tracking?.(16)).toBeCloseTo(0.04);
    expect(sources.platform.fontFile.mock.calls[0]).toEqual(["", 400, false]);
    expect(added.map(([family, , d]) => `${family} ${d.weight} ${d.style}`)).toEqual([
      "Lumisoria System 400 normal",
      "Lumisoria System 700 normal",
      "Lumisoria System 400 italic",
      "Lumisoria System 700 italic",
    ]);
    expect(String.fromCharCode(...added[0][1].subarray(28, 32))).toBe("xtrk");
    expect(await createFonts({ ...sources, faces, isApp: true }).pageTracking("Inter")).toBeNull();
  });
});
