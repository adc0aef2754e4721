// Paragraph and run properties, written in the order WordprocessingML requires.
import { escapeXml, val } from "./xml";

/// Paragraph spacing in twips and the line rule.
export interface Spacing {
  before?: number | null;
  after?: number | null;
  line?: number | null;
  rule?: "auto" | "exact" | "atLeast";
}

/// Indentation in twips.
export interface Indent {
  left?: number | null;
  right?: number | null;
  hanging?: number | null;
  firstLine?: number | null;
}

/// The paragraph properties the writer sets.
export interface ParagraphProps {
  style?: string | null;
  keepNext?: boolean;
  /// The page-break mark, already written.
  pageBreak?: string;
  numbering?: { id: number; level: number } | null;
  border?: string;
  spacing?: Spacing | null;
  indent?: Indent | null;
  contextual?: boolean | null;
  jc?: string | null;
  outline?: number | null;
  run?: RunProps | null;
}

/// The run properties the writer sets.
export interface RunProps {
  style?: string | null;
  font?: string | null;
  eastAsian?: string | null;
  bold?: boolean | null;
  italic?: boolean;
  strike?: boolean;
  color?: string | null;
  /// Letter spacing in twips.
  spacing?: number | null;
  /// Raise (or lowering) in half-points.
  position?: number | null;
  /// Size in half-points.
  size?: number | null;
  underline?: boolean;
  shading?: string | null;
  lang?: string | null;
}

/// The `w:rFonts` element of a family.
export function fontsXml(font: string, eastAsian = font): string {
  const name = escapeXml(font);
  const asian = escapeXml(eastAsian);
  return `<w:rFonts w:ascii="${name}" w:hAnsi="${name}" w:eastAsia="${asian}" w:cs="${name}"/>`;
}

/// A `w:spacing` element.
export function spacingXml(spacing: Spacing): string {
  let out = "<w:spacing";
  if (spacing.before != null) out += ` w:before="${Math.max(0, spacing.before)}"`;
  if (spacing.after != null) out += ` w:after="${Math.max(0, spacing.after)}"`;
  if (spacing.line != null) out += ` w:line="${Math.max(1, spacing.line)}" w:lineRule="${spacing.rule ?? "auto"}"`;
  return out + "/>";
}

/// A `w:ind` element.
export function indentXml(indent: Indent): string {
  let out = "<w:ind";
  if (indent.left != null) out += ` w:left="${indent.left}"`;
  if (indent.right != null) out += ` w:right="${indent.right}"`;
  if (indent.hanging != null) out += ` w:hanging="${indent.hanging}"`;
  else if (indent.firstLine != null) out += ` w:firstLine="${indent.firstLine}"`;
  return out + "/>";
}

/// The inside of a `w:rPr` element.
export function runPropsInner(props: RunProps): string {
  let out = "";
  if (props.style) out += val("w:rStyle", props.style);
  if (props.font) out += fontsXml(props.font, props.eastAsian ?? props.font);
  if (props.bold === true) out += "<w:b/><w:bCs/>";
  else if (props.bold === false) out += '<w:b w:val="0"/><w:bCs w:val="0"/>';
  if (props.italic) out += "<w:i/><w:iCs/>";
  if (props.strike) out += "<w:strike/>";
  if (props.color) out += val("w:color", props.color);
  if (props.spacing != null && props.spacing !== 0) out += val("w:spacing", props.spacing);
  if (props.position != null && props.position !== 0) out += val("w:position", props.position);
  if (props.size != null) out += val("w:sz", props.size) + val("w:szCs", props.size);
  if (props.underline) out += val("w:u", "single");
  if (props.shading) out += `<w:shd w:val="clear" w:color="auto" w:fill="${props.shading}"/>`;
  if (props.lang) out += val("w:lang", props.lang);
  return out;
}

/// A `w:rPr` element, or nothing when empty.
export function runPropsXml(props: RunProps | null | undefined): string {
  const inner = props ? runPropsInner(props) : "";
  return inner ? `<w:rPr>${inner}</w:rPr>` : "";
}

/// The inside of a `w:pPr` element.
export function paragraphPropsInner(props: ParagraphProps): string {
  let out = "";
  if (props.style) out += val("w:pStyle", props.style);
  if (props.keepNext) out += "<w:keepNext/>";
  if (props.pageBreak) out += props.pageBreak;
  if (props.numbering) out += `<w:numPr>${val("w:ilvl", props.numbering.level)}${val("w:numId", props.numbering.id)}</w:numPr>`;
  if (props.border) out += props.border;
  if (props.spacing) out += spacingXml(props.spacing);
  if (props.indent) out += indentXml(props.indent);
  if (props.contextual === true) out += "<w:contextualSpacing/>";
  else if (props.contextual === false) out += '<w:contextualSpacing w:val="0"/>';
  if (props.jc) out += val("w:jc", props.jc);
  if (props.outline != null) out += val("w:outlineLvl", props.outline);
  if (props.run) out += runPropsXml(props.run);
  return out;
}

/// A `w:pPr` element, or nothing when empty.
export function paragraphPropsXml(props: ParagraphProps): string {
  const inner = paragraphPropsInner(props);
  return inner ? `<w:pPr>${inner}</w:pPr>` : "";
}
