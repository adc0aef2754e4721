import { describe, expect, it } from "vitest";
import { ImageStore, pngOf } from "../../pictures";
import { keepWebPictures } from "./web";

const png = pngOf({ width: 1, height: 1, channels: 4, data: new Uint8Array(4) });
const jpeg = new Uint8Array([0xff, 0xd8, 0xff, 0xc0, 0, 17, 8, 0, 10, 0, 20, 3, 1, 34, 0, 2, 17, 1, 3, 17, 1]);

describe("web pictures", () => {
  it("names pictures by the address and their extension by their bytes, each address once, failures left linked", async () => {
    const text = [
      "![](https://example.com/photos/Summer%20Trip.jpeg?size=large)",
      "![](https://example.com/photos/Summer%20Trip.jpeg?size=large)",
      "![](http://example.com/dir/)",
      "![](https://example.com)",
      "![](HTTPS://example.com/upper.gif)",
      "![](https://example.com/missing.png)",
      "![](https://example.com/text.png)",
      "![](local.png)",
    ].join("\n\n");
    const asked: string[] = [];
    const fetch = async (address: string) => {
      asked.push(address);
      if (address.includes("missing")) throw new Error("404");
      if (address.includes("text")) return new TextEncoder().encode("not a picture at all, only some words");
      return address.includes("Summer") ? jpeg : png;
    };
    const store = new ImageStore();
    const kept = await keepWebPictures(text, fetch, store);
    expect(Object.fromEntries(kept)).toEqual({
      "https://example.com/photos/Summer Trip.jpeg?size=large": "assets/summer-trip.jpg",
      "http://example.com/dir/": "assets/dir.png",
      "https://example.com": "assets/image.png",
      "HTTPS://example.com/upper.gif": "assets/upper.png",
    });
    // The block model gives decoded paths; the address is fetched encoded, and once.
    expect(asked.filter((address) => address.includes("Summer"))).toEqual(["https://example.com/photos/Summer%20Trip.jpeg?size=large"]);
    expect(asked).not.toContain("local.png");
  });

  it("fetches six at a time: the seventh starts when one of the first six finishes", async () => {
    const text = Array.from({ length: 7 }, (_, n) => `![](https://example.com/${n}.png)`).join("\n\n");
    const started: string[] = [];
    const finishers: (() => void)[] = [];
    const fetch = (address: string) =>
      new Promise<Uint8Array>((resolve) => {
        started.push(address);
        finishers.push(() => resolve(png));
      });
    const done = keepWebPictures(text, fetch, new ImageStore());
    await Promise.resolve();
    expect(started).toHaveLength(6);
    finishers[0]();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(started).toHaveLength(7);
    finishers.slice(1).forEach((finish) => finish());
    expect((await done).size).toBe(7);
  });
});
