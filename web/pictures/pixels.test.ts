import { describe, expect, it, vi } from "vitest";
import { pixelsOf, viewableOf } from "./pixels";

const tiff = vi.hoisted(() => ({ width: 0, height: 0, decodeImage: vi.fn() }));

vi.mock("utif2", () => ({
  default: {
    decode: () => [{ t256: [tiff.width], t257: [tiff.height] }],
    decodeImage: tiff.decodeImage,
    toRGBA8: () => new Uint8Array(tiff.width * tiff.height * 4).fill(7),
  },
}));

const tiffBytes = new Uint8Array([0x49, 0x49, 0x2a, 0, 8, 0, 0, 0, 0, 0, 0, 0]);

describe("decoding TIFF pictures", () => {
  it("decodes the first image, and refuses one above the pixel limit before decoding it", async () => {
    Object.assign(tiff, { width: 3, height: 2 });
    expect(await pixelsOf(tiffBytes)).toMatchObject({ width: 3, height: 2 });
    expect(tiff.decodeImage).toHaveBeenCalledTimes(1);
    Object.assign(tiff, { width: 20000, height: 6000 });
    expect(await pixelsOf(tiffBytes)).toBeNull();
    expect(tiff.decodeImage).toHaveBeenCalledTimes(1);
  });

  it("converts to PNG with our own encoder where no canvas is, renaming the file", async () => {
    Object.assign(tiff, { width: 2, height: 1 });
    const record = await viewableOf({ name: "scan.TIFF", bytes: tiffBytes });
    expect(record.name).toBe("scan.png");
    expect([...record.bytes.subarray(1, 4)].map((c) => String.fromCharCode(c)).join("")).toBe("PNG");
    expect(await viewableOf({ name: "a.png", bytes: new Uint8Array([1, 2]) })).toEqual({ name: "a.png", bytes: new Uint8Array([1, 2]) });
  });
});
