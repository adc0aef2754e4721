// Pictures met while reading: what kind of picture bytes are, and the collector that gives each
// distinct picture its own path below `assets/`.
import { notDocument, type ImportedPictures } from "./result";

/// What a reader needs to know of picture bytes; width and height 0 when the file does not say.
export interface PictureInfo {
  extension: "png" | "jpg" | "gif" | "bmp" | "webp" | "svg";
  width: number;
  height: number;
}

/// Pictures larger than this are refused: decoding them would exhaust the window's memory.
export const maxPicturePixels = 100_000_000;

const u16be = (b: Uint8Array, at: number) => (b[at] << 8) | b[at + 1];
const u16le = (b: Uint8Array, at: number) => b[at] | (b[at + 1] << 8);
const u32be = (b: Uint8Array, at: number) => ((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]) >>> 0;
const i32le = (b: Uint8Array, at: number) => b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24);
const ascii = (b: Uint8Array, from: number, to: number) => String.fromCharCode(...b.subarray(from, to));

function jpegSize(b: Uint8Array): [number, number] | null {
  let at = 2;
  while (at + 9 < b.length) {
    if (b[at] !== 0xff) return null;
    const marker = b[at + 1];
    // Start-of-frame markers carry the size; C4, C8 and CC are tables, not frames.
    if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc) {
      return [u16be(b, at + 7), u16be(b, at + 5)];
    }
    at += 2 + u16be(b, at + 2);
  }
  return null;
}

function webpSize(b: Uint8Array): [number, number] | null {
  const chunk = ascii(b, 12, 16);
  if (chunk === "VP8 " && b.length >= 30) return [u16le(b, 26) & 0x3fff, u16le(b, 28) & 0x3fff];
  if (chunk === "VP8L" && b.length >= 25) {
    const bits = b[21] | (b[22] << 8) | (b[23] << 16) | (b[24] << 24);
    return [(bits & 0x3fff) + 1, ((bits >> 14) & 0x3fff) + 1];
  }
  if (chunk === "VP8X" && b.length >= 30) {
    return [1 + (b[24] | (b[25] << 8) | (b[26] << 16)), 1 + (b[27] | (b[28] << 8) | (b[29] << 16))];
  }
  return null;
}

function sized(extension: PictureInfo["extension"], size: [number, number] | null): PictureInfo | null {
  if (!size) return null;
  const [width, height] = size.map(Math.abs);
  if (width * height > maxPicturePixels) throw notDocument("It holds a picture too large to read.");
  return { extension, width, height };
}

/// The kind and pixel size of picture bytes, or null when they are no picture this program keeps.
/// Throws a reader error for a picture whose pixels exceed the cap.
export function pictureOf(bytes: Uint8Array): PictureInfo | null {
  const b = bytes;
  if (b.length >= 24 && u32be(b, 0) === 0x89504e47 && u32be(b, 4) === 0x0d0a1a0a) {
    return sized("png", [u32be(b, 16), u32be(b, 20)]);
  }
  if (b.length > 4 && b[0] === 0xff && b[1] === 0xd8 && b[2] === 0xff) return sized("jpg", jpegSize(b));
  const head = ascii(b, 0, 6);
  if ((head === "GIF87a" || head === "GIF89a") && b.length >= 10) return sized("gif", [u16le(b, 6), u16le(b, 8)]);
  if (head.startsWith("BM") && b.length >= 26) return sized("bmp", [i32le(b, 18), i32le(b, 22)]);
  if (ascii(b, 0, 4) === "RIFF" && ascii(b, 8, 12) === "WEBP") return sized("webp", webpSize(b));
  const text = new TextDecoder("utf-8", { fatal: false }).decode(b.subarray(0, 4096));
  if (/^\s*(?:<\?xml[^>]*>\s*)?(?:<!--[\s\S]*?-->\s*|<!DOCTYPE[^>]*>\s*)*<svg[\s>]/i.test(text)) {
    return { extension: "svg", width: 0, height: 0 };
  }
  return null;
}

/// Gathers the pictures of one import under free `assets/` paths; the same bytes keep one path.
export class PictureCollector {
  readonly images: ImportedPictures = new Map();
  readonly #byContent = new Map<string, string[]>();

  /// The path of the bytes under a name such as "image.png": the name itself when free, else
  /// the name with a number added.
  add(name: string, bytes: Uint8Array): string {
    const content = contentKey(bytes);
    const same = this.#byContent.get(content) ?? [];
    const known = same.find((path) => equalBytes(this.images.get(path)!, bytes));
    if (known) return known;
    const dot = name.lastIndexOf(".");
    const stem = cleanStem(dot > 0 ? name.slice(0, dot) : name);
    const extension =
      dot > 0
        ? name
            .slice(dot + 1)
            .toLowerCase()
            .replace(/[^a-z0-9]/g, "")
        : "";
    let path = `assets/${stem}${extension ? "." + extension : ""}`;
    for (let n = 2; this.images.has(path); n++) path = `assets/${stem}-${n}${extension ? "." + extension : ""}`;
    this.images.set(path, bytes);
    this.#byContent.set(content, [...same, path]);
    return path;
  }
}

// Only letters, digits, "-" and "_" reach a path: nothing a file name brings can leave assets/.
function cleanStem(stem: string): string {
  const clean = stem.replace(/[^\p{L}\p{N}_-]+/gu, "-").replace(/^-+|-+$/g, "");
  return clean === "" ? "image" : clean.slice(0, 80);
}

// A cheap fingerprint, the length and a 32-bit FNV-1a hash; equal fingerprints are compared in full.
function contentKey(bytes: Uint8Array): string {
  let hash = 0x811c9dc5;
  for (let i = 0; i < bytes.length; i++) hash = Math.imul(hash ^ bytes[i], 0x01000193);
  return `${bytes.length}:${hash >>> 0}`;
}

function equalBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}
