import { pictureOf } from "../../pictures";
import type { Drawable } from "../shadows/shadows";

/// A picture as the writers take it: its MIME type, bytes, size in pixels when known, and its shape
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

/// A picture read for an export: its kind sniffed from the bytes (never taken from the name).
export function exportPicture(bytes: Uint8Array): ExportPicture | null {
  const picture = pictureOf(bytes);
  if (!picture) return null;
  // An SVG is left to size itself: its sniffed size may be a stand-in for one it does not declare.
  if (picture.kind === "svg") return { type: picture.type, bytes };
  return { type: picture.type, bytes, width: picture.width, height: picture.height };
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

/// A picture as a data URL of its type.
export function dataUrl(picture: ExportPicture): string {
  return `data:${picture.type};base64,${base64Of(picture.bytes)}`;
}
