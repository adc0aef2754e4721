// What a reader makes of the picture bytes a document carries.
import { isTooLarge, pictureOf, type Picture } from "../pictures";
import { notDocument } from "./result";

/// The kind and pixel size of picture bytes, or null when they are no picture this program keeps.
/// Throws a reader error for a picture of more pixels than may be decoded.
export function importedPicture(bytes: Uint8Array): Picture | null {
  const picture = pictureOf(bytes);
  if (picture && isTooLarge(picture)) throw notDocument("It holds a picture too large to read.");
  return picture;
}
