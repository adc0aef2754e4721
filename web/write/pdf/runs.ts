// Inline runs as engine text pieces: inline roles, colours, links and a font per character.
import { highlightOf, lightOf, type Run } from "../../document";
import { regionCovers, type FontRecord, type Region } from "../../fonts";
import { safeHref } from "../html/escape";
import type { BuildContext } from "./context";
import type { PdfNode } from "./types";
import type { RoleRecord } from "./roles";

/// The fixed colours of the PDF.
export const colors = {
  text: "#1b1e24",
  secondary: "#6b7280",
  lines: "#d1d5db",
  code: "#f3f4f6",
  link: "#0057d9",
};

/// A face: the engine family, its font record when it has its own files, and the family for
/// characters it lacks.
export interface Face {
  family: string;
  font: FontRecord | null;
  fallback: string;
}

/// The engine family of a region's embedded face.
export const regionFamily = (region: Region) => `Noto${region}`;

function regionOfCode(code: number, regions: readonly Region[]): Region | null {
  for (const region of regions) if (regionCovers(region, code)) return region;
  return null;
}

/// Splits text into pieces by the family that draws each character, recording the families used.
export function splitByFont(text: string, face: Face, context: Pick<BuildContext, "regions" | "used">): { text: string; font: string }[] {
  const out: { text: string; font: string }[] = [];
  // A text repeats few characters, and each one's family is looked up once.
  const families = new Map<number, string>();
  for (const ch of text) {
    const code = ch.codePointAt(0)!;
    let family = families.get(code);
    if (family === undefined) {
      family = face.family;
      if (code >= 0x21 && !face.font?.has(code)) {
        const region = regionOfCode(code, context.regions);
        if (region) family = regionFamily(region);
        else if (face.font) family = face.fallback;
      }
      families.set(code, family);
    }
    const last = out[out.length - 1];
    if (last && last.font === family) last.text += ch;
    else out.push({ text: ch, font: family });
  }
  for (const piece of out) context.used.add(piece.font);
  return out;
}

/// The face of a block role.
export function faceOf(role: RoleRecord): Face {
  return { family: role.family, font: role.font, fallback: role.fallback };
}

/// The marks a placeholder character carries for an inline picture.
export const placeholderMark = "\u2060";

/// An inline picture's size in points for a font size: 1.25 em high, its width in proportion.
export function inlineSize(picture: { width: number; height: number }, size: number) {
  const height = 1.25 * size;
  return { width: picture.height > 0 ? (height * picture.width) / picture.height : height, height };
}

/// The engine text pieces of runs in a role.
export function runPieces(runs: readonly Run[], context: BuildContext, role: RoleRecord): PdfNode[] {
  const out: PdfNode[] = [];
  const face = faceOf(role);
  const isCodeBlock = role.role === "code.block";
  const textFamily = context.roles.text.family;
  for (const run of runs) {
    if (run.isBreak) {
      out.push({ text: "\n", font: face.family });
      continue;
    }
    const style: PdfNode = {};
    if (run.isBold && !context.isHeavy) style.bold = true;
    if (run.isItalic) style.italics = true;
    const decoration = [run.isUnderline && "underline", run.isStrike && "lineThrough"].filter(Boolean);
    if (decoration.length) style.decoration = decoration.length === 1 ? decoration[0] : decoration;
    let runFace = face;
    let scale = 1;
    let spacing: number | null = null;
    if (!isCodeBlock) {
      const names = [
        run.isBold && "bold",
        run.isItalic && "italic",
        run.isStrike && "strikethrough",
        run.link && "link",
        run.isCode && "code.inline",
      ];
      for (const name of names) {
        if (!name) continue;
        const inline = context.inlines[name];
        if (!inline) continue;
        scale *= inline.scale;
        if (inline.letterSpacing !== null) spacing = inline.letterSpacing;
        if (inline.color) style.color = inline.color;
        const isCode = name === "code.inline";
        if (inline.family && (inline.font || isCode) && (inline.isOwn || role.family === textFamily)) {
          runFace = { family: inline.family, font: inline.font, fallback: inline.fallback };
        }
      }
      if (scale !== 1 || spacing !== null) {
        style.fontSize = role.size * scale;
        style.characterSpacing = spacing === null ? role.letterSpacing * scale : (style.fontSize * spacing) / 100;
      }
    }
    if (run.isCode && !run.link) style.background = colors.code;
    if (run.link) {
      // Only the link schemes the HTML export writes become link targets: a file or script
      // address in a document must not be one click away in its PDF.
      const target = safeHref(run.link);
      if (target !== null) style.link = target;
      style.color = context.inlines.link?.color ?? colors.link;
    }
    if (run.color) style.color = lightOf(run.color);
    if (run.background) style.background = highlightOf(run.background);
    if (run.image && context.pictures.get(run.image.path)) {
      out.push(placeholder(run.image.path, context, role.size * scale, style));
      continue;
    }
    // A picture missing from the picture map shows its alt text.
    const text = run.image ? run.image.alt : run.text;
    for (const piece of splitByFont(text, runFace, context)) out.push({ ...style, text: piece.text, font: piece.font });
  }
  return out;
}

// An inline picture keeps its room on the line with one invisible character as wide as the
// picture; the picture is drawn there once the first layout has found the place.
function placeholder(path: string, context: BuildContext, size: number, style: PdfNode): PdfNode {
  const picture = context.pictures.get(path)!;
  const { width, height } = inlineSize(picture, size);
  const id = `picture-${context.inlinePictures.length + 1}`;
  context.inlinePictures.push({ id, path, width, height });
  return {
    text: placeholderMark,
    fontSize: 0.01,
    characterSpacing: width,
    font: context.roles.text.family,
    _picture: id,
    _pictureHeight: height,
  };
}
