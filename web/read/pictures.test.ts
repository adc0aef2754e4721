import { describe, expect, test } from "vitest";
import { importedPicture } from "./pictures";
import { isReaderError } from "./result";
import { pngOf } from "./testDocx";

const bytes = (...values: number[]) => new Uint8Array(values);
const ascii = (text: string) => [...text].map((char) => char.charCodeAt(0));
const le16 = (n: number) => [n & 255, n >> 8];
const le32 = (n: number) => [n & 255, (n >> 8) & 255, (n >> 16) & 255, (n >>> 24) & 255];

describe("importedPicture", () => {
  test.each([
    ["a PNG", pngOf(640, 480), { extension: "png", width: 640, height: 480 }],
    ["a GIF", bytes(...ascii("GIF89a"), ...le16(32), ...le16(16)), { extension: "gif", width: 32, height: 16 }],
    [
      "a bottom-up BMP",
      bytes(...ascii("BM"), ...new Array(16).fill(0), ...le32(20), ...le32(-10), 0, 0, 0, 0),
      { extension: "bmp", width: 20, height: 10 },
    ],
    // SOI, an APP0 segment of 4 bytes, then a baseline frame of 30 × 40.
    [
      "a JPEG",
      bytes(0xff, 0xd8, 0xff, 0xe0, 0, 4, 0, 0, 0xff, 0xc0, 0, 11, 8, 0, 40, 0, 30, 1, 0, 0, 0),
      { extension: "jpg", width: 30, height: 40 },
    ],
    [
      "an SVG after an XML declaration",
      new TextEncoder().encode(`<?xml version="1.0"?>\n<svg xmlns="x"/>`),
      { extension: "svg", width: 300, height: 150 },
    ],
    ["text", new TextEncoder().encode("not a picture"), null],
    ["a truncated JPEG", bytes(0xff, 0xd8, 0xff, 0xe0, 0, 200), null],
  ])("%s", (_, input, info) => {
    const picture = importedPicture(input);
    expect(picture && { extension: picture.extension, width: picture.width, height: picture.height }).toEqual(info);
  });

  test("a picture of more pixels than the cap is refused", () => {
    let failure: unknown = null;
    try {
      importedPicture(pngOf(12_000, 12_000));
    } catch (caught) {
      failure = caught;
    }
    expect(isReaderError(failure)).toBe(true);
  });
});
