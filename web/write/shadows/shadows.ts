import type { Block } from "../../document/blocks/types";
import type { Look, Looks } from "../../document/looks/types";
import { ownStyle } from "../../document/looks/looks";
import { isTooLarge } from "../../pictures";

/// A drop shadow preset: offset down and blur in points, opacity in the light and dark theme.
export interface ShadowPreset {
  y: number;
  blur: number;
  light: number;
  dark: number;
}

/// The presets the image look's `shadow` names.
export const shadowPresets: Readonly<Record<string, ShadowPreset>> = Object.freeze({
  narrow: Object.freeze({ y: 1.5, blur: 6, light: 0.35, dark: 0.5 }),
  wide: Object.freeze({ y: 4, blur: 16, light: 0.35, dark: 0.5 }),
});

/// The preset a shadow word names, or null.
export function shadowPreset(word: string | null | undefined): ShadowPreset | null {
  return word && Object.hasOwn(shadowPresets, word) ? shadowPresets[word] : null;
}

/// The preset of a look, or null.
export function lookShadow(look: Look | null | undefined): ShadowPreset | null {
  return shadowPreset(look?.shadow);
}

/// The room a shadow bitmap needs around the picture, in points.
export function shadowRoom(preset: ShadowPreset): number {
  return Math.ceil(preset.blur * 1.5);
}

/// The opacity as CSS that follows the theme through `--image-shadow-dark` (0 light, 1 dark).
export function opacityCss(preset: ShadowPreset): string {
  return `calc(${preset.light} + ${(preset.dark - preset.light).toFixed(2)} * var(--image-shadow-dark, 0))`;
}

/// The CSS box shadow of a preset word; "none" without a preset.
export function boxShadow(word: string | null | undefined, followsTheme = false): string {
  const preset = shadowPreset(word);
  if (!preset) return "none";
  return `0 ${preset.y}pt ${preset.blur}pt rgb(0 0 0 / ${followsTheme ? opacityCss(preset) : preset.light})`;
}

/// The CSS drop-shadow filter of a preset word; "none" without a preset.
export function dropShadow(word: string | null | undefined): string {
  const preset = shadowPreset(word);
  if (!preset) return "none";
  return `drop-shadow(0 ${preset.y}pt ${preset.blur / 2}pt rgb(0 0 0 / ${preset.light}))`;
}

/// A decoded picture as canvases draw it.
export type Drawable = CanvasImageSource & { readonly width: number; readonly height: number };

/// Makes a canvas of a size; the page's own by default.
export type CanvasMaker = (width: number, height: number) => HTMLCanvasElement | OffscreenCanvas | null;

const pageCanvas: CanvasMaker = (width, height) => {
  if (typeof document === "undefined") return null;
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return canvas;
};

function naturalSize(picture: Drawable): { width: number; height: number } {
  const image = picture as Partial<HTMLImageElement>;
  return { width: image.naturalWidth || picture.width, height: image.naturalHeight || picture.height };
}

/// Whether a decoded picture has transparent pixels: its corners, then a copy of at most
/// 128 pixels a side, count alpha below 250 as transparent; false when it cannot be drawn.
export function isTransparent(picture: Drawable, makeCanvas: CanvasMaker = pageCanvas): boolean {
  try {
    const { width, height } = naturalSize(picture);
    if (!width || !height) return false;
    const scale = Math.min(1, 128 / Math.max(width, height));
    const w = Math.max(2, Math.round(width * scale));
    const h = Math.max(2, Math.round(height * scale));
    const canvas = makeCanvas(w, h);
    const context = canvas?.getContext("2d", { willReadFrequently: true }) as CanvasRenderingContext2D | null;
    if (!context) return false;
    const corners: [number, number, number, number][] = [
      [0, 0, 0, 0],
      [width - 1, 0, 1, 0],
      [0, height - 1, 0, 1],
      [width - 1, height - 1, 1, 1],
    ];
    for (const [sx, sy, dx, dy] of corners) context.drawImage(picture, sx, sy, 1, 1, dx, dy, 1, 1);
    const corner = context.getImageData(0, 0, 2, 2).data;
    for (let i = 3; i < corner.length; i += 4) if (corner[i] < 250) return true;
    context.clearRect(0, 0, w, h);
    context.drawImage(picture, 0, 0, w, h);
    const data = context.getImageData(0, 0, w, h).data;
    // The last row and column are left out: scaling blends them with the canvas's empty edge.
    for (let y = 0; y < Math.max(1, h - 1); y++) {
      for (let x = 0; x < Math.max(1, w - 1); x++) if (data[(y * w + x) * 4 + 3] < 250) return true;
    }
    return false;
  } catch {
    // A tainted canvas cannot be read: such a picture is taken as opaque.
    return false;
  }
}

/// A canvas holding only the blurred shadow of a picture's shape, with `room` around it; the
/// picture itself is drawn a canvas width to the left, so only its shadow falls inside.
export function shapeShadow(
  picture: Drawable,
  size: { blur: number; width: number; height: number; room: number },
  makeCanvas: CanvasMaker = pageCanvas,
): HTMLCanvasElement | OffscreenCanvas | null {
  const width = Math.ceil(size.width + 2 * size.room);
  const height = Math.ceil(size.height + 2 * size.room);
  const canvas = makeCanvas(width, height);
  const context = canvas?.getContext("2d") as CanvasRenderingContext2D | null;
  if (!canvas || !context) return null;
  context.shadowColor = "black";
  context.shadowBlur = size.blur;
  context.shadowOffsetX = width;
  context.shadowOffsetY = 0;
  context.drawImage(picture, size.room - width, size.room, size.width, size.height);
  return canvas;
}

/// A picture of the export as the shadow preparation reads it: its MIME type, bytes and size when known.
export interface ShadowPicture {
  type: string;
  bytes: Uint8Array;
  width?: number;
  height?: number;
  shape?: Drawable | null;
}

/// Decodes picture bytes of a type into something canvases draw.
export type Decoder = (bytes: Uint8Array, type: string) => Promise<Drawable>;

const pageDecoder: Decoder = async (bytes, type) => createImageBitmap(new Blob([bytes as Uint8Array<ArrayBuffer>], { type }));

/// The paths of image blocks, at the top and in quotes at any depth, whose look casts a shadow.
export function shadowedPaths(blocks: readonly Block[], looks: Looks): string[] {
  const out: string[] = [];
  const visit = (list: readonly Block[]) => {
    for (const block of list) {
      if (block.type === "quote") visit(block.blocks);
      else if (block.type === "image" && lookShadow(ownStyle(looks, "image", block.settings))) out.push(block.path);
    }
  };
  visit(blocks);
  return [...new Set(out)];
}

/// Marks the transparent pictures that cast a shadow with their shape (at most 1,200 pixels long).
export async function readShapes(
  blocks: readonly Block[],
  looks: Looks,
  pictures: ReadonlyMap<string, ShadowPicture>,
  decode: Decoder = pageDecoder,
  makeCanvas: CanvasMaker = pageCanvas,
): Promise<void> {
  if (!makeCanvas(1, 1)) return;
  for (const path of shadowedPaths(blocks, looks)) {
    const picture = pictures.get(path);
    // The pixel limit holds before decoding: a picture above it casts the plain rectangle shadow.
    if (!picture || picture.type === "image/jpeg" || isTooLarge({ width: picture.width ?? 0, height: picture.height ?? 0 })) continue;
    try {
      const decoded = await decode(picture.bytes, picture.type);
      if (!isTransparent(decoded, makeCanvas)) continue;
      const { width, height } = naturalSize(decoded);
      const scale = Math.min(1, 1200 / Math.max(width, height));
      const w = Math.max(1, Math.round(width * scale));
      const h = Math.max(1, Math.round(height * scale));
      const canvas = makeCanvas(w, h);
      const context = canvas?.getContext("2d") as CanvasRenderingContext2D | null;
      if (!canvas || !context) continue;
      context.drawImage(decoded, 0, 0, w, h);
      picture.shape = canvas as Drawable;
    } catch {
      // A picture that cannot be decoded casts the plain rectangle shadow.
    }
  }
}
