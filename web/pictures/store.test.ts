import { describe, expect, it } from "vitest";
import { ImageStore, typeOf } from "./store";
import { imageLinksOf, withImageLinks } from "./links";

const bytes = new Uint8Array([1, 2, 3]);

describe("naming new pictures", () => {
  it.each([
    ["Photo 01.JPG", "assets/photo-01.jpg"],
    ["Ünïcode – name.png", "assets/unicode-name.png"],
    ["my.trip.jpeg", "assets/my.trip.jpeg"],
    ["my -. trip.jpeg", "assets/my.trip.jpeg"],
    ["--.png", "assets/image.png"],
    ["clipboard", "assets/clipboard.png"],
    ["ÉTÉ 2024.JPEG", "assets/ete-2024.jpeg"],
    ["ﬁle①.png", "assets/file1.png"],
    ["../../etc/passwd.png", "assets/etc-passwd.png"],
    ["a\\b:c.gif", "assets/a-b-c.gif"],
  ])("%s becomes %s", (name, path) => {
    expect(new ImageStore().add(bytes, name)).toBe(path);
  });

  it("numbers duplicates past what the store and the folder already hold", () => {
    const store = new ImageStore();
    expect(store.add(bytes, "photo.png")).toBe("assets/photo.png");
    expect(store.add(bytes, "photo.png")).toBe("assets/photo-2.png");
    expect(store.add(bytes, "photo.png", ["assets/photo-3.png"])).toBe("assets/photo-4.png");
    expect(new ImageStore().add(bytes, "photo.png", ["assets/photo.png"])).toBe("assets/photo-2.png");
    expect(store.entries().map(([path]) => path)).toEqual(["assets/photo.png", "assets/photo-2.png", "assets/photo-4.png"]);
  });

  it("types names by their extension", () => {
    expect(["a.PNG", "b.jpeg", "c.svg", "d.HEIC", "e.tif", "f.avif", "g.bmp", "h.txt", "noext", "dir.png/file"].map(typeOf)).toEqual([
      "image/png",
      "image/jpeg",
      "image/svg+xml",
      "image/heic",
      "image/tiff",
      "image/avif",
      "image/bmp",
      "application/octet-stream",
      "application/octet-stream",
      "application/octet-stream",
    ]);
  });
});

describe("pictures in use", () => {
  const store = new ImageStore([
    ["assets/My Photo.png", bytes],
    ["assets/a.png", bytes],
    ["assets/ab.png", bytes],
    ["assets/unused.png", bytes],
    ["assets/extra.png", bytes],
  ]);
  const used = (text: string, extra: string[] = []) => store.inUse(text, extra).map(([path]) => path);

  it("counts a picture linked percent-encoded or in angle brackets, so pictures with spaces are never dropped", () => {
    expect(used("![](assets/My%20Photo.png)")).toEqual(["assets/My Photo.png"]);
    expect(used("![x](<assets/My Photo.png>)")).toEqual(["assets/My Photo.png"]);
  });

  it("counts raw substrings and extra paths, in store order", () => {
    expect(used("see assets/ab.png and ![](assets/a.png)", ["assets/extra.png"])).toEqual([
      "assets/a.png",
      "assets/ab.png",
      "assets/extra.png",
    ]);
    expect(used("nothing here")).toEqual([]);
  });
});

describe("picture links", () => {
  const text = '![a](assets/a%20b.png) ![](<assets/c d.png> "t") ![b](assets/a%20b.png) [not](x.png) ![bad](%E0%A4%A.png)';

  it("lists decoded targets once, in order", () => {
    expect(imageLinksOf(text)).toEqual(["assets/a b.png", "assets/c d.png", "%E0%A4%A.png"]);
  });

  it("rewrites targets by their decoded form and keeps titles and other links", () => {
    const links = new Map([
      ["assets/a b.png", "/pics/a.png"],
      ["assets/c d.png", "assets/c-d.png"],
    ]);
    expect(withImageLinks(text, links)).toBe(
      '![a](/pics/a.png) ![](assets/c-d.png "t") ![b](/pics/a.png) [not](x.png) ![bad](%E0%A4%A.png)',
    );
    expect(withImageLinks("![](a.png)", new Map([["a.png", "new name.png"]]))).toBe("![](<new name.png>)");
  });
});

describe("paths from bundles and imports", () => {
  it("keeps clean relative paths and names anything that could leave the folder anew", () => {
    const store = new ImageStore([
      ["assets/a.png", bytes],
      ["assets/../../../.bashrc", bytes],
      ["/etc/passwd", bytes],
      ["assets\\..\\x.png", bytes],
      ["C:/x.png", bytes],
      ["assets//b.png", bytes],
    ]);
    expect(store.entries().map(([path]) => path)).toEqual([
      "assets/a.png",
      "assets/image.bashrc",
      "assets/passwd.png",
      "assets/x.png",
      "assets/x-2.png",
      "assets/b.png",
    ]);
    expect(() => store.put("../outside.png", bytes)).toThrow();
  });
});
