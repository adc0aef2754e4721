// Numbering: one abstract numbering of nine levels per numbering definition of the flat list.
import type { Looks } from "../../document/looks/types";
import { markerGlyph } from "../../document/style/markers";
import type { Numbering } from "../html/flat";
import { declaration, escapeXml, halfPoints, hexOf, val } from "./xml";

const levels = 9;

function levelXml(looks: Looks, numbering: Numbering, level: number): string {
  const indent = `<w:pPr><w:ind w:left="${720 * (level + 1)}" w:hanging="360"/></w:pPr>`;
  const open = `<w:lvl w:ilvl="${level}">`;
  if (numbering.levels[level] === true) {
    const start = numbering.starts[level] ?? 1;
    return `${open}${val("w:start", start)}${val("w:numFmt", "decimal")}${val("w:lvlText", `%${level + 1}.`)}${val("w:lvlJc", "left")}${indent}</w:lvl>`;
  }
  if (numbering.tasks[level] === true)
    return `${open}${val("w:start", 1)}${val("w:numFmt", "bullet")}${val("w:suff", "nothing")}<w:lvlText w:val=""/>${val("w:lvlJc", "left")}${indent}</w:lvl>`;
  const bullet = looks["list.bullet"] ?? {};
  const role = looks[numbering.kind] ?? bullet;
  const size = role.sizePt ?? looks.text?.sizePt ?? 11;
  const glyph = markerGlyph(bullet, level);
  const color = hexOf(bullet.marker?.color);
  const run =
    (color ? val("w:color", color) : "") +
    val("w:position", halfPoints(glyph.raise * size)) +
    val("w:sz", halfPoints(size * glyph.size)) +
    val("w:szCs", halfPoints(size * glyph.size));
  return (
    `${open}${val("w:start", 1)}${val("w:numFmt", "bullet")}<w:lvlText w:val="${escapeXml(glyph.symbol)}"/>${val("w:lvlJc", "left")}` +
    `${indent}<w:rPr>${run}</w:rPr></w:lvl>`
  );
}

/// The numbering part of the numbering definitions.
export function numberingXml(looks: Looks, lists: readonly Numbering[]): string {
  const out: string[] = [declaration, '<w:numbering xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'];
  lists.forEach((numbering, n) => {
    out.push(`<w:abstractNum w:abstractNumId="${n + 1}">${val("w:multiLevelType", "hybridMultilevel")}`);
    for (let level = 0; level < levels; level++) out.push(levelXml(looks, numbering, level));
    out.push("</w:abstractNum>");
  });
  lists.forEach((_, n) => out.push(`<w:num w:numId="${n + 1}">${val("w:abstractNumId", n + 1)}</w:num>`));
  out.push("</w:numbering>");
  return out.join("");
}
