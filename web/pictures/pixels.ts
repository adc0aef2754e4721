// Pictures the web view cannot show by itself (HEIC, TIFF) decoded to pixels and converted.
import { pngOf } from "./png";
import { heicOrTiffOf, isTooLarge } from "./sniff";
import type { PictureRecord, Pixels } from "./types";

type Tiff = {
  decode(buffer: ArrayBuffer): Record<string, unknown>[];
  decodeImage(buffer: ArrayBuffer, ifd: Record<string, unknown>): void;
  toRGBA8(ifd: Record<string, unknown>): Uint8Array;
};

const bufferOf = (bytes: Uint8Array): ArrayBuffer => bytes.slice().buffer as ArrayBuffer;

/// The pixels the web view's own decoder gives, or null when it cannot decode the bytes.
export async function ownPixels(bytes: Uint8Array, type = ""): Promise<Pixels | null> {
  if (typeof createImageBitmap === "undefined" || typeof OffscreenCanvas === "undefined") return null;
  try {
    const bitmap = await createImageBitmap(new Blob([bufferOf(bytes)], { type }));
    try {
      if (isTooLarge(bitmap)) return null;
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext("2d")!;
      context.drawImage(bitmap, 0, 0);
      const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
      return { width: bitmap.width, height: bitmap.height, data: new Uint8Array(data.buffer) };
    } finally {
      bitmap.close();
    }
  } catch {
    return null;
  }
}

async function tiffPixels(bytes: Uint8Array): Promise<Pixels | null> {
  const imported = (await import("utif2")) as unknown as Tiff & { default?: Tiff };
  const tiff = imported.default ?? imported;
  const buffer = bufferOf(bytes);
  const [first] = tiff.decode(buffer);
  if (!first) return null;
  const width = Number((first.t256 as number[] | undefined)?.[0]);
  const height = Number((first.t257 as number[] | undefined)?.[0]);
  // The size is known before decoding: a picture too large to hold is never unpacked.
  if (!(width > 0) || !(height > 0) || isTooLarge({ width, height })) return null;
  tiff.decodeImage(buffer, first);
  const data = tiff.toRGBA8(first);
  return data.length === width * height * 4 ? { width, height, data } : null;
}

/// The pixels of a HEIC or TIFF picture, or null for other bytes and for any failure.
export async function pixelsOf(bytes: Uint8Array): Promise<Pixels | null> {
  const kind = heicOrTiffOf(bytes);
  if (!kind) return null;
  try {
    const own = await ownPixels(bytes, kind === "heic" ? "image/heic" : "image/tiff");
    if (own) return own;
    if (kind === "tiff") return await tiffPixels(bytes);
    const { heicPixels } = await import("./heif");
    return await heicPixels(bytes);
  } catch {
    return null;
  }
}

async function canShow(bytes: Uint8Array, type: string): Promise<boolean> {
  if (typeof createImageBitmap === "undefined") return false;
  try {
    (await createImageBitmap(new Blob([bufferOf(bytes)], { type }))).close();
    return true;
  } catch {
    return false;
  }
}

function renamed(name: string, extension: string): string {
  const dot = name.lastIndexOf(".");
  return (dot > 0 ? name.slice(0, dot) : name) + "." + extension;
}

/// The record with HEIC turned into JPEG and TIFF into PNG, when the web view cannot show it.
export async function viewableOf<T extends PictureRecord>(record: T): Promise<T> {
  const kind = heicOrTiffOf(record.bytes);
  if (!kind || (await canShow(record.bytes, kind === "heic" ? "image/heic" : "image/tiff"))) return record;
  const pixels = await pixelsOf(record.bytes);
  if (!pixels) return record;
  if (typeof OffscreenCanvas !== "undefined") {
    try {
      const canvas = new OffscreenCanvas(pixels.width, pixels.height);
      const data = new Uint8ClampedArray(pixels.data.slice().buffer as ArrayBuffer);
      canvas.getContext("2d")!.putImageData(new ImageData(data, pixels.width, pixels.height), 0, 0);
      const blob = await canvas.convertToBlob({ type: kind === "heic" ? "image/jpeg" : "image/png", quality: 0.9 });
      const bytes = new Uint8Array(await blob.arrayBuffer());
      return { ...record, bytes, name: renamed(record.name, blob.type === "image/jpeg" ? "jpg" : "png") };
    } catch {
      // The encoder of our own serves below.
    }
  }
  return { ...record, bytes: pngOf({ ...pixels, channels: 4 }), name: renamed(record.name, "png") };
}
