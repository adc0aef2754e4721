// Pictures kept in a light and a dark variant: which shade the page shows, and the file of a
// block picture for that shade.
import { imageVariants, variantPath } from "../../document/style/model";
import { isInsideFolder } from "../../pictures/links";
import type { ImageTheme } from "../core/facets";

/// The shade pictures are chosen for, from the theme the window draws its text in.
export function pictureShade(drawnTheme: string): "light" | "dark" {
  return drawnTheme === "dark" ? "dark" : "light";
}

/// The path a block picture shows in the current shade: its variant when pictures are kept per
/// theme and the variant lies inside the document's folder, else the path itself.
export function themedPath(path: string, settings: unknown, theme: ImageTheme): string {
  const patterns = imageVariants(settings, theme.images);
  if (!patterns) return path;
  const variant = variantPath(path, patterns[theme.theme]);
  return variant !== path && isInsideFolder(variant) ? variant : path;
}
