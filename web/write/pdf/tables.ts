// Tables: column widths, header rows, cell looks, borders and long words.
import { headerLook, over, ownFontKey, ownStyle, type Look, type Run, type TableBlock } from "../../document";
import { columnWidths } from "../../page/columns";
import { within, type BuildContext } from "./context";
import { pictureImage } from "./pictures";
import { roleRecord, type RoleRecord } from "./roles";
import { colors, runPieces } from "./runs";
import type { PdfNode } from "./types";

const lineWidth = 0.75;

/// The cell's role record and whether its runs are drawn bold and heavy.
interface CellStyle {
  role: RoleRecord;
  bold: boolean;
  isHeavy: boolean;
}

function cellStyle(block: TableBlock, row: number, column: number, isHeader: boolean, table: RoleRecord, context: BuildContext): CellStyle {
  const own = block.looks?.[row]?.[column] ?? null;
  if (!isHeader && !own) return { role: table, bold: false, isHeavy: false };
  const tableLook = ownStyle(context.looks, "table", block.settings);
  const look: Look = isHeader ? over(tableLook, headerLook(context.looks, block.settings), own ?? {}) : over(tableLook, own ?? {});
  look.sizePt = (look.basePt ?? context.roles.text.size) * (look.font?.size ?? 1);
  look.basePt = tableLook.basePt;
  const weight = look.font?.weight ?? 400;
  const key = ownFontKey("table", { family: look.font?.family ?? "", weight });
  if (context.fonts[key]) {
    return {
      role: roleRecord("table", look, context.fonts, context.roles.text.family, key),
      bold: false,
      isHeavy: isHeader && weight >= 600,
    };
  }
  const tableWeight = tableLook.font?.weight ?? 400;
  const plain = isHeader ? over(look, { font: { weight: tableWeight } }) : look;
  const record = roleRecord("table", plain, context.fonts, context.roles.text.family, "table");
  const shared = record.face === table.face ? { family: table.family, font: table.font } : {};
  return { role: { ...record, ...shared }, bold: isHeader && weight >= 600 && weight > tableWeight, isHeavy: false };
}

// Words too long for their column may break anywhere.
function breakLongWords(pieces: PdfNode[], longest: number): PdfNode[] {
  if (!Number.isFinite(longest) || longest < 1) return pieces;
  return pieces.flatMap((piece) => {
    if (typeof piece.text !== "string" || [...piece.text].length <= longest) return [piece];
    return piece.text
      .split(/(\s+)/)
      .filter((part: string) => part !== "")
      .map((part: string) => ({ ...piece, text: part, ...([...part].length > longest ? { wordBreak: "break-all" } : {}) }));
  });
}

function onlyPicture(cell: readonly Run[]) {
  const pictures = cell.filter((run) => !run.isBreak && run.image);
  const text = cell.map((run) => (run.isBreak ? "\n" : run.image ? "" : run.text)).join("");
  return pictures.length === 1 && text.trim() === "" ? pictures[0] : null;
}

function lineStyle(style: string) {
  if (style === "dashed") return { dash: { length: 3, space: 2 } };
  if (style === "dotted") return { dash: { length: 0.75, space: 1.5 } };
  return null;
}

/// The nodes of a table.
export function tableNodes(block: TableBlock, context: BuildContext): PdfNode[] {
  const table = block.settings ? tableRecord(block, context) : context.roles.table;
  const width = context.width;
  const headerRows = block.hasHeader === false ? 0 : 1;
  const sizes = new Map<string, { width: number; height: number }>();
  for (const [path, picture] of context.pictures) if (picture) sizes.set(path, picture);
  const widths = columnWidths(block, { textWidth: width, size: table.size, pictures: sizes });
  const place = table.place === "center" ? 0.5 : table.place === "right" ? 1 : 0;
  const move = place ? width * (1 - widths.width) * place : 0;
  const columns = widths.fractions.map((fraction, at) => {
    if (widths.isEqual) return "*";
    if (widths.fits[at]) return "auto";
    return move ? fraction * width : `${fraction * 100}%`;
  });
  const padH = table.paddingHorizontal;
  const padV = table.paddingVertical;
  const columnPoints = widths.fractions.map((fraction) => fraction * width);
  const body = block.rows.map((row, r) =>
    row.map((cell, c) => {
      const isHeader = r < headerRows;
      const alignment = block.align[c] ?? table.align;
      const picture = onlyPicture(cell);
      const room = Math.max(1, (columnPoints[c] || width) - 2 * padH);
      if (picture && !picture.isBreak && picture.image) {
        const image = pictureImage(picture.image.path, room, context);
        if (image) return { ...image, alignment, ...(picture.link ? { link: picture.link } : {}), _source: block.froms[r]?.[c] ?? 0 };
      }
      const style = cellStyle(block, r, c, isHeader, table, context);
      const role = style.role;
      const inner = within(context, { isHeavy: style.isHeavy, role });
      const pieces = breakLongWords(runPieces(cell, inner, role), room / (role.size * 0.65));
      return {
        text: pieces.length ? pieces : "\u00a0",
        font: role.family,
        fontSize: role.size,
        lineHeight: role.lineHeight,
        characterSpacing: role.letterSpacing,
        color: role.color ?? table.color ?? colors.text,
        alignment,
        ...(style.bold ? { bold: true } : {}),
        _source: block.froms[r]?.[c] ?? 0,
      };
    }),
  );
  const last = block.rows.length - 1;
  const isBorderless = table.borderStyle === "none";
  const dash = lineStyle(table.borderStyle);
  const layout = isBorderless
    ? {
        hLineWidth: () => 0,
        vLineWidth: () => 0,
        paddingLeft: () => padH,
        paddingRight: () => padH,
        paddingTop: () => padV + lineWidth,
        paddingBottom: (row: number) => padV + (row === last ? lineWidth : 0),
      }
    : {
        hLineWidth: () => lineWidth,
        vLineWidth: () => lineWidth,
        hLineColor: () => colors.lines,
        vLineColor: () => colors.lines,
        ...(dash ? { hLineStyle: () => dash, vLineStyle: () => dash } : {}),
        paddingLeft: () => padH,
        paddingRight: () => padH,
        paddingTop: () => padV,
        paddingBottom: () => padV,
      };
  return [
    {
      table: { headerRows, ...(headerRows && block.rows.length > headerRows ? { keepWithHeaderRows: 1 } : {}), widths: columns, body },
      layout,
      font: table.family,
      fontSize: table.size,
      lineHeight: table.lineHeight,
      characterSpacing: table.letterSpacing,
      color: table.color ?? colors.text,
      margin: [move, table.marginTop, 0, table.marginBottom],
      _clear: true,
      _table: { headerRows, padding: 2 * padV + (isBorderless ? 2 * lineWidth : lineWidth) },
    },
  ];
}

function tableRecord(block: TableBlock, context: BuildContext): RoleRecord {
  const look = ownStyle(context.looks, "table", block.settings);
  const key = ownFontKey("table", { family: look.font?.family ?? "", weight: look.font?.weight ?? 400 });
  const base = context.roles.table;
  const record = roleRecord("table", look, context.fonts, context.roles.text.family, context.fonts[key] ? key : "table");
  if (!context.fonts[key] && record.face === base.face && record.weight === base.weight)
    return { ...record, family: base.family, font: base.font };
  return record;
}
