// The body: the flat paragraphs of the model written one after another by their rules.
import type { HeadingBlock } from "../../document/blocks/types";
import { imageSides, points } from "../../document/looks/derived";
import { ownStyle } from "../../document/looks/looks";
import type { Look } from "../../document/looks/types";
import { noMarks } from "../../document/runs/runs";
import type { Run } from "../../document/runs/types";
import { getPath } from "../../document/style/model";
import type { FlatCode, FlatImage, FlatItem, FlatParagraph } from "../html/flat";
import { breakMark, ownOf, pictureAt, styleBreaks, type Context } from "./context";
import { anchoredDrawing, blockSize, inlineDrawing, textBox, type Anchor } from "./drawing";
import { paragraphPropsXml, runPropsXml, type Indent, type ParagraphProps } from "./props";
import { runsXml, textXml } from "./runs";
import { tableXml } from "./table";
import { justification, twips } from "./xml";

const listStyles: Record<string, string> = { "list.number": "ListNumber", "list.bullet": "ListBullet", "list.task": "TaskList" };
const step = 720;

const paragraphXml = (props: ParagraphProps, runs = "") => `<w:p>${paragraphPropsXml(props)}${runs}</w:p>`;

function opensPage(context: Context, item: { opens?: unknown }): boolean {
  return item.opens !== undefined && context.breaks.has(item.opens as never);
}

function heading(context: Context, block: HeadingBlock): string {
  const role = `heading.${block.level}`;
  const style = `Heading${block.level}`;
  const own = ownOf(context, role, block.settings);
  const look = own?.look ?? context.looks[role];
  const props: ParagraphProps = {
    style,
    pageBreak: breakMark(styleBreaks(context.looks, style), context.breaks.has(block)),
    spacing: own?.spacing,
    indent: own?.indent,
    jc: own?.jc,
  };
  return paragraphXml(props, runsXml(context, block.runs, { look, own: own?.run, fontSize: look.sizePt ?? 11 }));
}

// A box item's character is followed by a tab rather than a blank.
function boxed(runs: readonly Run[]): Run[] {
  const [first, ...rest] = runs;
  if (!first || first.isBreak || (first.text !== "☐ " && first.text !== "☑ ")) return [...runs];
  return [{ ...first, text: first.text.slice(0, 1) + "\t" }, ...rest];
}

interface Extra {
  jc?: string | null;
  picture?: (picture: { width: number; height: number }) => { width: number; height: number };
}

function paragraph(context: Context, item: FlatParagraph, extra: Extra = {}): string {
  const listRole = item.role in listStyles ? item.role : null;
  const style = item.quote > 0 ? "Quote" : listRole ? listStyles[listRole] : item.list ? "ListParagraph" : null;
  const own = ownOf(context, item.role, item.settings);
  const look: Look = own?.look ?? context.looks[item.role] ?? context.looks.text;
  const sizes = points(look);
  const props: ParagraphProps = { style, pageBreak: breakMark(styleBreaks(context.looks, style), opensPage(context, item)) };
  if (item.list) props.numbering = { id: item.list.id + 1, level: item.list.depth };
  if (listRole && item.top !== null) {
    props.spacing = {
      before: item.isFirst ? twips(sizes.margin.top) : 0,
      after: item.isLast ? twips(sizes.margin.bottom) : twips(sizes.gap),
      line: own?.spacing.line ?? null,
    };
    props.contextual = false;
  } else props.spacing = own?.spacing;
  const nesting = item.indent + item.quote;
  const hasSides = sizes.margin.left > 0 || sizes.margin.right > 0;
  const nested: Indent = { left: step * nesting + twips(sizes.margin.left), right: twips(sizes.margin.right) };
  if (item.list && (item.quote > 0 || hasSides)) props.indent = { ...nested, hanging: 360 };
  else if (!item.list && nesting > 0) props.indent = nested;
  else props.indent = own?.indent;
  props.jc = extra.jc ?? own?.jc;
  const runs = item.list ? boxed(item.runs) : item.runs;
  return paragraphXml(
    props,
    runsXml(context, runs, { look, own: own?.run, fontSize: look.sizePt ?? 11, onlyPicture: extra.picture ?? null }),
  );
}

function code(context: Context, item: FlatCode): string {
  const own = ownOf(context, "code.block", item.settings);
  const nesting = item.indent + item.quote;
  const indent: Indent | null = nesting > 0 ? { left: step * nesting } : own?.indent ? { ...own.indent, firstLine: null } : null;
  const props: ParagraphProps = {
    style: "SourceCode",
    pageBreak: breakMark(styleBreaks(context.looks, "SourceCode"), opensPage(context, item)),
    spacing: own?.spacing,
    indent,
  };
  const run = own ? { font: own.run.font, bold: own.run.bold, spacing: own.run.spacing, size: own.run.size } : null;
  const lines = item.text.split("\n").map(textXml).join("<w:br/>");
  return paragraphXml(props, `<w:r>${runPropsXml(run)}${lines}</w:r>`);
}

const textRun = (text: string): Run => ({ ...noMarks, text });

function captionXml(title: string, props: ParagraphProps = {}): string {
  return paragraphXml({ style: "ImageCaption", ...props }, `<w:r>${textXml(title)}</w:r>`);
}

function image(context: Context, item: FlatImage): string {
  const picture = pictureAt(context, item.path);
  const alone = (runs: Run[], extra?: Extra) => paragraph(context, { ...item, type: "paragraph", runs }, extra);
  if (!picture) return alone(item.alt ? [textRun(item.alt)] : []);
  const look = ownStyle(context.looks, "image", item.settings);
  const own = ownOf(context, "image", item.settings);
  const sizes = points(look);
  const captionSize = look.caption?.sizePt ?? (look.basePt ?? 11) * 0.9;
  const nesting = item.indent + item.quote;
  const maximum = (twips(context.textWidth) - step * nesting) / 20;
  const ownWidth = getPath(item.settings, "width");
  const pictureRun: Run = { ...noMarks, text: "", image: { path: item.path, alt: item.alt, title: item.title } };
  if (item.list || nesting > 0) {
    const shown = alone([pictureRun], { jc: justification(look.align), picture: (p) => blockSize(p, ownWidth, maximum) });
    return item.title ? shown + "\n" + captionXml(item.title, { spacing: { before: twips(captionSize * 0.4) } }) : shown;
  }
  const align = look.align;
  const side = getPath(item.settings, "wrap") === "text" && (align === "left" || align === "right") ? align : null;
  const sides = imageSides(look, side);
  const size = blockSize(picture, ownWidth, side ? maximum / 2 : maximum - sides.left - sides.right);
  const drawn = { path: item.path, picture, size, alt: item.alt, title: item.title, shadow: look.shadow };
  const pageBreak = breakMark(styleBreaks(context.looks, "Figure"), opensPage(context, item));
  if (side) {
    const inset = side === "left" ? sides.left : sides.right;
    const anchor: Anchor = {
      horizontal: inset > 0 ? { offset: side === "left" ? inset : context.textWidth - inset - size.width } : { align: side },
      top: (context.looks.text.sizePt ?? 11) * 0.3,
      distances: {
        bottom: item.title ? 0 : sizes.margin.bottom,
        left: side === "right" ? sides.left : 0,
        right: side === "left" ? sides.right : 0,
      },
    };
    let runs = `<w:r>${anchoredDrawing(context, drawn, anchor)}</w:r>`;
    if (item.title) {
      const lineHeight = look.caption?.line?.height ?? context.looks.text.line?.height ?? 1.2;
      const lines = Math.max(1, Math.ceil((item.title.length * captionSize * 0.5) / size.width));
      const box = { width: size.width, height: lines * captionSize * lineHeight };
      const below: Anchor = {
        ...anchor,
        top: anchor.top + size.height + captionSize * 0.4,
        distances: { ...anchor.distances, bottom: sizes.margin.bottom },
      };
      runs += `<w:r>${textBox(context, below, box, captionXml(item.title))}</w:r>`;
    }
    const props: ParagraphProps = {
      style: "Figure",
      pageBreak,
      spacing: { before: twips(sizes.margin.top), after: 0, line: 20, rule: "exact" },
    };
    return paragraphXml(props, runs);
  }
  const props: ParagraphProps = { style: "Figure", pageBreak, jc: own?.jc };
  if (own || item.title) props.spacing = { before: twips(sizes.margin.top), after: item.title ? 0 : twips(sizes.margin.bottom), line: 240 };
  if (sides.left > 0 || sides.right > 0) props.indent = { left: twips(sides.left), right: twips(sides.right) };
  const shown = paragraphXml(props, `<w:r>${inlineDrawing(context, drawn)}</w:r>`);
  if (!item.title) return shown;
  return shown + "\n" + captionXml(item.title, { spacing: { before: twips(captionSize * 0.4), after: twips(sizes.margin.bottom) } });
}

/// The body paragraphs of the flat items, one per line.
export function bodyXml(context: Context, items: readonly FlatItem[]): string {
  const out: string[] = [];
  for (const item of items) {
    switch (item.type) {
      case "heading":
        out.push(heading(context, item));
        break;
      case "paragraph":
        out.push(paragraph(context, item));
        break;
      case "code":
        out.push(code(context, item));
        break;
      case "image":
        out.push(image(context, item));
        break;
      case "rule":
        out.push(paragraphXml({ style: "HorizontalRule" }));
        break;
      case "table":
        out.push(tableXml(context, item));
        break;
    }
  }
  return out.join("\n");
}
