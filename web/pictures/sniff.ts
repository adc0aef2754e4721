// Picture kinds and pixel sizes from a file's first bytes, without decoding it.

/// A picture kind the web view shows as it is.
export type PictureKind = "png" | "jpeg" | "gif" | "bmp" | "webp" | "svg";

/// A sniffed picture; SVG sizes are in CSS pixels.
export interface Picture {
  kind: PictureKind;
  type: string;
  extension: string;
  bytes: Uint8Array;
  width: number;
  height: number;
  original?: { bytes: Uint8Array; type: string };
  png?: { bytes: Uint8Array; width: number; height: number };
}

const kinds: Record<PictureKind, { type: string; extension: string }> = {
  png: { type: "image/png", extension: "png" },
  jpeg: { type: "image/jpeg", extension: "jpg" },
  gif: { type: "image/gif", extension: "gif" },
  bmp: { type: "image/bmp", extension: "bmp" },
  webp: { type: "image/webp", extension: "webp" },
  svg: { type: "image/svg+xml", extension: "svg" },
};

/// The most pixels a picture may have to be decoded: more would exhaust the page's memory.
export const pixelLimit = 100_000_000;

const startsWith = (bytes: Uint8Array, signature: number[]) => signature.every((byte, index) => bytes[index] === byte);
const ascii = (bytes: Uint8Array, from: number, to: number) => String.fromCharCode(...bytes.subarray(from, to));
const u16be = (b: Uint8Array, at: number) => (b[at] << 8) | b[at + 1];
const u16le = (b: Uint8Array, at: number) => b[at] | (b[at + 1] << 8);
const u24le = (b: Uint8Array, at: number) => b[at] | (b[at + 1] << 8) | (b[at + 2] << 16);
const u32be = (b: Uint8Array, at: number) => ((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]) >>> 0;
const u32le = (b: Uint8Array, at: number) => (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0;
const i32le = (b: Uint8Array, at: number) => b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24);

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
  // Each chunk form is read only when its header is all there.
  if (chunk === "VP8 " && b.length >= 30) return [u16le(b, 26) & 0x3fff, u16le(b, 28) & 0x3fff];
  if (chunk === "VP8L" && b.length >= 25) {
    const v = u32le(b, 21);
    return [(v & 0x3fff) + 1, ((v >>> 14) & 0x3fff) + 1];
  }
  if (chunk === "VP8X" && b.length >= 30) return [1 + u24le(b, 24), 1 + u24le(b, 27)];
  return null;
}

const units: Record<string, number> = { px: 1, pt: 4 / 3, pc: 16, mm: 96 / 25.4, cm: 96 / 2.54, in: 96, "": 1 };

function svgLength(tag: string, name: string): number | null {
  const match = new RegExp(`\\s${name}\\s*=\\s*(["'])\\s*([0-9]*\\.?[0-9]+(?:e[-+]?[0-9]+)?)\\s*(px|pt|pc|mm|cm|in)?\\s*\\1`, "i").exec(
    tag,
  );
  return match ? Number(match[2]) * units[(match[3] ?? "").toLowerCase()] : null;
}

/// The CSS pixel size of an SVG from its start tag.
function svgSize(tag: string): [number, number] {
  let width = svgLength(tag, "width");
  let height = svgLength(tag, "height");
  const box = /\sviewBox\s*=\s*(["'])([^"']*)\1/i
    .exec(tag)?.[2]
    .trim()
    .split(/[\s,]+/)
    .map(Number);
  const boxWidth = box && box.length === 4 && Number.isFinite(box[2]) ? box[2] : null;
  const boxHeight = box && box.length === 4 && Number.isFinite(box[3]) ? box[3] : null;
  const ratio = boxWidth && boxHeight ? boxHeight / boxWidth : null;
  if (width !== null && height === null) height = ratio ? width * ratio : 150;
  else if (width === null && height !== null) width = ratio ? height / ratio : 300;
  else if (width === null && height === null) [width, height] = [boxWidth, boxHeight];
  return [width || 300, height || 150];
}

const isPng = (b: Uint8Array) => startsWith(b, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const isJpeg = (b: Uint8Array) => startsWith(b, [0xff, 0xd8, 0xff]);
const isGif = (b: Uint8Array) => /^GIF8[79]a$/.test(ascii(b, 0, 6));
const isBmp = (b: Uint8Array) => ascii(b, 0, 2) === "BM" && b.length >= 26;
const isWebp = (b: Uint8Array) => ascii(b, 0, 4) === "RIFF" && ascii(b, 8, 12) === "WEBP";

/// The start tag of the root element when the bytes are an SVG file: only an XML declaration,
/// comments and a document type may come before it, so a page that merely holds an <svg> is none.
function svgStartTag(b: Uint8Array): string | null {
  const head = new TextDecoder("utf-8").decode(b.subarray(0, 4096)).replace(/^\uFEFF/, "");
  return /^\s*(?:<\?xml[^>]*>\s*)?(?:<!--[\s\S]*?-->\s*|<!DOCTYPE[^>]*>\s*)*(<svg(?=[\s>/])[^>]*>?)/i.exec(head)?.[1] ?? null;
}

function sizeOf(b: Uint8Array): [PictureKind, number, number] | null {
  if (isPng(b)) return b.length >= 24 ? ["png", u32be(b, 16), u32be(b, 20)] : null;
  if (isGif(b)) return b.length >= 10 ? ["gif", u16le(b, 6), u16le(b, 8)] : null;
  if (isBmp(b)) return ["bmp", Math.abs(i32le(b, 18)), Math.abs(i32le(b, 22))];
  if (isWebp(b)) {
    const size = webpSize(b);
    return size ? ["webp", ...size] : null;
  }
  if (isJpeg(b)) {
    const size = jpegSize(b);
    return size ? ["jpeg", ...size] : null;
  }
  const tag = svgStartTag(b);
  return tag ? ["svg", ...svgSize(tag)] : null;
}

/// The kind and pixel size of picture bytes the web view shows as they are, or null.
export function pictureOf(bytes: Uint8Array): Picture | null {
  const found = sizeOf(bytes);
  if (!found) return null;
  const [kind, width, height] = found;
  if (!(width > 0) || !(height > 0)) return null;
  return { kind, ...kinds[kind], bytes, width, height };
}

const heifBrands = new Set(["heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs", "mif1", "msf1"]);

/// Whether bytes are a HEIC or a TIFF picture, which the web view cannot show by itself.
export function heicOrTiffOf(bytes: Uint8Array): "heic" | "tiff" | null {
  if (bytes.length < 12) return null;
  if (ascii(bytes, 4, 8) === "ftyp" && heifBrands.has(ascii(bytes, 8, 12))) return "heic";
  if (ascii(bytes, 0, 4) === "II*\0" || ascii(bytes, 0, 4) === "MM\0*") return "tiff";
  return null;
}

/// Whether bytes begin as a picture file does (PNG, JPEG, GIF, BMP, WebP, TIFF, HEIC/AVIF or SVG).
export function isPictureBytes(bytes: Uint8Array): boolean {
  if (isPng(bytes) || isJpeg(bytes) || isGif(bytes) || isBmp(bytes) || isWebp(bytes) || heicOrTiffOf(bytes) !== null) return true;
  if (ascii(bytes, 4, 8) === "ftyp" && /^avi[fs]$/.test(ascii(bytes, 8, 12))) return true;
  return svgStartTag(bytes) !== null;
}

/// Whether a picture of this size has more pixels than may be decoded.
export function isTooLarge(size: { width: number; height: number }): boolean {
  return size.width * size.height > pixelLimit;
}
