import { describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { heifPixels, loadHeif } from "./decode";

const embedded = new Uint8Array(readFileSync(createRequire(import.meta.url).resolve("libheif-js/libheif-wasm/libheif.wasm")));

describe("the HEIC decoder", () => {
  it("decodes the first image close to what ImageMagick reads, and gives null for what is no HEIF", async () => {
    const folder = mkdtempSync(join(tmpdir(), "heif-"));
    const path = join(folder, "a.heic");
    execFileSync("convert", ["-size", "64x48", "gradient:red-blue", path]);
    const expected = execFileSync("convert", [path, "-depth", "8", "rgba:-"]);
    const heif = await loadHeif(embedded);
    const pixels = await heifPixels(heif, new Uint8Array(readFileSync(path)));
    expect(pixels && [pixels.width, pixels.height, pixels.data.length]).toEqual([64, 48, 64 * 48 * 4]);
    const worst = pixels!.data.reduce((most, value, index) => Math.max(most, Math.abs(value - expected[index])), 0);
    expect(worst).toBeLessThanOrEqual(4);
    expect(await heifPixels(heif, new TextEncoder().encode("not a HEIF file at all, only text"))).toBeNull();
  });

  it("fails to load a module that is not one", async () => {
    await expect(loadHeif(new TextEncoder().encode("garbage"))).rejects.toBeTruthy();
  });
});
