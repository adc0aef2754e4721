// One font service for the page: the editor, the exports and the format sidebar share its caches
// of font files and weights instead of each reading the same files again.
import platform from "../platform";
import { createFonts, fetchBytes } from "./fonts";

let shared: ReturnType<typeof createFonts> | null = null;

/// The page's font service, made when first asked for.
export function pageFonts(): ReturnType<typeof createFonts> {
  shared ??= createFonts({ platform, fetchBytes, isApp: platform.isApp });
  return shared;
}
