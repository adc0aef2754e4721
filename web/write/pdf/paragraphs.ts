// Paragraph styles and text nodes, shared by every kind of block.
import { ownFontKey, ownStyle, type Look, type Run } from "../../document";
import type { BuildContext } from "./context";
import type { PdfNode } from "./types";
import { roleRecord, type RoleRecord } from "./roles";
import { colors, runPieces } from "./runs";

/// The paragraph style of a role: size, line height, spacing, alignment, colour, margins and indent.
export function paragraphStyle(role: RoleRecord, context: BuildContext): PdfNode {
  const isInList = context.depth > 0;
  return {
    font: role.family,
    fontSize: role.size,
    lineHeight: role.lineHeight,
    characterSpacing: role.letterSpacing,
    alignment: role.align,
    color: role.color ?? colors.text,
    margin: [0, isInList ? 0 : role.marginTop, 0, isInList ? role.gap : role.marginBottom],
    ...(isInList || !role.indent ? {} : { leadingIndent: role.indent }),
  };
}

/// The role record of a block with its own settings, else the context's record for the role.
export function blockRecord(role: string, settings: unknown, context: BuildContext): RoleRecord {
  const base = context.roles[role] ?? context.roles.text;
  if (!settings || typeof settings !== "object" || Object.keys(settings).length === 0) return base;
  const look: Look = ownStyle(context.looks, role, settings);
  const face = { family: look.font?.family ?? "", weight: look.font?.weight ?? 400 };
  const key = ownFontKey(role, face);
  const record = roleRecord(
    role,
    role === "image" ? { ...look, ...look.caption } : look,
    context.fonts,
    context.roles.text.family,
    context.fonts[key] ? key : role,
  );
  // A block whose face is the role's keeps the role's files.
  if (!context.fonts[key] && record.face === base.face && record.weight === base.weight)
    return { ...record, family: base.family, font: base.font };
  return record;
}

/// A text node of runs in a role's paragraph style.
export function textNode(runs: readonly Run[], role: RoleRecord, context: BuildContext, source: number): PdfNode {
  const pieces = runPieces(runs, context, role);
  return { ...paragraphStyle(role, context), text: pieces.length ? pieces : "\u00a0", _source: source };
}
