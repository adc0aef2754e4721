import { describe, expect, it } from "vitest";
import parseBlocks from "../../document/blocks/blocks";
import { resolve } from "../../document/looks/looks";
import { boxShadow, dropShadow, opacityCss, readShapes, shadowPresets, shadowRoom, shadowedPaths, type ShadowPicture } from "./shadows";

describe("shadow presets", () => {
  it.each([
    ["narrow", "0 1.5pt 6pt rgb(0 0 0 / 0.35)", "drop-shadow(0 1.5pt 3pt rgb(0 0 0 / 0.35))", 9],
    ["wide", "0 4pt 16pt rgb(0 0 0 / 0.35)", "drop-shadow(0 4pt 8pt rgb(0 0 0 / 0.35))", 24],
  ])("%s", (word, box, drop, room) => {
    expect(boxShadow(word)).toBe(box);
    expect(dropShadow(word)).toBe(drop);
    expect(shadowRoom(shadowPresets[word])).toBe(room);
  });

  it("follows the theme when asked, and names no shadow for any other word", () => {
    expect(opacityCss(shadowPresets.wide)).toBe("calc(0.35 + 0.15 * var(--image-shadow-dark, 0))");
    expect(boxShadow("wide", true)).toBe("0 4pt 16pt rgb(0 0 0 / calc(0.35 + 0.15 * var(--image-shadow-dark, 0)))");
    for (const word of ["none", "", null, "toString", "constructor"]) {
      expect(boxShadow(word)).toBe("none");
      expect(dropShadow(word)).toBe("none");
    }
  });
});

describe("preparing shapes", () => {
  const model = parseBlocks("![a](a.png)\n\n> ![b](b.jpg)\n\n- ![c](c.png)\n\n![d](d.png)", { images: true });

  it("collects shadowed pictures at the top and in quotes, never a JPEG's shape", async () => {
    const looks = resolve({ image: { shadow: "narrow" } });
    expect(shadowedPaths(model.blocks, looks)).toEqual(["a.png", "b.jpg", "d.png"]);
    const decoded: string[] = [];
    const pictures = new Map<string, ShadowPicture>([
      ["a.png", { type: "image/png", bytes: new Uint8Array([1]) }],
      ["b.jpg", { type: "image/jpeg", bytes: new Uint8Array([2]) }],
      ["d.png", { type: "image/png", bytes: new Uint8Array([3]) }],
    ]);
    // A canvas that reads every pixel as half transparent, so each decoded picture is a shape.
    const context = {
      drawImage: () => undefined,
      clearRect: () => undefined,
      getImageData: (_x: number, _y: number, w: number, h: number) => ({ data: new Uint8ClampedArray(w * h * 4).fill(128) }),
    };
    const canvas = () => ({ width: 1, height: 1, getContext: () => context }) as unknown as HTMLCanvasElement;
    await readShapes(
      model.blocks,
      looks,
      pictures,
      async (bytes) => {
        decoded.push(String(bytes[0]));
        if (bytes[0] === 3) throw new Error("broken");
        return { width: 10, height: 10 } as unknown as HTMLCanvasElement;
      },
      canvas,
    );
    expect(decoded).toEqual(["1", "3"]);
    expect(pictures.get("a.png")?.shape).toBeTruthy();
    expect(pictures.get("b.jpg")?.shape).toBeUndefined();
    expect(pictures.get("d.png")?.shape).toBeUndefined();
  });

  it("never decodes a picture above the pixel limit", async () => {
    const pictures = new Map<string, ShadowPicture>([
      ["a.png", { type: "image/png", bytes: new Uint8Array([1]), width: 20_000, height: 10_000 }],
    ]);
    const canvas = () => ({ width: 1, height: 1, getContext: () => null }) as unknown as HTMLCanvasElement;
    const decoded: Uint8Array[] = [];
    await readShapes(
      model.blocks,
      resolve({ image: { shadow: "wide" } }),
      pictures,
      async (bytes) => {
        decoded.push(bytes);
        return { width: 10, height: 10 } as unknown as HTMLCanvasElement;
      },
      canvas,
    );
    expect(decoded).toEqual([]);
  });

  it("does nothing without a shadow or without a canvas", async () => {
    const pictures = new Map<string, ShadowPicture>([["a.png", { type: "image/png", bytes: new Uint8Array([1]) }]]);
    expect(shadowedPaths(model.blocks, resolve())).toEqual([]);
    await readShapes(
      model.blocks,
      resolve({ image: { shadow: "wide" } }),
      pictures,
      async () => {
        throw new Error("never decoded");
      },
      () => null,
    );
    expect(pictures.get("a.png")?.shape).toBeUndefined();
  });
});
