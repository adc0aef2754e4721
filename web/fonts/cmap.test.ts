import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { ascentOf, coverageOf, lineFactorOf, trackingOf, withoutTracking } from "./cmap";

const faces = ["/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf"];

/// fontconfig's own reading of a face's character map, as ranges.
function charsetOf(path: string): [number, number][] {
  const text = execFileSync("fc-query", ["-i", "0", "-f", "%{charset}", path], { encoding: "utf8" });
  return text
    .trim()
    .split(/\s+/)
    .map((part) => {
      const [start, end = start] = part.split("-");
      return [parseInt(start, 16), parseInt(end, 16)];
    });
}

/// A font file of the given tables, each table's bytes as they stand.
function fontOf(tables: Record<string, Uint8Array>): Uint8Array {
  const tags = Object.keys(tables);
  const size = 12 + tags.length * 16 + tags.reduce((sum, tag) => sum + tables[tag].length, 0);
  const bytes = new Uint8Array(size);
  const view = new DataView(bytes.buffer);
  view.setUint32(0, 0x00010000);
  view.setUint16(4, tags.length);
  let offset = 12 + tags.length * 16;
  tags.forEach((tag, at) => {
    const record = 12 + at * 16;
    for (let i = 0; i < 4; i++) bytes[record + i] = tag.charCodeAt(i);
    view.setUint32(record + 8, offset);
    view.setUint32(record + 12, tables[tag].length);
    bytes.set(tables[tag], offset);
    offset += tables[tag].length;
  });
  return bytes;
}

function tableOf(size: number, fill: (view: DataView) => void): Uint8Array {
  const bytes = new Uint8Array(size);
  fill(new DataView(bytes.buffer));
  return bytes;
}

const head = tableOf(54, (view) => view.setUint16(18, 2048));
const hhea = tableOf(36, (view) => {
  view.setInt16(4, 1900);
  view.setInt16(6, -500);
});

describe.skipIf(!faces.every(existsSync))("coverageOf against fontconfig", () => {
  it.each(faces)("maps exactly the code points fc-query lists for %s", (path) => {
    const covers = coverageOf(new Uint8Array(readFileSync(path)));
    const expected = new Set<number>();
    for (const [start, end] of charsetOf(path)) for (let code = start; code <= end; code++) expected.add(code);
    const differing: number[] = [];
    // fontconfig leaves out the C0 controls a face may map; from the space up the two agree.
    for (let code = 0x20; code <= 0x10ffff && differing.length < 10; code++) {
      if (covers(code) !== expected.has(code)) differing.push(code);
    }
    expect(differing.map((code) => code.toString(16))).toEqual([]);
  });
});

describe("tables of a face", () => {
  it("covers everything without a usable character map, and falls back on missing metrics", () => {
    const bare = fontOf({ head });
    expect([0x41, 0x4e00, 0x1f600].map(coverageOf(bare))).toEqual([true, true, true]);
    expect(lineFactorOf(bare)).toBe(1.2);
    expect(ascentOf(bare)).toBe(0.95);
    const zeroEm = fontOf({ head: new Uint8Array(54), hhea });
    expect(lineFactorOf(zeroEm)).toBe(1.2);
    const measured = fontOf({ head, hhea });
    expect(lineFactorOf(measured)).toBeCloseTo(2400 / 2048);
    expect(ascentOf(measured)).toBeCloseTo(1900 / 2048);
  });

  it("reads a format 4 map with glyph offsets and skips unmapped and final segments", () => {
    // Two segments: 0x41–0x43 through the glyph array (0x42 unmapped), then the closing 0xFFFF.
    const cmap = tableOf(4 + 8 + 14 + 8 + 2 + 4 + 4 + 4 + 6, (view) => {
      view.setUint16(2, 1);
      view.setUint16(4, 3);
      view.setUint16(6, 1);
      view.setUint32(8, 12);
      const at = 12;
      view.setUint16(at, 4);
      view.setUint16(at + 6, 4);
      view.setUint16(at + 14, 0x43);
      view.setUint16(at + 16, 0xffff);
      view.setUint16(at + 20, 0x41);
      view.setUint16(at + 22, 0xffff);
      view.setInt16(at + 26, 1);
      view.setUint16(at + 28, 4); // from this word to the glyph array after the next
      view.setUint16(at + 32, 7);
      view.setUint16(at + 34, 0);
      view.setUint16(at + 36, 9);
    });
    const covers = coverageOf(fontOf({ cmap }));
    expect([0x40, 0x41, 0x42, 0x43, 0x44, 0xffff].map(covers)).toEqual([false, true, false, true, false, false]);
  });

  it("interpolates the normal track between sizes and hides the table from renderers", () => {
    // Sizes 8 and 24, tracks -1 (tight) and 0 (normal): normal is 100 and 20 units.
    const trak = tableOf(12 + 16 + 8 + 8 + 4, (view) => {
      view.setUint16(6, 12);
      view.setUint16(12, 2);
      view.setUint16(14, 2);
      view.setUint32(16, 36);
      view.setInt32(20, -65536);
      view.setUint16(26, 44);
      view.setInt32(28, 0);
      view.setUint16(34, 44);
      view.setInt32(36, 8 * 65536);
      view.setInt32(40, 24 * 65536);
      view.setInt16(44, 100);
      view.setInt16(46, 20);
    });
    const font = fontOf({ head, trak });
    const tracking = trackingOf(font);
    expect(tracking).not.toBeNull();
    expect(tracking!(4)).toBeCloseTo(100 / 2048);
    expect(tracking!(16)).toBeCloseTo(60 / 2048);
    expect(tracking!(40)).toBeCloseTo(20 / 2048);
    expect(trackingOf(fontOf({ head, hhea }))).toBeNull();

    const hidden = withoutTracking(font);
    const changed = [...hidden.keys()].filter((at) => hidden[at] !== font[at]);
    expect(changed.every((at) => at >= 12 + 16 && at < 12 + 16 + 4)).toBe(true);
    expect(String.fromCharCode(...hidden.subarray(12 + 16, 12 + 16 + 4))).toBe("xtrk");
    expect(trackingOf(hidden)).toBeNull();
  });
});
