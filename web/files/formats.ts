// The small vocabulary of documents on disk: the formats a document is opened from and saved
// to, paths and links between a document and its pictures, picture variants and copy names.
import { readBlockSettings } from "../document";
import { isInsideFolder } from "../pictures";

export { isInsideFolder };
import { liveName, say } from "../words";
import type { SaveFormat } from "../platform/types";
import { sampleText } from "./sample";
import { writerFormats } from "../write/export";

/// A format of the save dialog: its extensions (the first its own) and its name in the current language.
export type FormatRecord = SaveFormat;

function formatOf(...extensions: string[]): FormatRecord {
  return liveName({ extensions }, () => say("formats." + extensions[0])) as FormatRecord;
}

/// The formats read by conversion.
export const importFormats: readonly FormatRecord[] = [
  formatOf("rtf"),
  formatOf("docx"),
  formatOf("odt"),
  formatOf("pdf"),
  formatOf("html", "htm"),
];

/// The formats that keep a document with its pictures.
export const bundleFormats: readonly FormatRecord[] = [formatOf("textpack"), formatOf("textbundle")];

/// The Markdown format as the facade's Markdown-only save dialog offers it.
export const markdownFormat: FormatRecord = formatOf("md", "markdown", "txt");

/// The format groups of the save dialog; TextBundle only when asked for.
export function formatGroups(withTextBundle: boolean): FormatRecord[][] {
  const first = [formatOf("md"), bundleFormats[0], ...(withTextBundle ? [bundleFormats[1]] : [])];
  const second = ["pdf", "docx", "odt", "rtf", "txt", "html"].map((extension) => formatOf(extension));
  return [first, second];
}

/// The formats whose writers are built: Markdown, the bundles and every writer that is there.
export const writtenFormats: ReadonlySet<string> = new Set(["md", "textpack", "textbundle", ...writerFormats()]);

/// Whether a format of the save dialog can be written today.
export function isWritten(format: FormatRecord): boolean {
  return writtenFormats.has(format.extensions[0]);
}

/// The formats of `formatGroups` that can be written, as one list.
export function writableFormats(withTextBundle: boolean): FormatRecord[] {
  return formatGroups(withTextBundle).flat().filter(isWritten);
}

/// The extensions the Open dialog offers beside Markdown's.
export const openExtensions: readonly string[] = [...importFormats.flatMap((format) => format.extensions), "textpack", "textbundle"];

/// A format written as text: saving into it makes a Markdown document.
export function isTextFormat(format: string): boolean {
  return format === "md" || format === "markdown" || format === "txt";
}

/// A format that keeps a document together with its pictures.
export function isBundleFormat(format: string): boolean {
  return format === "textpack" || format === "textbundle";
}

/// A format whose document settings line is written into the text before a save.
export function keepsStyleInText(format: string): boolean {
  return format === "md" || format === "markdown" || isBundleFormat(format);
}

/// Whether a path is read by conversion.
export function isImportPath(path: string): boolean {
  const extension = extensionOf(path);
  return importFormats.some((format) => format.extensions.includes(extension));
}

/// The text after the last "." of a path when no separator follows it, in lower case; "" for none.
export function extensionOf(path: string): string {
  const dot = path.lastIndexOf(".");
  if (dot < 0 || /[\\/]/.test(path.slice(dot))) return "";
  return path.slice(dot + 1).toLowerCase();
}

/// The extension of a name as written, without lower-casing; "" for none.
export function writtenExtensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 || /[\\/]/.test(name.slice(dot)) ? "" : name.slice(dot + 1);
}

/// A file name without its last extension; the whole name when nothing would be left.
export function stemOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot <= 0 ? name : name.slice(0, dot);
}

/// The path up to and including its last separator ("" when it has none); null for null.
export function folderOf(path: string | null): string | null {
  if (path === null) return null;
  return path.slice(0, Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

/// The last component of a path.
export function nameOf(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

const slashed = (path: string) => path.replace(/\\/g, "/");

/// The link text for a file as seen from a document (the file path itself without a document).
export function relativePath(file: string, document: string | null): string {
  const target = slashed(file);
  if (document === null) return target;
  const folder = folderOf(slashed(document))!;
  if (folder !== "" && target.startsWith(folder)) return target.slice(folder.length);
  // The folder must lie two levels below the root, so "../" never leads to the root itself.
  if (/^(?:[A-Za-z]:)?(?:\/[^/]+){2,}\/$/.test(folder)) {
    const parent = folder.slice(0, folder.slice(0, -1).lastIndexOf("/") + 1);
    const rest = target.startsWith(parent) ? target.slice(parent.length) : null;
    if (rest !== null && rest.includes("/")) return "../" + rest;
  }
  return target;
}

const isAbsolute = (link: string) => /^[\\/]/.test(link) || /^[A-Za-z]:[\\/]/.test(link);
const hasScheme = (link: string) => /^[A-Za-z][A-Za-z0-9+.-]*:/.test(link);

/// The file path a link names, or null (a web address, or a relative link without a document).
export function resolvePath(link: string, document: string | null): string | null {
  if (isAbsolute(link)) return link;
  if (document === null || hasScheme(link)) return null;
  const segments: string[] = [];
  for (const segment of (slashed(folderOf(document)!) + link).split("/")) {
    if (segment === "..") {
      if (segments.length > 1) segments.pop();
    } else if (segment !== ".") segments.push(segment);
  }
  return segments.join("/");
}

/// The copy-name pattern of the factory settings.
export const defaultCopyPattern = "* - YYMMDD - HHmmss";

const copyTokens = ["YYYY", "YY", "MM", "DD", "HH", "mm", "ss", "*"] as const;
const unsafeInName = /[/\\:?"<>|]/g;

/// The name of a copy of a document (its stem) made at a moment, after a pattern.
export function copyName(stem: string, moment: Date, pattern: string): string {
  let cleaned = pattern.replace(unsafeInName, "").trim();
  // A pattern with nothing left would name the copy by its extension alone, a hidden file.
  if (cleaned === "") cleaned = defaultCopyPattern;
  const two = (value: number) => String(value).padStart(2, "0");
  const values: Record<(typeof copyTokens)[number], string> = {
    YYYY: String(moment.getFullYear()),
    YY: two(moment.getFullYear() % 100),
    MM: two(moment.getMonth() + 1),
    DD: two(moment.getDate()),
    HH: two(moment.getHours()),
    mm: two(moment.getMinutes()),
    ss: two(moment.getSeconds()),
    "*": stem,
  };
  let name = "";
  for (let at = 0; at < cleaned.length;) {
    const token = copyTokens.find((each) => cleaned.startsWith(each, at));
    name += token ? values[token] : cleaned[at];
    at += token ? token.length : 1;
  }
  return name;
}

/// The path of a picture's variant after a file-name pattern ("*" stands for the stem).
export function variantPath(path: string, pattern: string): string {
  if (pattern === "" || pattern === "*" || /^(?:https?|data|blob):/i.test(path)) return path;
  const cut = path.lastIndexOf("/") + 1;
  const file = path.slice(cut);
  const dot = file.indexOf(".", 1);
  const [stem, rest] = dot < 0 ? [file, ""] : [file.slice(0, dot), file.slice(dot)];
  return path.slice(0, cut) + pattern.replace("*", stem) + rest;
}

/// The user's picture-variant settings.
export interface ImageThemes {
  separate?: boolean;
  light?: string;
  dark?: string;
}

/// The light and dark patterns of one picture.
export interface VariantPatterns {
  light: string;
  dark: string;
}

function validPattern(pattern: unknown): pattern is string {
  if (typeof pattern !== "string") return false;
  return (
    pattern
      .replace(/[\\:?"<>|]/g, "")
      .trim()
      .split("*").length === 2
  );
}

const pictureLine = /^[ \t>]*!\[[^\]\n]*\]\(\s*(<[^>\n]*>|[^\s)]+)(?:\s+(?:"[^"\n]*"|'[^'\n]*'))?\s*\)[ \t]*$/;

function ownTheme(line: string | undefined): Record<string, unknown> | null {
  if (line === undefined || !line.includes("<!--")) return null;
  const settings = readBlockSettings(line, "image") as { theme?: Record<string, unknown> } | null;
  return settings?.theme ?? null;
}

/// Each picture link of the text's picture lines with its variant patterns.
export function themedPictures(text: string, settings: ImageThemes, onlyOwn: boolean): Map<string, VariantPatterns[]> {
  const pictures = new Map<string, VariantPatterns[]>();
  const lines = text.split("\n").map((line) => line.replace(/\r$/, ""));
  lines.forEach((line, index) => {
    const match = pictureLine.exec(line);
    if (!match) return;
    const own = ownTheme(lines[index - 1]);
    if (onlyOwn && own?.separate === undefined) return;
    if (own?.separate === "none") return;
    const shade = (key: "light" | "dark") => {
      if (own?.separate === "custom" && validPattern(own[key])) return own[key] as string;
      return validPattern(settings[key]) ? settings[key]! : "*";
    };
    const target = match[1].startsWith("<") ? match[1].slice(1, -1) : match[1];
    pictures.set(target, [...(pictures.get(target) ?? []), { light: shade("light"), dark: shade("dark") }]);
  });
  return pictures;
}

/// The variant paths of the text's pictures that differ from the pictures themselves, each once;
/// only variants inside the document's folder count.
export function themeVariantPaths(
  text: string,
  settings: ImageThemes,
  shades: readonly (keyof VariantPatterns)[] = ["light", "dark"],
): string[] {
  const paths = new Set<string>();
  for (const [picture, records] of themedPictures(text, settings, false)) {
    for (const record of records) {
      for (const shade of shades) {
        const variant = variantPath(picture, record[shade]);
        if (variant !== picture && isInsideFolder(variant)) paths.add(variant);
      }
    }
  }
  return [...paths];
}

/// The name of a new document.
export function untitledName(): string {
  return say("untitled");
}

/// Where the page runs: inside the program, or in a plain browser with its address's query.
export interface PageWhere {
  isApp: boolean;
  search?: string;
}

/// The document a page starts with.
export function initialDocument(where: PageWhere): { name: string; text: string } {
  if (where.isApp) return { name: untitledName(), text: "" };
  const given = new URLSearchParams(where.search ?? "").get("document");
  return given !== null ? { name: "test.md", text: given } : { name: "basic.md", text: sampleText };
}
