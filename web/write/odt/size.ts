import { getPath } from "../../document/style/model";
import type { ExportPicture, ExportOptions } from "../options";

/// The picture of a path when the export has its bytes; null for a missing or measured-only one.
export function pictureAt(options: ExportOptions, path: string): ExportPicture | null {
  const picture = options.pictures?.get(path);
  return picture && picture.kind !== "stand-in" && "bytes" in picture && picture.bytes.length > 0 ? picture : null;
}

/// The shown size of a picture in points: its own width when set, else its pixels at 96 dpi,
/// held to the widest it may be with its proportions kept.
export function shownSize(
  picture: { width: number; height: number },
  settings: unknown,
  widest: number,
): { width: number; height: number } {
  const own = getPath(settings, "width");
  const natural = picture.width > 0 ? picture.width * 0.75 : widest;
  const ratio = picture.width > 0 && picture.height > 0 ? picture.height / picture.width : 0.75;
  let width = typeof own === "number" && own > 0 ? own : natural;
  if (widest > 0 && width > widest) width = widest;
  width = Math.max(1, width);
  return { width, height: Math.max(1, width * ratio) };
}

/// The size of a picture in a line of text: as high as the line, at most the widest.
export function inlineSize(picture: { width: number; height: number }, size: number, widest: number): { width: number; height: number } {
  const ratio = picture.width > 0 && picture.height > 0 ? picture.width / picture.height : 1;
  let height = size * 1.25;
  let width = height * ratio;
  if (widest > 0 && width > widest) {
    width = widest;
    height = width / ratio;
  }
  return { width: Math.max(1, width), height: Math.max(1, height) };
}

/// The size of a picture that fills a width (a picture alone in a cell), proportions kept.
export function filledSize(picture: { width: number; height: number }, width: number): { width: number; height: number } {
  const ratio = picture.width > 0 && picture.height > 0 ? picture.height / picture.width : 0.75;
  const shown = Math.max(1, width);
  return { width: shown, height: Math.max(1, shown * ratio) };
}
