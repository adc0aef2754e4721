// Large pictures made smaller before they enter a document.
import { isTooLarge, pictureOf } from "./sniff";

const shrinkTypes = new Set(["image/jpeg", "image/png", "image/webp"]);
const extensions: Record<string, string> = { "image/jpeg": "jpg", "image/png": "png", "image/webp": "webp" };

/// The pixel size the web view decodes the bytes to; null for SVG, GIF and what it cannot decode.
export async function imageSize(bytes: Uint8Array, type: string): Promise<{ width: number; height: number } | null> {
  if (type === "image/svg+xml" || type === "image/gif") return null;
  const sniffed = pictureOf(bytes);
  if (sniffed && (sniffed.kind === "svg" || sniffed.kind === "gif")) return null;
  if (sniffed && isTooLarge(sniffed)) return null;
  try {
    const bitmap = await createImageBitmap(new Blob([bytes.slice().buffer as ArrayBuffer], { type }));
    const size = { width: bitmap.width, height: bitmap.height };
    bitmap.close();
    return size;
  } catch {
    return null;
  }
}

function drawn(source: CanvasImageSource, width: number, height: number): OffscreenCanvas {
  const canvas = new OffscreenCanvas(width, height);
  const context = canvas.getContext("2d")!;
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = "high";
  context.drawImage(source, 0, 0, width, height);
  return canvas;
}

/// The picture redrawn at a width in pixels: halved while that stays at least twice the target,
/// then drawn at the target; JPEG, PNG and WebP keep their type, others become JPEG.
export async function shrinkImage(
  record: { name: string; bytes: Uint8Array; type: string },
  width: number,
): Promise<{ name: string; bytes: Uint8Array; type: string }> {
  const sniffed = pictureOf(record.bytes);
  if (sniffed && isTooLarge(sniffed)) throw new Error("The picture has too many pixels.");
  const bitmap = await createImageBitmap(new Blob([record.bytes.slice().buffer as ArrayBuffer], { type: record.type }));
  const height = Math.max(1, Math.round((bitmap.height * width) / bitmap.width));
  let image: CanvasImageSource = bitmap;
  let [w, h] = [bitmap.width, bitmap.height];
  while (w / 2 >= width * 2) {
    [w, h] = [Math.round(w / 2), Math.round(h / 2)];
    image = drawn(image, w, h);
  }
  const canvas = drawn(image, width, height);
  bitmap.close();
  const asked = shrinkTypes.has(record.type) ? record.type : "image/jpeg";
  const blob = await canvas.convertToBlob({ type: asked, quality: 0.9 });
  const type = shrinkTypes.has(blob.type) ? blob.type : "image/png";
  const dot = record.name.lastIndexOf(".");
  const name = (dot > 0 ? record.name.slice(0, dot) : record.name) + "." + extensions[type];
  return { name, bytes: new Uint8Array(await blob.arrayBuffer()), type };
}
