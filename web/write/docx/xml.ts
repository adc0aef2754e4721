// The XML pieces every part of the package is built from: escaping, units and colours.
import { highlightOf, lightOf } from "../../document/colors/colors";

// Characters XML 1.0 cannot hold at all, and the two non-characters, are dropped.
const forbidden = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]/g;
const special = /[&<>"]/g;
const entities: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" };

/// Text as XML character data or a double-quoted attribute value: forbidden characters removed, `&`, `<`, `>` and `"` escaped.
export function escapeXml(text: string): string {
  return text.replace(forbidden, "").replace(special, (ch) => entities[ch]);
}

/// The declaration every XML part begins with.
export const declaration = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n';

/// Points as twentieths of a point.
export const twips = (points: number): number => Math.round(points * 20);
/// Points as half-points.
export const halfPoints = (points: number): number => Math.round(points * 2);
/// Points as English Metric Units.
export const emu = (points: number): number => Math.round(points * 12700);

/// An element with a `w:val` attribute.
export const val = (name: string, value: string | number): string => `<${name} w:val="${escapeXml(String(value))}"/>`;

/// Attributes from name/value pairs, escaped; null and undefined values left out.
export function attributes(pairs: Record<string, string | number | null | undefined>): string {
  let out = "";
  for (const name in pairs) {
    const value = pairs[name];
    if (value !== null && value !== undefined) out += ` ${name}="${escapeXml(String(value))}"`;
  }
  return out;
}

// A "#" colour in any of its lengths as six upper-case digits; the alpha is dropped.
function sixDigits(value: string | null): string | null {
  const digits = value && /^#([0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/i.exec(value)?.[1];
  if (!digits) return null;
  const full = digits.length <= 4 ? [...digits.slice(0, 3)].map((d) => d + d).join("") : digits.slice(0, 6);
  return full.toUpperCase();
}

/// A text colour on paper as WordprocessingML writes it ("RRGGBB"), or null.
export function hexOf(value: string | null | undefined): string | null {
  return value ? sixDigits(lightOf(value)) : null;
}

/// A highlight colour on paper as "RRGGBB", or null.
export function highlightHexOf(value: string | null | undefined): string | null {
  return value ? sixDigits(highlightOf(value)) : null;
}

/// The paragraph alignment of a look's alignment word, or null.
export function justification(align: string | null | undefined): string | null {
  switch (align) {
    case "left":
    case "center":
    case "right":
      return align;
    case "justify":
      return "both";
    default:
      return null;
  }
}
