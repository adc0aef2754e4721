// Inline runs: text with its marks and looks, line breaks, inline pictures and links.
import { runLook } from "../../document/looks/derived";
import type { Look } from "../../document/looks/types";
import type { Run, TextRun } from "../../document/runs/types";
import { safeHref } from "../html/escape";
import { fontName, pictureAt, type Context } from "./context";
import { inlineDrawing, inlineSize, type Size } from "./drawing";
import { runPropsXml, type RunProps } from "./props";
import { escapeXml, halfPoints, hexOf, highlightHexOf, twips } from "./xml";

/// How the runs of one paragraph are written.
export interface RunSetting {
  /// The look of the paragraph (with its own settings).
  look: Look;
  /// What the paragraph's own settings give every run.
  own?: RunProps | null;
  /// The paragraph's font size in points, for inline pictures.
  fontSize: number;
  /// The size of a picture that is the paragraph's only content (a picture-only cell).
  onlyPicture?: ((picture: { width: number; height: number }) => Size) | null;
}

/// Text split at tabs into preserved pieces.
export function textXml(text: string): string {
  return text
    .split("\t")
    .map((piece) => (piece ? `<w:t xml:space="preserve">${escapeXml(piece)}</w:t>` : ""))
    .join("<w:tab/>");
}

function codeFont(context: Context): string {
  return fontName(context, "code.inline") ?? fontName(context, "code.block") ?? "Courier New";
}

/// The run properties of a text run in a paragraph.
export function textProps(context: Context, run: TextRun, setting: RunSetting, isLinked: boolean): RunProps {
  const look = runLook(context.looks, setting.look, run);
  const own = run.isCode ? null : (setting.own ?? null);
  const props: RunProps = { style: isLinked ? "Hyperlink" : run.isCode ? "VerbatimChar" : null };
  if (run.isCode && isLinked) props.font = codeFont(context);
  else if (look.fontRole) props.font = fontName(context, look.fontRole);
  else if (own?.font) props.font = own.font;
  if (look.isBold) props.bold = true;
  else if (setting.own?.bold === true) props.bold = true;
  else if (setting.own?.bold === false) props.bold = false;
  props.italic = run.isItalic;
  props.strike = run.isStrike;
  props.color = hexOf(look.color) ?? own?.color ?? null;
  props.spacing = look.letterSpacing !== null ? twips(look.letterSpacing) : (own?.spacing ?? null);
  props.size = look.size !== null ? halfPoints(look.size) : (own?.size ?? null);
  props.underline = run.isUnderline;
  props.shading = highlightHexOf(run.background);
  return props;
}

function pictureRun(context: Context, run: TextRun, setting: RunSetting): string {
  const image = run.image!;
  const picture = pictureAt(context, image.path);
  if (!picture) return image.alt ? `<w:r>${runPropsXml(setting.own)}${textXml(image.alt)}</w:r>` : "";
  const own = setting.onlyPicture?.(picture) ?? null;
  const size = own ?? inlineSize(picture, setting.fontSize);
  // Set on the line like a letter: lowered by a fifth of its height.
  const props = own ? "" : `<w:rPr><w:position w:val="${-Math.round((size.height / 5) * 2)}"/></w:rPr>`;
  const drawing = inlineDrawing(context, { path: image.path, picture, size, alt: image.alt, title: image.title });
  return `<w:r>${props}${drawing}</w:r>`;
}

/// The runs of a paragraph; neighbouring runs with one link share one hyperlink.
export function runsXml(context: Context, runs: readonly Run[], setting: RunSetting): string {
  const out: string[] = [];
  let link: string | null = null;
  let linked: string[] = [];
  const flush = () => {
    if (link === null) return;
    out.push(`<w:hyperlink r:id="${context.relations.link(link)}" w:history="1">${linked.join("")}</w:hyperlink>`);
    link = null;
    linked = [];
  };
  const only = runs.length === 1 && !runs[0].isBreak && runs[0].image ? setting : { ...setting, onlyPicture: null };
  for (const run of runs) {
    // A link to a scheme that could run something is written as plain text.
    const target: string | null = run.isBreak ? link : run.link ? safeHref(run.link) : null;
    if (target !== link) flush();
    let xml: string;
    if (run.isBreak) xml = `<w:r>${runPropsXml(setting.own)}<w:br/></w:r>`;
    else if (run.image) xml = pictureRun(context, run, only);
    else xml = run.text ? `<w:r>${runPropsXml(textProps(context, run, setting, target !== null))}${textXml(run.text)}</w:r>` : "";
    if (target !== null) {
      link = target;
      linked.push(xml);
    } else out.push(xml);
  }
  flush();
  return out.join("");
}
