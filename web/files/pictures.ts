// The pictures a document holds, as far as saving needs them; the handling itself lives with the
// page's picture folder.
import { isPicturePath, typeOf } from "../pictures";

export { ImageStore, imageLinksOf, withImageLinks, isPictureBytes, sameBytes } from "../pictures";

/// The picture MIME type of a path by its extension, or null when it names no picture.
export function pictureTypeOf(path: string): string | null {
  return isPicturePath(path) ? typeOf(path) : null;
}
