import type { Drawable } from "../shadows/shadows";

/// A picture as the writers take it: its kind, bytes, size in pixels when known, and its shape
/// once the shadow preparation found it transparent.
export interface ExportPicture {
  type: string;
  bytes: Uint8Array;
  width?: number;
  height?: number;
  shape?: Drawable | null;
}

/// Where the writers read picture bytes; null for a picture that is not there.
export interface PictureReader {
  bytes(path: string): Uint8Array | null | Promise<Uint8Array | null>;
}

/// The pictures of an export by path.
export type PictureMap = ReadonlyMap<string, ExportPicture>;

const starts = (bytes: Uint8Array, ...head: number[]) => head.every((byte, at) => bytes[at] === byte);
const ascii = (bytes: Uint8Array, from: number, to: number) => String.fromCharCode(...bytes.subarray(from, to));

/// The kind of picture bytes (png, jpeg, gif, bmp, webp or svg), or null.
export function pictureType(bytes: Uint8Array): string | null {
  if (starts(bytes, 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a)) return "png";
  if (starts(bytes, 0xff, 0xd8, 0xff)) return "jpeg";
  if (ascii(bytes, 0, 4) === "GIF8") return "gif";
  if (ascii(bytes, 0, 2) === "BM" && bytes.length > 26) return "bmp";
  if (ascii(bytes, 0, 4) === "RIFF" && ascii(bytes, 8, 12) === "WEBP") return "webp";
  const head = new TextDecoder().decode(bytes.subarray(0, 1024)).replace(/^\uFEFF/, "");
  if (/^\s*(?:<\?xml[^>]*>\s*)?(?:<!--[\s\S]*?-->\s*)*(?:<!DOCTYPE svg[^>]*>\s*)?<svg[\s>]/i.test(head)) return "svg";
  return null;
}

/// The MIME type of a picture kind.
export function pictureMime(type: string): string {
  return type === "svg" ? "image/svg+xml" : `image/${type}`;
}

function jpegSize(bytes: Uint8Array): { width: number; height: number } | null {
  let at = 2;
  while (at + 9 < bytes.length) {
    if (bytes[at] !== 0xff) return null;
    const marker = bytes[at + 1];
    const length = (bytes[at + 2] << 8) | bytes[at + 3];
    // Start-of-frame markers, apart from the huffman, arithmetic and restart tables between them.
    if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc) {
      return { height: (bytes[at + 5] << 8) | bytes[at + 6], width: (bytes[at + 7] << 8) | bytes[at + 8] };
    }
    at += 2 + length;
  }
  return null;
}

/// The size in pixels that a picture's header gives, or null.
export function pictureSize(bytes: Uint8Array, type: string): { width: number; height: number } | null {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  try {
    if (type === "png" && bytes.length >= 24) return { width: view.getUint32(16), height: view.getUint32(20) };
    if (type === "gif" && bytes.length >= 10) return { width: view.getUint16(6, true), height: view.getUint16(8, true) };
    if (type === "bmp") return { width: Math.abs(view.getInt32(18, true)), height: Math.abs(view.getInt32(22, true)) };
    if (type === "jpeg") return jpegSize(bytes);
  } catch {
    // A header cut short gives no size.
  }
  return null;
}

/// A picture read for an export: its kind sniffed from the bytes (never taken from the name).
export function exportPicture(bytes: Uint8Array): ExportPicture | null {
  const type = pictureType(bytes);
  if (!type) return null;
  return { type, bytes, ...pictureSize(bytes, type) };
}

/// Reads every path once; a picture that is missing, unreadable or of no known kind is left out.
export async function readPictures(paths: readonly string[], reader: PictureReader): Promise<Map<string, ExportPicture>> {
  const out = new Map<string, ExportPicture>();
  for (const path of new Set(paths)) {
    const bytes = await reader.bytes(path);
    const picture = bytes ? exportPicture(bytes) : null;
    if (picture) out.set(path, picture);
  }
  return out;
}

/// Base64 of bytes.
export function base64Of(bytes: Uint8Array): string {
  let binary = "";
  for (let at = 0; at < bytes.length; at += 0x8000) binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  return btoa(binary);
}

/// A picture as a data URL of its kind.
export function dataUrl(picture: ExportPicture): string {
  return `data:${pictureMime(picture.type)};base64,${base64Of(picture.bytes)}`;
}
