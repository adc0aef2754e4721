// Pictures as DrawingML: inline in a run, anchored beside the text, and the caption text box.
import { shadowPreset } from "../shadows/shadows";
import type { ExportPicture } from "../options";
import type { Context } from "./context";
import { attributes, emu } from "./xml";

const namespaces = {
  a: "http://schemas.openxmlformats.org/drawingml/2006/main",
  pic: "http://schemas.openxmlformats.org/drawingml/2006/picture",
};
// The Office 2016 extension that carries an SVG beside its PNG twin.
const svgExtension = "{96DAC541-7B7A-43D3-8B79-37D633B846F1}";

/// A size in points.
export interface Size {
  width: number;
  height: number;
}

/// A picture to draw: its path and record, its size in points, alt text, title and shadow word.
export interface Drawn {
  path: string;
  picture: ExportPicture;
  size: Size;
  alt: string;
  title: string;
  shadow?: string | null;
}

/// The size of a block picture: its own width or its natural width in points, within the maximum.
export function blockSize(picture: { width: number; height: number }, ownWidth: unknown, maximum: number): Size {
  const natural = picture.width * 0.75;
  const wanted = typeof ownWidth === "number" && ownWidth > 0 ? ownWidth : natural;
  const width = Math.max(1, Math.min(maximum, wanted));
  return { width, height: picture.width > 0 ? (width * picture.height) / picture.width : width };
}

/// The size of an inline picture: 1.25 lines of the font size high, its width in proportion.
export function inlineSize(picture: { width: number; height: number }, fontSize: number): Size {
  const height = 1.25 * fontSize;
  return { width: picture.height > 0 ? (height * picture.width) / picture.height : height, height };
}

function effects(shadow: string | null | undefined): { extent: string; list: string } {
  const preset = shadowPreset(shadow);
  if (!preset) return { extent: '<wp:effectExtent l="0" t="0" r="0" b="0"/>', list: "" };
  const { blur, y } = preset;
  return {
    extent: `<wp:effectExtent${attributes({ l: emu(blur), t: emu(Math.max(0, blur - y)), r: emu(blur), b: emu(blur + y) })}/>`,
    list:
      `<a:effectLst><a:outerShdw${attributes({ blurRad: emu(blur), dist: emu(y), dir: 5400000, algn: "ctr", rotWithShape: 0 })}>` +
      `<a:srgbClr val="000000"><a:alpha val="${Math.round(preset.light * 100000)}"/></a:srgbClr></a:outerShdw></a:effectLst>`,
  };
}

function graphic(context: Context, drawn: Drawn, number: number, effectList: string): string {
  const medium = context.relations.medium(drawn.path, drawn.picture);
  const name = drawn.path.split("/").pop() ?? drawn.path;
  const blip = medium.png
    ? `<a:blip r:embed="${medium.png.id}"><a:extLst><a:ext uri="${svgExtension}">` +
      `<asvg:svgBlip xmlns:asvg="http://schemas.microsoft.com/office/drawing/2016/SVG/main" r:embed="${medium.id}"/></a:ext></a:extLst></a:blip>`
    : `<a:blip r:embed="${medium.id}"/>`;
  const cx = emu(drawn.size.width);
  const cy = emu(drawn.size.height);
  return (
    `<a:graphic xmlns:a="${namespaces.a}"><a:graphicData uri="${namespaces.pic}"><pic:pic xmlns:pic="${namespaces.pic}">` +
    `<pic:nvPicPr><pic:cNvPr${attributes({ id: number, name })}/><pic:cNvPicPr><a:picLocks noChangeAspect="1"/></pic:cNvPicPr></pic:nvPicPr>` +
    `<pic:blipFill>${blip}<a:stretch><a:fillRect/></a:stretch></pic:blipFill>` +
    `<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="${cx}" cy="${cy}"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom>${effectList}</pic:spPr>` +
    `</pic:pic></a:graphicData></a:graphic>`
  );
}

function docPr(number: number, name: string, alt: string, title: string): string {
  return `<wp:docPr${attributes({ id: number, name: `${name} ${number}`, descr: alt || null, title: title || null })}/>`;
}

const frameLocks = `<wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a="${namespaces.a}" noChangeAspect="1"/></wp:cNvGraphicFramePr>`;

/// A picture inline in the text.
export function inlineDrawing(context: Context, drawn: Drawn): string {
  const number = context.relations.drawing();
  const effect = effects(drawn.shadow);
  return (
    `<w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="${emu(drawn.size.width)}" cy="${emu(drawn.size.height)}"/>` +
    effect.extent +
    docPr(number, "Picture", drawn.alt, drawn.title) +
    frameLocks +
    graphic(context, drawn, number, effect.list) +
    `</wp:inline></w:drawing>`
  );
}

/// Where an anchored picture sits: its horizontal place relative to the margin, its vertical offset
/// relative to the paragraph (points), and its distances to the text (points).
export interface Anchor {
  horizontal: { offset: number } | { align: "left" | "right" };
  top: number;
  distances: { bottom: number; left: number; right: number };
}

function anchorOpen(number: number, anchor: Anchor, size: Size, extent: string): string {
  const h =
    "offset" in anchor.horizontal
      ? `<wp:posOffset>${emu(anchor.horizontal.offset)}</wp:posOffset>`
      : `<wp:align>${anchor.horizontal.align}</wp:align>`;
  const d = anchor.distances;
  return (
    `<wp:anchor${attributes({ distT: 0, distB: emu(d.bottom), distL: emu(d.left), distR: emu(d.right) })} simplePos="0"` +
    ` relativeHeight="${251658240 + number}" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1">` +
    `<wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="margin">${h}</wp:positionH>` +
    `<wp:positionV relativeFrom="paragraph"><wp:posOffset>${emu(anchor.top)}</wp:posOffset></wp:positionV>` +
    `<wp:extent cx="${emu(size.width)}" cy="${emu(size.height)}"/>${extent}<wp:wrapSquare wrapText="bothSides"/>`
  );
}

/// A picture anchored to its paragraph, the text wrapping on both sides.
export function anchoredDrawing(context: Context, drawn: Drawn, anchor: Anchor): string {
  const number = context.relations.drawing();
  const effect = effects(drawn.shadow);
  return (
    `<w:drawing>${anchorOpen(number, anchor, drawn.size, effect.extent)}` +
    docPr(number, "Picture", drawn.alt, drawn.title) +
    frameLocks +
    graphic(context, drawn, number, effect.list) +
    `</wp:anchor></w:drawing>`
  );
}

/// An anchored text box without fill or line that grows to its text, holding the given paragraphs.
export function textBox(context: Context, anchor: Anchor, size: Size, paragraphs: string): string {
  const number = context.relations.drawing();
  const wps = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
  return (
    `<w:drawing>${anchorOpen(number, anchor, size, '<wp:effectExtent l="0" t="0" r="0" b="0"/>')}` +
    `<wp:docPr${attributes({ id: number, name: `Text Box ${number}` })}/><wp:cNvGraphicFramePr/>` +
    `<a:graphic xmlns:a="${namespaces.a}"><a:graphicData uri="${wps}"><wps:wsp><wps:cNvSpPr txBox="1"/>` +
    `<wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="${emu(size.width)}" cy="${emu(size.height)}"/></a:xfrm>` +
    `<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/><a:ln><a:noFill/></a:ln></wps:spPr>` +
    `<wps:txbx><w:txbxContent>${paragraphs}</w:txbxContent></wps:txbx>` +
    `<wps:bodyPr rot="0" vert="horz" wrap="square" lIns="0" tIns="0" rIns="0" bIns="0" anchor="t" anchorCtr="0"><a:spAutoFit/></wps:bodyPr>` +
    `</wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing>`
  );
}
