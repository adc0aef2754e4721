import type { Look } from "../../document/looks/types";
import { points } from "../../document/looks/derived";
import { inkColor, markColor } from "../html/css";

/// Escapes text and attribute values for XML; characters XML cannot hold at all are dropped.
export function escapeXml(text: string): string {
  // Control characters, lone surrogates and U+FFFE/U+FFFF would make the part unreadable.
  return text
    .replace(
      /[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]|[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g,
      "",
    )
    .replace(/[&<>"']/g, (ch) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&apos;" })[ch]!);
}

/// An attribute with its value escaped (nothing for null).
export function attr(name: string, value: string | number | null | undefined): string {
  if (value === null || value === undefined) return "";
  // A list paragraph's style stands as a token until its list is complete; text never holds one.
  const text = String(value);
  return ` ${name}="${/^\u0001\d+\u0001$/.test(text) ? text : escapeXml(text)}"`;
}

/// A length in points rounded to 0.01, with its unit.
export function pt(value: number): string {
  return `${Math.round(value * 100) / 100}pt`;
}

/// A colour as ODF writes it: "#rrggbb", or null for none.
export function hex(color: string | null | undefined, isHighlight = false): string | null {
  const value = color ? (isHighlight ? markColor(color) : inkColor(color)) : null;
  if (!value) return null;
  const digits = value.slice(1);
  if (digits.length === 3 || digits.length === 4) return `#${[...digits.slice(0, 3)].map((d) => d + d).join("")}`;
  return `#${digits.slice(0, 6)}`;
}

const alignments: Record<string, string> = { left: "start", center: "center", right: "end", justify: "justify" };

/// The ODF alignment of a look's alignment, or null.
export function alignOf(align: string | null | undefined): string | null {
  return align ? (alignments[align] ?? null) : null;
}

/// A line height factor as the percentage ODF writes (1.2 is single spacing).
export function lineHeight(factor: number): string {
  return `${Math.round((factor / 1.2) * 100)}%`;
}

/// How a look's paragraph properties are written.
export interface ParagraphFlags {
  /// Extra left indent in points (quotes).
  extra?: number;
  /// Write the side margins even when 0.
  isForced?: boolean;
  align?: string | null;
  breakBefore?: "page" | "auto" | null;
  keepWithNext?: boolean;
  top?: number | null;
  bottom?: number | null;
}

/// The attributes of `style:paragraph-properties` from a look.
export function paragraphProps(look: Look, flags: ParagraphFlags = {}): string {
  const sizes = points(look);
  const extra = flags.extra ?? 0;
  let out = attr("fo:margin-top", pt(flags.top ?? sizes.margin.top)) + attr("fo:margin-bottom", pt(flags.bottom ?? sizes.margin.bottom));
  const left = look.margin?.left;
  if ((flags.isForced && left != null) || sizes.margin.left !== 0 || extra !== 0)
    out += attr("fo:margin-left", pt(sizes.margin.left + extra));
  if ((flags.isForced && look.margin?.right != null) || sizes.margin.right !== 0) out += attr("fo:margin-right", pt(sizes.margin.right));
  if (look.line?.height != null) out += attr("fo:line-height", lineHeight(look.line.height));
  const align = flags.align !== undefined ? flags.align : alignOf(look.align);
  if (align) out += attr("fo:text-align", align);
  if (look.indent?.first != null && look.indent.first !== 0) out += attr("fo:text-indent", pt(sizes.indent.first));
  if (flags.keepWithNext) out += attr("fo:keep-with-next", "always");
  if (flags.breakBefore) out += attr("fo:break-before", flags.breakBefore);
  return out;
}

/// The attributes of `style:text-properties` from a look: size, letter spacing, colour.
export function textProps(look: Look): string {
  const sizes = points(look);
  let out = look.sizePt ? attr("fo:font-size", pt(look.sizePt)) : "";
  if (sizes.letter.spacing) out += attr("fo:letter-spacing", pt(sizes.letter.spacing));
  const color = hex(look.color);
  if (color) out += attr("fo:color", color);
  return out;
}

/// The ODF 1.3 namespaces every part declares.
export const namespaces =
  ' xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"' +
  ' xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"' +
  ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"' +
  ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"' +
  ' xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"' +
  ' xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"' +
  ' xmlns:xlink="http://www.w3.org/1999/xlink"' +
  ' xmlns:dc="http://purl.org/dc/elements/1.1/"' +
  ' xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0"' +
  ' xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"' +
  ' office:version="1.3"';
