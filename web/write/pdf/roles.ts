// Role records: what the PDF needs of each style role's look on paper, in points and engine
// families.
import { lightOf, points, type Look, type Looks } from "../../document";
import { trackingOf, type FontRecord } from "../../fonts";

/// Family names the engine knows the embedded faces by.
export const sans = "Inter";
export const mono = "Mono";

/// The natural line height per em of the embedded families, when no font record says.
const lineFactors: Record<string, number> = { [sans]: 1.21, [mono]: 1.257 };

/// A block role's look as the PDF uses it.
export interface RoleRecord {
  role: string;
  family: string;
  face: string;
  weight: number;
  font: FontRecord | null;
  fallback: string;
  size: number;
  marginTop: number;
  marginBottom: number;
  marginLeft: number;
  marginRight: number;
  gap: number;
  indent: number;
  letterSpacing: number;
  color: string | null;
  line: number;
  lineHeight: number;
  align: string;
  place: string | null;
  borderStyle: string;
  paddingVertical: number;
  paddingHorizontal: number;
  shadow: string | null;
  marker: Look["marker"] | null;
}

/// An inline role's look as the PDF uses it.
export interface InlineRecord {
  family: string | null;
  font: FontRecord | null;
  fallback: string;
  isOwn: boolean;
  scale: number;
  letterSpacing: number | null;
  color: string | null;
}

const isCode = (role: string) => role.startsWith("code");

/// The engine family of a role with its own font files.
export const ownFamily = (key: string) => `Font-${key}`;

/// The line factor of a family: its font record's, else the embedded family's.
export function lineFactor(font: FontRecord | null, family: string): number {
  return font?.lineFactor ?? lineFactors[family] ?? lineFactors[sans];
}

/// A role record from a look; `key` names the font files the role has in `fonts`, if any.
export function roleRecord(role: string, look: Look, fonts: Record<string, FontRecord>, textFamily: string, key = role): RoleRecord {
  const font = fonts[key] ?? null;
  const measured = points(look);
  const size = measured.font.size;
  const family = font ? ownFamily(key) : isCode(role) ? mono : role === "text" ? sans : textFamily;
  const familyFont = font ?? (family.startsWith("Font-") ? (fonts[family.slice(5)] ?? null) : null);
  const tracking = font ? trackingOf(font.files.normal) : null;
  const line = look.line?.height ?? 1.6;
  return {
    role,
    family,
    face: look.font?.family ?? "",
    weight: look.font?.weight ?? 400,
    font: familyFont,
    fallback: isCode(role) ? mono : sans,
    size,
    marginTop: measured.margin.top,
    marginBottom: measured.margin.bottom,
    marginLeft: measured.margin.left,
    marginRight: measured.margin.right,
    gap: measured.gap,
    indent: measured.indent.first,
    letterSpacing: measured.letter.spacing + (tracking ? tracking((size * 4) / 3) * size : 0),
    color: look.color ? lightOf(look.color) : null,
    line,
    lineHeight: line / lineFactor(familyFont, family),
    align: role === "table" ? "left" : (look.align ?? "left"),
    place: role === "table" ? (look.align ?? "left") : null,
    borderStyle: look.border?.style ?? "solid",
    paddingVertical: look.padding?.vertical ?? 3,
    paddingHorizontal: look.padding?.horizontal ?? 6,
    shadow: typeof look.shadow === "string" ? look.shadow : null,
    marker: look.marker ?? null,
  };
}

/// The role records of every block role of the looks.
export function roleRecords(looks: Looks, fonts: Record<string, FontRecord>): Record<string, RoleRecord> {
  const text = roleRecord("text", looks.text, fonts, sans);
  const out: Record<string, RoleRecord> = { text };
  for (const [role, look] of Object.entries(looks)) {
    if (role === "text" || role === "colors" || !look?.font || inlineRoles.includes(role)) continue;
    out[role] = roleRecord(role, role === "image" ? { ...look, ...look.caption } : look, fonts, text.family);
  }
  return out;
}

/// The inline roles in the order their looks apply.
export const inlineRoles = ["bold", "italic", "strikethrough", "link", "code.inline"];

/// The inline role records.
export function inlineRecords(
  looks: Looks,
  fonts: Record<string, FontRecord>,
  roles: Record<string, RoleRecord>,
): Record<string, InlineRecord> {
  const out: Record<string, InlineRecord> = {};
  const code = roles["code.block"];
  for (const role of inlineRoles) {
    const look = looks[role] ?? {};
    const named = look.font?.family ?? null;
    let font: FontRecord | null = fonts[role] ?? null;
    let family: string | null = font ? ownFamily(role) : null;
    if (role === "code.inline" && !font && code) {
      family = code.family;
      font = code.font;
    } else if (role === "code.inline" && font && code?.font && named === code.face) {
      family = code.family;
      font = code.font;
    }
    out[role] = {
      family,
      font,
      fallback: role === "code.inline" ? mono : sans,
      isOwn: role === "code.inline" || named !== null,
      scale: look.font?.size ?? 1,
      letterSpacing: look.letter?.spacing ?? null,
      color: look.color ? lightOf(look.color) : null,
    };
  }
  return out;
}
