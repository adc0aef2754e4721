import { describe, expect, it } from "vitest";
import { ImageStore } from "../pictures";
import { bundleConvert } from "./convert";
import { bundleInfo, readTextpack } from "./textpack";

const bytes = (value: number) => new Uint8Array([value]);

describe("bundleConvert", () => {
  const store = () =>
    new ImageStore([
      ["assets/My Photo.png", bytes(1)],
      ["assets/plain.png", bytes(2)],
      ["assets/unused.png", bytes(3)],
    ]);
  // Another program's links, percent-encoded, count as much as plain ones.
  const text = "![](assets/My%20Photo.png) ![](<assets/plain.png>)\n";

  it("packs a TextPack under the document's stem with the pictures the text uses", async () => {
    const made = await bundleConvert(() => ({}))(text, "textpack", "Trip.md", null, store());
    expect(made).toBeInstanceOf(Uint8Array);
    const read = await readTextpack(made as Uint8Array);
    expect(read.text).toBe(text);
    expect(read.images.map(([path]) => path)).toEqual(["assets/My Photo.png", "assets/plain.png"]);
  });

  it("makes a TextBundle record, and hands other formats on", async () => {
    const convert = bundleConvert(
      () => ({}),
      async () => new Uint8Array([42]),
    );
    expect(await convert(text, "textbundle", "Trip.md", null, store())).toEqual({
      bundle: {
        info: bundleInfo,
        text,
        images: [
          ["assets/My Photo.png", bytes(1)],
          ["assets/plain.png", bytes(2)],
        ],
      },
    });
    expect(await convert(text, "docx", "Trip.md", null, store())).toEqual(new Uint8Array([42]));
    await expect(bundleConvert(() => ({}))(text, "docx", "Trip.md", null, store())).rejects.toMatchObject({ kind: "io" });
  });
});
