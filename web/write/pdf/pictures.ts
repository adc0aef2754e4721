// Pictures in the PDF: the picture table, picture sizes and the shadow bitmaps drawn under them.
import { pngOf } from "../../pictures";
import { shadowRoom, type ShadowPreset } from "../shadows/shadows";
import type { ExportPicture } from "../options";
import type { BuildContext } from "./context";
import type { PdfNode } from "./types";

const engineKinds = new Set(["image/png", "image/jpeg"]);

/// A data URL of bytes.
export function dataUrl(bytes: Uint8Array, type: string): string {
  let text = "";
  for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  return `data:${type};base64,${btoa(text)}`;
}

const named = new WeakMap<BuildContext["images"], Map<string, string>>();

/// The picture of a path as the engine draws it: its name in the picture table (registered once)
/// and its size in pixels; null when the picture is missing or of a kind the PDF cannot hold.
export function enginePicture(path: string, context: BuildContext): { name: string; width: number; height: number } | null {
  const picture = context.pictures.get(path);
  if (!picture || picture.kind === "stand-in" || !(picture.width > 0) || !(picture.height > 0)) return null;
  const own = picture as ExportPicture;
  const drawn = engineKinds.has(own.type)
    ? { bytes: own.bytes, type: own.type }
    : own.png
      ? { bytes: own.png.bytes, type: "image/png" }
      : null;
  if (!drawn) return null;
  let names = named.get(context.images);
  if (!names) named.set(context.images, (names = new Map()));
  let name = names.get(path);
  if (!name) {
    name = `image-${names.size + 1}`;
    names.set(path, name);
    context.images[name] = dataUrl(drawn.bytes, drawn.type);
  }
  return { name, width: picture.width, height: picture.height };
}

/// The size of a picture in points: its own width or its pixels at 0.75 pt, at most `most` wide.
export function blockSize(picture: { width: number; height: number }, own: number | null, most: number) {
  const width = Math.max(1, Math.min(most, own ?? picture.width * 0.75));
  return { width, height: (width * picture.height) / picture.width };
}

/// An image node of a picture sized to fit a width, or null without a drawable picture.
export function pictureImage(path: string, most: number, context: BuildContext): PdfNode | null {
  const picture = enginePicture(path, context);
  if (!picture) return null;
  return { image: picture.name, ...blockSize(picture, null, most) };
}

// The error function after Abramowitz and Stegun, formula 7.1.26.
function erf(x: number): number {
  const sign = x < 0 ? -1 : 1;
  const t = 1 / (1 + 0.3275911 * Math.abs(x));
  const y = 1 - ((((1.061405429 * t - 1.453152027) * t + 1.421413741) * t - 0.284496736) * t + 0.254829592) * t * Math.exp(-x * x);
  return sign * y;
}

function edge(length: number, room: number, sigma: number): Float64Array {
  const count = Math.ceil(length + 2 * room);
  const out = new Float64Array(count);
  const scale = sigma * Math.SQRT2;
  for (let i = 0; i < count; i++) out[i] = (erf((i + 0.5 - room) / scale) - erf((i + 0.5 - room - length) / scale)) / 2;
  return out;
}

/// The PNG of the blurred shadow of a width × height rectangle in points, one sample a point.
export function rectangleShadow(preset: ShadowPreset, width: number, height: number): { bytes: Uint8Array; width: number; height: number } {
  const room = shadowRoom(preset);
  const sigma = preset.blur / 2;
  const across = edge(width, room, sigma);
  const down = edge(height, room, sigma);
  const data = new Uint8Array(across.length * down.length * 4);
  for (let y = 0; y < down.length; y++) {
    for (let x = 0; x < across.length; x++) {
      data[(y * across.length + x) * 4 + 3] = Math.round(255 * preset.light * across[x] * down[y]);
    }
  }
  return { bytes: pngOf({ width: across.length, height: down.length, channels: 4, data }), width: across.length, height: down.length };
}

/// The shadow drawn under a picture of a size: an image placed by its room, or null.
export function shadowNode(
  preset: ShadowPreset | null,
  size: { width: number; height: number },
  shape: { toDataURL?: (type: string) => string } | null | undefined,
  context: BuildContext,
): PdfNode | null {
  if (!preset) return null;
  const room = shadowRoom(preset);
  const name = `shadow-${Object.keys(context.images).length + 1}`;
  let opacity = 1;
  if (shape?.toDataURL) {
    context.images[name] = shape.toDataURL("image/png");
    opacity = preset.light;
  } else {
    context.images[name] = dataUrl(rectangleShadow(preset, size.width, size.height).bytes, "image/png");
  }
  return {
    image: name,
    width: Math.ceil(size.width + 2 * room),
    height: Math.ceil(size.height + 2 * room),
    opacity,
    relativePosition: { x: -room, y: -room + preset.y },
  };
}
