// Picture handling in Chromium, which shows neither HEIC nor TIFF: both are converted (HEIC in
// its worker) and show; a shrunk picture has the width asked and keeps its kind.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { openPicturesPage } from "./pictures-page.mjs";

const made = (format, ...args) => execFileSync("convert", [...args, `${format}:-`]).toString("base64");

// Shows converted bytes in an image element and reads the colour of its middle.
async function shownColour(page, base64, name) {
  return page.evaluate(
    async ([data, fileName]) => {
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      const record = await window.pictures.viewableOf({ name: fileName, bytes });
      const img = new Image();
      img.src = URL.createObjectURL(new Blob([record.bytes]));
      await img.decode();
      const canvas = document.createElement("canvas");
      canvas.width = img.naturalWidth;
      canvas.height = img.naturalHeight;
      const context = canvas.getContext("2d");
      context.drawImage(img, 0, 0);
      const middle = [...context.getImageData(img.naturalWidth >> 1, img.naturalHeight >> 1, 1, 1).data];
      return { name: record.name, width: img.naturalWidth, height: img.naturalHeight, middle };
    },
    [base64, name],
  );
}

test("HEIC and TIFF pictures made by ImageMagick are converted and show", async (t) => {
  const { page, failures } = await openPicturesPage(t);
  const heic = await shownColour(page, made("heic", "-size", "64x48", "xc:blue"), "Photo.HEIC");
  assert.deepEqual([heic.name, heic.width, heic.height], ["Photo.jpg", 64, 48]);
  assert.ok(heic.middle[2] > 200 && heic.middle[0] < 40, `the HEIC shows ${heic.middle}`);
  const tiff = await shownColour(page, made("tiff", "-size", "30x20", "xc:red", "-compress", "lzw"), "scan.tif");
  assert.deepEqual([tiff.name, tiff.width, tiff.height, tiff.middle], ["scan.png", 30, 20, [255, 0, 0, 255]]);
  // Several at once are answered by id, each with its own picture.
  const sizes = await page.evaluate(
    async (list) => {
      const all = list.map((data) => window.pictures.pixelsOf(Uint8Array.from(atob(data), (c) => c.charCodeAt(0))));
      return (await Promise.all(all)).map((pixels) => pixels && [pixels.width, pixels.height]);
    },
    [made("heic", "-size", "10x7", "xc:red"), made("heic", "-size", "12x9", "xc:red"), made("heic", "-size", "14x11", "xc:red")],
  );
  assert.deepEqual(sizes, [
    [10, 7],
    [12, 9],
    [14, 11],
  ]);
  assert.deepEqual(failures, []);
});

// A small TIFF whose header claims 20000 by 6000 pixels: decoding it would take 480 MB.
function hugeTiff() {
  const bytes = execFileSync("convert", ["-size", "2x2", "xc:white", "-compress", "none", "-endian", "LSB", "tiff:-"]);
  const ifd = bytes.readUInt32LE(4);
  for (let entry = 0; entry < bytes.readUInt16LE(ifd); entry++) {
    const at = ifd + 2 + entry * 12;
    const tag = bytes.readUInt16LE(at);
    if (tag !== 256 && tag !== 257) continue;
    bytes.writeUInt16LE(4, at + 2);
    bytes.writeUInt32LE(tag === 256 ? 20000 : 6000, at + 8);
  }
  return bytes.toString("base64");
}

test("a file that is no HEIF gives no pixels, and a TIFF above the pixel limit is never decoded", async (t) => {
  const { page } = await openPicturesPage(t);
  const results = await page.evaluate(async (big) => {
    const fake = new Uint8Array([0, 0, 0, 24, ...new TextEncoder().encode("ftypheic"), 0, 0, 0, 0, 1, 2, 3]);
    const bytes = Uint8Array.from(atob(big), (c) => c.charCodeAt(0));
    return [await window.pictures.pixelsOf(fake), await window.pictures.pixelsOf(bytes)];
  }, hugeTiff());
  assert.deepEqual(results, [null, null]);
});

test("a shrunk picture has the width asked, halved on the way, and keeps its kind or becomes JPEG", async (t) => {
  const { page } = await openPicturesPage(t);
  const shrink = (data, type, name, width) =>
    page.evaluate(
      async ([bytes64, mime, fileName, target]) => {
        const bytes = Uint8Array.from(atob(bytes64), (c) => c.charCodeAt(0));
        const result = await window.shrink.shrinkImage({ name: fileName, bytes, type: mime }, target);
        const picture = window.pictures.pictureOf(result.bytes);
        return { name: result.name, type: result.type, width: picture.width, height: picture.height };
      },
      [data, type, name, width],
    );
  assert.deepEqual(await shrink(made("jpeg", "-size", "4000x1000", "gradient:red-blue"), "image/jpeg", "wide.jpeg", 700), {
    name: "wide.jpg",
    type: "image/jpeg",
    width: 700,
    height: 175,
  });
  assert.deepEqual(await shrink(made("png", "-size", "900x300", "xc:red"), "image/png", "a.png", 300), {
    name: "a.png",
    type: "image/png",
    width: 300,
    height: 100,
  });
  assert.deepEqual(await shrink(made("bmp", "-size", "800x400", "xc:red"), "image/bmp", "old.bmp", 200), {
    name: "old.jpg",
    type: "image/jpeg",
    width: 200,
    height: 100,
  });
  const measured = await page.evaluate(
    async (data) => {
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      return [await window.shrink.imageSize(bytes, "image/png"), await window.shrink.imageSize(bytes, "image/gif")];
    },
    made("png", "-size", "33x22", "xc:red"),
  );
  assert.deepEqual(measured, [{ width: 33, height: 22 }, null]);
});
