import { beforeAll, describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { heicOrTiffOf, isPictureBytes, isTooLarge, pictureOf } from "./sniff";
import { hashOf, pngOf } from "./png";
import { readImages } from "./collect";

let folder = "";
const made = (name: string, ...args: string[]) => {
  const path = join(folder, name);
  execFileSync("convert", [...args, path]);
  return new Uint8Array(readFileSync(path));
};

beforeAll(() => {
  folder = mkdtempSync(join(tmpdir(), "sniff-"));
});

describe("sniffing real files made with ImageMagick", () => {
  it.each([
    ["a.png", "png", "image/png", "png"],
    ["a.jpg", "jpeg", "image/jpeg", "jpg"],
    ["a.gif", "gif", "image/gif", "gif"],
    ["a.bmp", "bmp", "image/bmp", "bmp"],
    ["lossy.webp", "webp", "image/webp", "webp"],
  ])("%s is %s at its size", (name, kind, type, extension) => {
    const bytes = made(name, "-size", "37x23", "gradient:red-blue");
    expect(pictureOf(bytes)).toMatchObject({ kind, type, extension, width: 37, height: 23 });
    expect(heicOrTiffOf(bytes)).toBeNull();
  });

  it("reads the three WebP chunk forms", () => {
    const lossless = made("lossless.webp", "-size", "37x23", "gradient:red-blue", "-define", "webp:lossless=true");
    const alpha = made("alpha.webp", "-size", "37x23", "xc:none", "-fill", "red", "-draw", "point 3,3");
    expect([lossless, alpha].map((b) => [String.fromCharCode(...b.subarray(12, 16)), pictureOf(b)?.width, pictureOf(b)?.height])).toEqual([
      ["VP8L", 37, 23],
      ["VP8X", 37, 23],
    ]);
  });

  it("takes a bottom-up BMP's height as positive", () => {
    const bytes = made("up.bmp", "-size", "5x7", "xc:red");
    new DataView(bytes.buffer).setInt32(22, -7, true);
    expect(pictureOf(bytes)).toMatchObject({ width: 5, height: 7 });
  });

  it("skips a large APP1 block and a DHT segment before the frame header of a JPEG", () => {
    const jpeg = made("exif.jpg", "-size", "41x19", "xc:blue");
    const app1 = new Uint8Array(6002);
    app1.set([0xff, 0xe1, 6000 >> 8, 6000 & 0xff], 0);
    const dht = new Uint8Array([0xff, 0xc4, 0x00, 0x05, 0x00, 0xff, 0xff]);
    const bytes = new Uint8Array([0xff, 0xd8, ...app1.subarray(0, 6002), ...dht, ...jpeg.subarray(2)]);
    expect(pictureOf(bytes)).toMatchObject({ kind: "jpeg", width: 41, height: 19 });
    expect(pictureOf(bytes.subarray(0, 3000))).toBeNull();
  });

  it("tells HEIC and TIFF apart from the rest", () => {
    expect(heicOrTiffOf(made("a.heic", "-size", "16x8", "gradient:red-blue"))).toBe("heic");
    expect(heicOrTiffOf(made("a.tif", "-size", "16x8", "xc:red"))).toBe("tiff");
    expect(heicOrTiffOf(made("b.tif", "-size", "16x8", "xc:red", "-endian", "MSB"))).toBe("tiff");
    expect(pictureOf(made("c.tif", "-size", "16x8", "xc:red"))).toBeNull();
  });

  it("refuses what is no picture and sizes of zero", () => {
    const zero = made("zero.png", "-size", "3x3", "xc:red");
    new DataView(zero.buffer).setUint32(16, 0);
    expect(
      [new TextEncoder().encode("just some text, a good deal longer than thirty bytes"), zero, new Uint8Array(0)].map(pictureOf),
    ).toEqual([null, null, null]);
  });
});

describe("SVG sizes", () => {
  const svg = (tag: string) => pictureOf(new TextEncoder().encode(`<?xml version="1.0"?>\n${tag}<rect/></svg>`));
  it.each([
    ['<svg width="10cm" viewBox="0 0 200 100">', 377.95, 188.98],
    ['<svg viewBox="0 0 200 100">', 200, 100],
    ["<svg>", 300, 150],
    ['<SVG width=" 12pt " height="3in">', 16, 288],
    ['<svg width="50%" height="40">', 300, 40],
    ['<svg height="40" viewBox="0 0 20 10">', 80, 40],
  ])("%s is %f by %f", (tag, width, height) => {
    const picture = svg(tag);
    expect(picture?.kind).toBe("svg");
    expect(picture?.width).toBeCloseTo(width, 1);
    expect(picture?.height).toBeCloseTo(height, 1);
  });

  it("needs the whole word svg", () => {
    expect(svg("<svgx>")).toBeNull();
  });

  it.each([
    [
      "after a byte order mark, a comment and a document type",
      '\uFEFF<!-- made by hand -->\n<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN">\n<svg width="8" height="4"/>',
      true,
    ],
    ["a page that holds an SVG", '<!doctype html><html><body><svg width="8" height="4"/></body></html>', false],
    ["text that mentions one", 'see <svg width="8" height="4"/>', false],
  ])("takes an SVG only by its root element: %s", (_, text, isSvg) => {
    const bytes = new TextEncoder().encode(text);
    expect([pictureOf(bytes)?.kind ?? null, isPictureBytes(bytes)]).toEqual(isSvg ? ["svg", true] : [null, false]);
  });
});

describe("the pixel limit", () => {
  it("refuses a picture above a hundred million pixels from its header alone", () => {
    const header = pngOf({ width: 1, height: 1, channels: 4, data: new Uint8Array(4) });
    new DataView(header.buffer).setUint32(16, 50000);
    new DataView(header.buffer).setUint32(20, 50000);
    expect(isTooLarge(pictureOf(header)!)).toBe(true);
    expect(isTooLarge({ width: 10000, height: 10000 })).toBe(false);
  });
});

describe("the PNG encoder", () => {
  const decoded = (bytes: Uint8Array) => {
    const path = join(folder, `out-${hashOf(bytes)}.png`);
    writeFileSync(path, bytes);
    return execFileSync("convert", [path, "-depth", "8", "rgba:-"]);
  };

  it("writes a 2 by 1 RGBA picture with its header and pixels", () => {
    const data = new Uint8Array([255, 0, 0, 255, 0, 0, 255, 128]);
    const bytes = pngOf({ width: 2, height: 1, channels: 4, data });
    expect([...bytes.subarray(0, 8)]).toEqual([137, 80, 78, 71, 13, 10, 26, 10]);
    expect(String.fromCharCode(...bytes.subarray(12, 16))).toBe("IHDR");
    expect([...bytes.subarray(16, 29)]).toEqual([0, 0, 0, 2, 0, 0, 0, 1, 8, 6, 0, 0, 0]);
    expect([...decoded(bytes)]).toEqual([...data]);
  });

  it("flips, mirrors and packs bilevel rows", () => {
    const grey = new Uint8Array([1, 2, 3, 4, 5, 6]);
    expect(
      [...decoded(pngOf({ width: 3, height: 2, channels: 1, data: grey, isFlipped: true, isMirrored: true }))].filter(
        (_, i) => i % 4 === 0,
      ),
    ).toEqual([6, 5, 4, 3, 2, 1]);
    const bits = new Uint8Array([0b11000000, 0b00000000]);
    const pixels = [...decoded(pngOf({ width: 10, height: 1, channels: 0, data: bits, isMirrored: true }))].filter((_, i) => i % 4 === 0);
    expect(pixels).toEqual([0, 0, 0, 0, 0, 0, 0, 0, 255, 255]);
  });
});

describe("imported pictures", () => {
  it("stores equal bytes once under the first one's path", () => {
    const images = readImages();
    const a = new Uint8Array([1, 2, 3]);
    expect([images.add(a, "first.png"), images.add(a.slice(), "second.png"), images.add(new Uint8Array([1, 2, 4]), "first.png")]).toEqual([
      "assets/first.png",
      "assets/first.png",
      "assets/first-2.png",
    ]);
    expect(images.entries()).toHaveLength(2);
  });

  it("keeps two pictures that merely share a hash apart, and names inside assets/", () => {
    const images = readImages();
    const [a, b] = [new Uint8Array([197, 231, 50, 165]), new Uint8Array([243, 63, 57, 138])];
    expect(hashOf(a)).toBe(hashOf(b));
    expect([images.add(a, "image.png"), images.add(b, "image.png"), images.add(b.slice(), "image.png")]).toEqual([
      "assets/image.png",
      "assets/image-2.png",
      "assets/image-2.png",
    ]);
    expect([images.add(new Uint8Array([3]), "../../.config/x.PNG"), images.add(new Uint8Array([4]), "/")]).toEqual([
      "assets/config-x.png",
      "assets/image-3.png",
    ]);
  });

  it("hashes with FNV-1a", () => {
    expect([hashOf(new Uint8Array(0)), hashOf(new TextEncoder().encode("a"))]).toEqual([2166136261, 0xe40c292c]);
  });
});
