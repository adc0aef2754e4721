// What every piece of the writer reads: the looks on paper, family names, pictures, the text
// width and the relationships being counted.
import type { Block } from "../../document/blocks/types";
import { ownFontKey, points } from "../../document/looks/derived";
import { ownStyle } from "../../document/looks/looks";
import type { Look, Looks } from "../../document/looks/types";
import { getPath, pathsOf } from "../../document/style/model";
import type { ExportPicture, StandInPicture } from "../options";
import type { Relations } from "./parts";
import type { Indent, RunProps, Spacing } from "./props";
import { hexOf, justification, twips } from "./xml";

/// The state of one export.
export interface Context {
  looks: Looks;
  fontNames: Readonly<Record<string, string | null>>;
  pictures: ReadonlyMap<string, ExportPicture | StandInPicture | null>;
  relations: Relations;
  /// The text width in points.
  textWidth: number;
  /// The blocks that start a new page.
  breaks: ReadonlySet<Block>;
}

/// The family a file names for a role or own face key, or null (the interface font, or none known).
export function fontName(context: Context, key: string): string | null {
  const name = Object.hasOwn(context.fontNames, key) ? context.fontNames[key] : undefined;
  if (typeof name === "string" && name !== "") return name;
  if (name === null) return null;
  const family = context.looks[key]?.font?.family;
  return typeof family === "string" && family !== "" && !family.startsWith("\0") ? family : null;
}

/// A picture that can be written (stand-ins and missing pictures are not).
export function pictureAt(context: Context, path: string): ExportPicture | null {
  const picture = context.pictures.get(path);
  return picture && picture.kind !== "stand-in" && "bytes" in picture ? picture : null;
}

/// A look's line height as an automatic line spacing, or null.
export function lineOf(look: Look | null | undefined): number | null {
  const height = look?.line?.height;
  return typeof height === "number" && height > 0 ? Math.round((height / 1.2) * 240) : null;
}

/// What a block's own settings write.
export interface Own {
  look: Look;
  spacing: Spacing;
  indent: Indent | null;
  jc: string | null;
  run: RunProps;
}

/// The own settings of a block of a role, or null when it has none.
export function ownOf(context: Context, role: string, settings: unknown): Own | null {
  if (!settings || pathsOf(settings).length === 0) return null;
  const look = ownStyle(context.looks, role, settings);
  const sizes = points(look);
  const sets = (path: string) => getPath(settings, path) != null;
  const indent = sets("margin.left") || sets("margin.right") || sets("indent.first");
  const weight = look.font?.weight ?? 400;
  const family = look.font?.family;
  const run: RunProps = {};
  if (sets("font.family") && typeof family === "string")
    run.font = fontName(context, ownFontKey(role, { family, weight })) ?? (family.startsWith("\0") ? null : family);
  if (weight >= 600) run.bold = true;
  else if (role.startsWith("heading.")) run.bold = false;
  if (sets("font.size") && look.sizePt) run.size = Math.round(look.sizePt * 2);
  if (sets("letter.spacing") || sets("font.size")) run.spacing = twips(sizes.letter.spacing);
  if (sets("color")) run.color = hexOf(look.color);
  return {
    look,
    spacing: { before: twips(sizes.margin.top), after: twips(sizes.margin.bottom), line: lineOf(look) },
    indent: indent ? { left: twips(sizes.margin.left), right: twips(sizes.margin.right), firstLine: twips(sizes.indent.first) } : null,
    // Unset, the alignment is the style's.
    jc: !sets("align") ? null : role === "table" ? "left" : justification(look.align),
    run,
  };
}

/// The role whose look decides whether a paragraph style starts a new page; null for styles that never do.
const styleRoles: Record<string, string> = {
  Normal: "text",
  ListParagraph: "text",
  Quote: "quote",
  ListNumber: "list.number",
  ListBullet: "list.bullet",
  TaskList: "list.task",
  SourceCode: "code.block",
  Figure: "image",
};

/// Whether a paragraph style starts a new page.
export function styleBreaks(looks: Looks, style: string | null): boolean {
  const role = style === null ? "text" : /^Heading[1-6]$/.test(style) ? `heading.${style.slice(7)}` : styleRoles[style];
  return role !== undefined && looks[role]?.break?.before === "page";
}

/// The page-break mark of a paragraph relative to its style.
export function breakMark(isStyleBreaking: boolean, isBlockBreaking: boolean): string {
  if (isBlockBreaking && !isStyleBreaking) return "<w:pageBreakBefore/>";
  if (isStyleBreaking && !isBlockBreaking) return '<w:pageBreakBefore w:val="0"/>';
  return "";
}
