// The export options of a format: the looks, the faces every role is written in, and for the PDF
// the font files of those faces.
import {
  blockRoles,
  boldWeight,
  headerLook,
  headingBoldWeight,
  inlineFace,
  inlines,
  isBoldFace,
  ownFaces,
  parseBlocks,
  textOf,
  type Looks,
} from "../../document";
import type { PaperRecord } from "../../document/style/paper";
import type { FontRecord } from "../../fonts";
import type { ExportOptions } from "../../write/options";
import type { ImageThemes } from "../formats";

/// What the options are made of: the document's look as the settings give it.
export interface ExportLook {
  styles: Looks;
  families: Record<string, string>;
  isHighlightTransparent: boolean;
  paperChecks: { ring: string; fill: string } | null;
  page: Record<string, unknown> | null;
  paper: PaperRecord;
  images: ImageThemes;
}

/// A face a role is written in.
export interface RoleFont {
  family: string;
  weight: number;
}

/// The four faces of a family at a weight and a bold weight.
export type FontFiles = (family: string, weight: number, bold: number) => Promise<FontRecord>;

// A per-block settings comment that sets a face, after blanks, tabs and quote marks.
const ownFaceComment = /^[ \t>]*<!--(?:(?!-->)[\s\S])*?(?:family|weight):/m;

/// Whether the text may hold faces beyond the looks, so its block model has to be read.
export function mayHaveOwnFaces(text: string, looks: Looks): boolean {
  if (ownFaceComment.test(text)) return true;
  return text.includes("|") && !isBoldFace(looks, undefined, headerLook(looks, undefined));
}

/// Every role's face (the image role's by its caption), the inline roles that have one, and the
/// own faces of the text's blocks under their keys.
export function roleFonts(looks: Looks, text: string): Map<string, RoleFont> {
  const out = new Map<string, RoleFont>();
  for (const role of blockRoles) {
    const font = textOf(role, looks[role] ?? {}).font;
    out.set(role, { family: font?.family ?? "", weight: font?.weight ?? 400 });
  }
  for (const role of inlines) {
    const face = inlineFace(looks, role);
    if (face) out.set(role, { family: face.family ?? "", weight: face.weight ?? 400 });
  }
  if (mayHaveOwnFaces(text, looks)) {
    for (const face of ownFaces(parseBlocks(text).blocks, looks)) out.set(face.key, { family: face.family, weight: face.weight });
  }
  return out;
}

/// The bold weight a role's face is fetched with.
export function boldOf(role: string, weight: number): number {
  const isHeading = role.startsWith("heading.") || role.startsWith("own heading.");
  if (isHeading) return headingBoldWeight(weight);
  return role === "bold" ? weight : boldWeight(weight);
}

/// The export options of a format; for the PDF a font that cannot be fetched is left to the
/// writer's embedded faces and its message handed to `onFallback`.
export async function exportOptions(
  format: string,
  look: ExportLook,
  text: string,
  values: { file: string | null; date: string | null },
  fontFiles: FontFiles,
  onFallback?: (messages: string) => void,
): Promise<ExportOptions> {
  const fonts = roleFonts(look.styles, text);
  const fontNames: Record<string, string | null> = {};
  for (const [role, font] of fonts) fontNames[role] = font.family === "" ? null : font.family;
  const options: ExportOptions = {
    styles: look.styles,
    fontNames,
    page: look.page,
    paper: look.paper,
    file: values.file,
    date: values.date,
    isHighlightTransparent: look.isHighlightTransparent,
    imageThemes: { ...look.images },
  };
  if (format !== "pdf") return options;
  const entries = [...fonts];
  const fetched = await Promise.allSettled(entries.map(([role, font]) => fontFiles(font.family, font.weight, boldOf(role, font.weight))));
  const records: Record<string, FontRecord> = {};
  const failures = new Set<string>();
  fetched.forEach((result, at) => {
    if (result.status === "fulfilled") records[entries[at][0]] = result.value;
    else failures.add(messageOf(result.reason));
  });
  if (failures.size > 0) onFallback?.([...failures].join("\n"));
  return { ...options, fonts: records, ...(look.paperChecks ? { checks: look.paperChecks } : {}) };
}

/// A failure's message, else its kind, else its text.
export function messageOf(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  const { message, kind } = (failure ?? {}) as { message?: unknown; kind?: unknown };
  if (typeof message === "string" && message !== "") return message;
  if (typeof kind === "string" && kind !== "") return kind;
  return String(failure);
}
