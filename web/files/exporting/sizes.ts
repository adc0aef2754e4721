// The sizes of the pictures a text names, for the page view to lay out without decoding them.
import { imageLinksOf, pictureOf, type ImageStore } from "../../pictures";

/// Picture path to its size in pixels, for the pictures of the text the store holds.
export function pictureSizes(text: string, images: ImageStore): Record<string, { width: number; height: number }> {
  const out: Record<string, { width: number; height: number }> = {};
  for (const path of new Set(imageLinksOf(text))) {
    const bytes = images.get(path);
    const picture = bytes ? pictureOf(bytes) : null;
    if (picture) out[path] = { width: picture.width, height: picture.height };
  }
  return out;
}
