// Pictures as blocks: sizes, captions, shadows and floats.
import { imageSides, ownStyle, type ImageBlock } from "../../document";
import { lookShadow, shadowRoom, shapeShadow, type Drawable } from "../shadows/shadows";
import type { BuildContext } from "./context";
import { blockRecord, paragraphStyle } from "./paragraphs";
import { blockSize, enginePicture, shadowNode } from "./pictures";
import { colors, splitByFont, faceOf } from "./runs";
import type { PdfNode } from "./types";

function ownWidth(block: ImageBlock): number | null {
  const width = (block.settings as { width?: unknown } | undefined)?.width;
  return typeof width === "number" && width > 0 ? width : null;
}

function shapeOf(path: string, context: BuildContext): Drawable | null {
  const picture = context.pictures.get(path) as { shape?: Drawable | null } | undefined;
  return picture?.shape ?? null;
}

// A table layout without lines or padding, holding a caption to its picture's width.
const bare = {
  hLineWidth: () => 0,
  vLineWidth: () => 0,
  paddingLeft: () => 0,
  paddingRight: () => 0,
  paddingTop: () => 0,
  paddingBottom: () => 0,
};

/// The nodes of a picture block.
export function imageNodes(block: ImageBlock, context: BuildContext): PdfNode[] {
  const isTop = context.depth === 0 && context.quotes === 0;
  // At the top and in quotes a picture takes its own width, place and shadow; in lists it does not.
  const isOwnPlace = context.depth === 0;
  const look = ownStyle(context.looks, "image", block.settings);
  const picture = enginePicture(block.path, context);
  if (!picture) {
    return [{ ...paragraphStyle(context.role, context), text: block.alt || "\u00a0", _source: block.from }];
  }
  const base = look.basePt ?? context.roles.text.size;
  let most = context.width;
  if (context.quotes > 0) most -= 9 * context.quotes;
  if (context.depth > 0) most -= context.pt(24) * context.depth;
  const caption = blockRecord("image", block.settings, context);
  const captionHeight = block.title ? caption.size * (0.4 + 2 * caption.line) : 0;
  const align = isOwnPlace ? (look.align ?? "center") : "left";
  const preset = isOwnPlace ? lookShadow(look) : null;
  const marginTop = base * (look.margin?.top ?? 0);
  const marginBottom = base * (look.margin?.bottom ?? 0);
  const captionNode = (alignment: string): PdfNode | null =>
    block.title
      ? {
          text: splitByFont(block.title, faceOf(caption), context).map((piece) => ({ text: piece.text, font: piece.font })),
          font: caption.family,
          fontSize: caption.size,
          lineHeight: caption.lineHeight,
          characterSpacing: caption.letterSpacing,
          color: caption.color ?? colors.text,
          alignment,
          margin: [0, caption.size * 0.4, 0, 0],
          id: `caption-${block.from}`,
        }
      : null;
  const wrap = (block.settings as { wrap?: unknown } | undefined)?.wrap;
  if (isTop && wrap === "text" && (align === "left" || align === "right")) {
    const size = blockSize(picture, ownWidth(block), most / 2);
    const sides = imageSides(look, align);
    const shadow = shadowFor(preset, size, block.path, context);
    const title = captionNode("left");
    // The parts go through the engine's measuring with the rest; the float places them.
    const parts: PdfNode[] = [{ image: picture.name, width: size.width, height: size.height, _part: "image" }];
    if (shadow) parts.push({ ...shadow, _part: "shadow" });
    if (title) parts.push({ table: { widths: [size.width], body: [[title]] }, layout: bare, _part: "caption" });
    return [
      {
        stack: parts,
        _float: {
          side: align,
          before: marginTop,
          top: context.roles.text.size * 0.3,
          inset: align === "left" ? sides.left : sides.right,
          gap: align === "left" ? sides.right : sides.left,
          below: marginBottom,
          extra: captionHeight,
          width: size.width,
          height: size.height,
        },
        _source: block.from,
      },
    ];
  }
  let size = blockSize(picture, isOwnPlace ? ownWidth(block) : null, most);
  const tallest = context.pageHeight - (isTop ? marginTop + marginBottom : 0) - captionHeight;
  if (size.height > tallest && tallest > 0) size = { width: (size.width * tallest) / size.height, height: tallest };
  const shift = align === "center" ? (most - size.width) / 2 : align === "right" ? most - size.width : 0;
  const shadow = shadowFor(preset, size, block.path, context);
  const image: PdfNode = {
    image: picture.name,
    width: size.width,
    height: size.height,
    margin: [Math.max(0, shift), 0, 0, 0],
    id: `picture-${block.from}`,
    _source: block.from,
  };
  const drawn: PdfNode = shadow
    ? { stack: [{ ...shadow, relativePosition: { ...shadow.relativePosition, x: shadow.relativePosition.x + Math.max(0, shift) } }, image] }
    : image;
  const title = captionNode(align);
  const style = paragraphStyle(context.role, context);
  const margin = isTop ? [0, marginTop, 0, marginBottom] : style.margin;
  context.marks.set(image.id, { caption: title ? title.id : null });
  // A caption never ends up on a page apart from its picture.
  return [{ stack: title ? [drawn, title] : [drawn], margin, ...(title ? { unbreakable: true } : {}) }];
}

function shadowFor(preset: ReturnType<typeof lookShadow>, size: { width: number; height: number }, path: string, context: BuildContext) {
  if (!preset) return null;
  const shape = shapeOf(path, context);
  const canvas = shape ? shapeShadow(shape, { blur: preset.blur, width: size.width, height: size.height, room: shadowRoom(preset) }) : null;
  return shadowNode(preset, size, canvas as { toDataURL?: (type: string) => string } | null, context);
}
