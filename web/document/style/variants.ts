import { getPath } from "./paths";

/// The application's image setting: whether light and dark variants are used, and their patterns.
export interface ImageThemes {
  separate: boolean;
  light?: string | null;
  dark?: string | null;
}

/// The light and dark file-name patterns of one image.
export interface VariantPatterns {
  light: string;
  dark: string;
}

const appDefaults = { light: "*", dark: "*.dark" };

/// The pattern cleaned of characters no file name may hold, or null unless it has exactly one asterisk.
export function variantPattern(pattern: unknown): string | null {
  if (typeof pattern !== "string") return null;
  const clean = pattern.replace(/[\\:?"<>|]/g, "").trim();
  return clean.split("*").length === 2 ? clean : null;
}

/// The path of a variant: the pattern's asterisk replaced by the file name's stem, extension kept.
export function variantPath(path: string, pattern: string | null | undefined): string {
  if (!pattern || pattern === "*" || /^(https?|data|blob):/i.test(path)) return path;
  const slash = path.lastIndexOf("/");
  const folder = path.slice(0, slash + 1);
  const name = path.slice(slash + 1);
  // The extension starts after the first character so that ".hidden" files keep a stem.
  const dot = name.indexOf(".", 1);
  const stem = dot < 0 ? name : name.slice(0, dot);
  const extension = dot < 0 ? "" : name.slice(dot);
  return folder + pattern.replace("*", () => stem) + extension;
}

/// The light and dark patterns of an image, or null when variants are off for it.
export function imageVariants(settings: unknown, app: ImageThemes | null | undefined): VariantPatterns | null {
  if (!app?.separate) return null;
  const mode = getPath(settings, "theme.separate");
  if (mode === "none") return null;
  const side = (key: "light" | "dark"): string => {
    const own = mode === "custom" ? variantPattern(getPath(settings, `theme.${key}`)) : null;
    return own ?? variantPattern(app[key] ?? appDefaults[key]) ?? "*";
  };
  return { light: side("light"), dark: side("dark") };
}
