/// The RTF writer: the flat paragraphs of the block model as a Rich Text Format file.
import type { Block, TableBlock } from "../../document/blocks/types";
import { breaksBefore, headerLook, imageSides, ownFontKey, points, runLook, tableFrame, textOf } from "../../document/looks/derived";
import { ownStyle, over, resolve } from "../../document/looks/looks";
import type { Look, Looks } from "../../document/looks/types";
import { noMarks } from "../../document/runs/runs";
import type { Run, TextRun } from "../../document/runs/types";
import { getPath } from "../../document/style/model";
import { markerGlyph } from "../../document/style/markers";
import { columnWidths } from "../../page/columns";
import { safeHref } from "../html/escape";
import { paragraphsOf, type FlatItem, type Numbering } from "../html/flat";
import { pageFrame } from "../odt";
import { filledSize, inlineSize, pictureAt, shownSize } from "../odt/size";
import type { ExportOptions, ExportPicture, Writer } from "../options";
import { escapeRtf, isWholeGroup, twips } from "./escape";
import { Colors, Fonts } from "./tables";

export { escapeRtf } from "./escape";

const alignWords: Record<string, string> = { left: "\\ql", center: "\\qc", right: "\\qr", justify: "\\qj" };
const step = 720;

class RtfWriter {
  readonly fonts: Fonts;
  readonly colors = new Colors();
  private readonly textWidth: number;
  private breaks = new Set<Block>();

  constructor(
    private readonly looks: Looks,
    private readonly options: ExportOptions,
    textWidth: number,
  ) {
    this.fonts = new Fonts(options.fontNames ?? {});
    this.textWidth = textWidth;
  }

  // Paragraph properties of a look: spacing, line height, alignment, letter spacing, size and colour.
  props(look: Look, over: { top?: number; bottom?: number; align?: string | null } = {}): string {
    const sizes = points(look);
    let out = `\\sb${twips(over.top ?? sizes.margin.top)}\\sa${twips(over.bottom ?? sizes.margin.bottom)}`;
    if (look.line?.height != null) out += `\\sl${Math.round((look.line.height / 1.2) * 240)}\\slmult1`;
    const align = over.align !== undefined ? over.align : look.align;
    if (align && alignWords[align]) out += alignWords[align];
    if (sizes.letter.spacing) out += `\\expndtw${twips(sizes.letter.spacing)}`;
    if (look.sizePt) out += `\\fs${Math.round(look.sizePt * 2)}`;
    const color = this.colors.of(look.color);
    if (color !== null) out += `\\cf${color}`;
    return out;
  }

  private sides(look: Look, extra = 0): string {
    const margins = points(look).margin;
    return `\\li${twips(margins.left) + extra}\\ri${twips(margins.right)}`;
  }

  private pageMark(look: Look): string {
    if (look.break?.before === "page") return "\\pagebb";
    return this.looks.text.break?.before === "page" ? "\\pagebb0" : "";
  }

  styleSheet(): string {
    const looks = this.looks;
    const text = looks.text;
    const hasSides = points(text).margin.left !== 0 || points(text).margin.right !== 0;
    const hasFirst = points(text).indent.first !== 0;
    const out: string[] = [];
    out.push(
      `{\\s0\\f0${text.break?.before === "page" ? "\\pagebb" : ""}${this.sides(text)}\\fi${twips(points(text).indent.first)}${this.props(text)} Normal;}`,
    );
    for (let level = 1; level <= 6; level++) {
      const look = looks[`heading.${level}`];
      const sides = hasSides || points(look).margin.left || points(look).margin.right ? this.sides(look) : "";
      const first = look.indent?.first ? `\\fi${twips(points(look).indent.first)}` : hasFirst ? "\\fi0" : "";
      out.push(
        `{\\s${level}\\sbasedon0\\snext0\\outlinelevel${level - 1}\\keepn${this.pageMark(look)}${sides}${first}${(look.font?.weight ?? 400) >= 600 ? "\\b" : ""}\\f${this.fonts.of(`heading.${level}`)}${this.props(look)} heading ${level};}`,
      );
    }
    const quote = looks.quote;
    out.push(
      `{\\s7\\snext7${this.pageMark(quote)}${this.sides(quote, step)}${hasFirst ? "\\fi0" : ""}\\cf3\\f${this.fonts.of("quote")}${this.props(quote)} Quote;}`,
    );
    out.push(`{\\s8\\f1${this.props(looks["code.block"], { align: "left" })} Source Code;}`);
    out.push(`{\\s9${hasSides ? "\\li0\\ri0" : ""}\\brdrb\\brdrs\\brdrw10\\brsp20 Horizontal Rule;}`);
    out.push("{\\*\\cs10\\additive\\f1 Verbatim Char;}", "{\\*\\cs11\\additive\\ul\\cf2 Hyperlink;}");
    const image = looks.image;
    const sizes = points(image).margin;
    out.push(
      `{\\s12\\keepn\\sb${twips(sizes.top)}\\sa${twips(sizes.bottom)}\\sl240\\slmult1${alignWords[image.align ?? "center"] ?? "\\qc"} Figure;}`,
    );
    const caption = textOf("image", image);
    out.push(`{\\s13\\f${this.fonts.of("image")}${this.props(caption, { top: (caption.sizePt ?? 11) * 0.4 })} Image Caption;}`);
    return `{\\stylesheet${out.join("")}}`;
  }

  listTables(lists: Numbering[]): string {
    const bullet = this.looks["list.bullet"];
    const definitions = lists.map((list, index) => {
      const role = this.looks[list.kind] ?? bullet;
      let levels = "";
      for (let level = 0; level < 9; level++) {
        const isOrdered = list.levels[level] ?? list.levels[list.levels.length - 1] ?? false;
        const isTask = list.tasks[level] ?? false;
        const indent = `\\fi-360\\li${step * (level + 1)}`;
        if (isOrdered)
          levels += `{\\listlevel\\levelnfc0\\levelnfcn0\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat${list.starts[level] ?? 1}{\\leveltext\\'02\\'0${level}.;}{\\levelnumbers\\'01;}${indent}}`;
        else if (isTask)
          levels += `{\\listlevel\\levelnfc23\\levelnfcn23\\leveljc0\\leveljcn0\\levelfollow2\\levelstartat1{\\leveltext\\'00;}{\\levelnumbers;}${indent}}`;
        else {
          const look = this.looks["list.bullet"] ?? role;
          const glyph = markerGlyph(look, level);
          const size = look.sizePt ?? 11;
          const raise = Math.round(glyph.raise * size * 2);
          const color = this.colors.of(look.marker?.color ?? look.color);
          const marker = `\\fs${Math.round(size * glyph.size * 2)}${raise > 0 ? `\\up${raise}` : raise < 0 ? `\\dn${-raise}` : ""}${color !== null ? `\\cf${color}` : ""}`;
          levels += `{\\listlevel\\levelnfc23\\levelnfcn23\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1{\\leveltext\\'01${escapeRtf(glyph.symbol)};}{\\levelnumbers;}${marker}${indent}}`;
        }
      }
      return `{\\list\\listtemplateid${index + 1}\\listhybrid${levels}{\\listname ;}\\listid${index + 1}}`;
    });
    const overrides = lists.map((_, index) => `{\\listoverride\\listid${index + 1}\\listoverridecount0\\ls${index + 1}}`);
    return `{\\*\\listtable${definitions.join("")}}\n{\\*\\listoverridetable${overrides.join("")}}`;
  }

  // A picture group; null when the picture is not there.
  pictureGroup(picture: ExportPicture, size: { width: number; height: number }, alt: string, lowered = 0): string {
    const blip = picture.type === "image/jpeg" ? "\\jpegblip" : picture.type === "image/png" ? "\\pngblip" : null;
    if (!blip) return escapeRtf(alt);
    let hex = "";
    for (let at = 0; at < picture.bytes.length; at += 64)
      hex += Array.from(picture.bytes.subarray(at, at + 64), (byte) => byte.toString(16).padStart(2, "0")).join("") + "\n";
    const description = alt ? `{\\*\\picprop{\\sp{\\sn wzDescription}{\\sv ${escapeRtf(alt)}}}}` : "";
    const pict =
      `{\\pict${description}${blip}\\picw${Math.round(picture.width)}\\pich${Math.round(picture.height)}` +
      `\\picwgoal${twips(size.width)}\\pichgoal${twips(size.height)}\n${hex}}`;
    return lowered ? `{\\dn${lowered}${pict}}` : pict;
  }

  runs(runs: readonly Run[], base: Look, widest: number, fontRole: string, isCell = false): string {
    const only = isCell && runs.length === 1 && !runs[0].isBreak && Boolean(runs[0].image);
    return runs
      .map((run) => {
        if (run.isBreak) return "\\line ";
        const inner = run.image ? this.picture(run, base, widest, only) : this.textRun(run, base, fontRole);
        const href = run.link ? safeHref(run.link) : null;
        if (!href) return inner;
        const target = escapeRtf(href.replace(/"/g, "%22"));
        const result = run.image ? inner : `{\\cs11\\ul\\cf2 ${inner}}`;
        return `{\\field{\\*\\fldinst{HYPERLINK "${target}"}}{\\fldrslt{${result}}}}`;
      })
      .join("");
  }

  private picture(run: TextRun, base: Look, widest: number, only: boolean): string {
    const image = run.image!;
    const picture = pictureAt(this.options, image.path);
    if (!picture) return escapeRtf(image.alt);
    const size = only ? filledSize(picture, widest) : inlineSize(picture, base.sizePt ?? 11, widest);
    return this.pictureGroup(picture, size, image.alt, only ? 0 : Math.round((size.height / 5) * 2));
  }

  private textRun(run: TextRun, base: Look, fontRole: string): string {
    const look = runLook(this.looks, base, run);
    let words = "";
    if (run.isCode) {
      const inline = this.looks["code.inline"];
      words += `\\cs10\\f${fontRole === "text" ? 1 : this.fonts.of("code.inline")}\\fs${Math.round((base.sizePt ?? 11) * (inline?.font?.size ?? 1) * 2)}`;
      if ((inline?.font?.weight ?? 400) >= 600 || look.isBold) words += "\\b";
    } else {
      if (look.isBold) words += "\\b";
      if (look.fontRole) words += `\\f${this.fonts.of(look.fontRole)}`;
      if (look.size !== null) words += `\\fs${Math.round(look.size * 2)}`;
    }
    if (run.isItalic) words += "\\i";
    if (run.isStrike) words += "\\strike";
    if (run.isUnderline) words += "\\ul";
    if (look.letterSpacing) words += `\\expndtw${twips(look.letterSpacing)}`;
    const color = this.colors.of(look.color);
    if (color !== null) words += `\\cf${color}`;
    const background = this.colors.of(look.background, true);
    if (background !== null) words += `\\chcbpat${background}\\cb${background}`;
    const text = escapeRtf(run.text);
    return words ? `{${words} ${text}}` : text;
  }

  private breakOf(item: FlatItem): string {
    const block = "opens" in item ? item.opens : item;
    return block && this.breaks.has(block as Block) ? "\\pagebb" : "";
  }

  private own(item: FlatItem, role: string): { look: Look; font: number } {
    const settings = "settings" in item ? item.settings : undefined;
    const look = settings ? ownStyle(this.looks, role, settings) : this.looks[role];
    let font = this.fonts.of(role);
    if (settings && (getPath(settings, "font.family") != null || getPath(settings, "font.weight") != null)) {
      const key = ownFontKey(role, { family: look.font?.family ?? "", weight: look.font?.weight ?? 400 });
      if (this.fonts.has(key)) font = this.fonts.of(key);
    }
    return { look, font };
  }

  paragraphs(blocks: readonly Block[]): { body: string; lists: Numbering[] } {
    this.breaks = breaksBefore(blocks, this.looks);
    const { paragraphs, lists } = paragraphsOf({ blocks });
    const out: string[] = [];
    for (const item of paragraphs) out.push(this.item(item));
    return { body: out.join("\n"), lists };
  }

  private item(item: FlatItem): string {
    const looks = this.looks;
    switch (item.type) {
      case "heading": {
        const role = `heading.${item.level}`;
        const { look, font } = this.own(item, role);
        return (
          `\\pard\\plain\\s${item.level}\\outlinelevel${item.level - 1}\\keepn${this.breakOf(item)}${this.sides(look)}\\fi${twips(points(look).indent.first)}` +
          `${(look.font?.weight ?? 400) >= 600 ? "\\b" : ""}\\f${font}${this.props(look)} ${this.runs(item.runs, look, this.textWidth / 20, role)}\\par`
        );
      }
      case "rule":
        return "\\pard\\plain\\s9\\brdrb\\brdrs\\brdrw10\\brsp20\\sa120\\fs8 \\par";
      case "code": {
        const { look, font } = this.own(item, "code.block");
        const indent = item.indent + item.quote;
        const sides = indent ? `\\li${step * indent}` : this.sides(look);
        const lines = item.text.split("\n").map(escapeRtf).join("\\line ");
        return `\\pard\\plain\\s8${this.breakOf(item)}${sides}\\f${font}${this.props(look, { align: "left" })} ${lines}\\par`;
      }
      case "table":
        return this.table(item);
      case "image":
        return this.image(item);
      case "paragraph":
        return this.paragraph(item);
    }
  }

  private paragraph(item: Extract<FlatItem, { type: "paragraph" }>): string {
    const role = item.quote > 0 ? "quote" : item.list ? item.role : "text";
    const { look, font } = this.own(item, this.looks[role] ? role : "text");
    const margins = points(look);
    const list = item.list;
    const depth = list ? list.depth + 1 : item.indent;
    let out = `\\pard\\plain${item.quote > 0 ? "\\s7\\cf3" : "\\s0"}${this.breakOf(item)}\\li${step * (depth + item.quote) + twips(margins.margin.left)}`;
    if (!list && item.quote === 0 && !item.indent && margins.indent.first) out += `\\fi${twips(margins.indent.first)}`;
    out += `\\f${font}`;
    if (item.settings && (getPath(item.settings, "font.weight") as number) >= 600) out += "\\b";
    const isList = item.top !== null && role.startsWith("list.");
    const top = isList ? (item.isFirst ? margins.margin.top : 0) : undefined;
    const bottom = isList ? (item.isLast ? margins.margin.bottom : margins.gap) : undefined;
    out += this.props(look, { top, bottom });
    if (list) {
      out += `\\ls${list.id + 1}\\ilvl${list.depth}\\fi-360`;
      if (!list.isBoxed) {
        const bullet = this.looks["list.bullet"];
        const marker = list.isOrdered ? `${list.number}.` : escapeRtf(markerGlyph(bullet, list.depth).symbol);
        out += `{\\listtext\\f${font} ${marker}\\tab}`;
      }
    }
    let runs = item.runs;
    // A task box keeps a tab after it, where the list text of other items stands.
    if (list?.isBoxed && runs[0] && !runs[0].isBreak && /^[☑☐] $/.test(runs[0].text))
      runs = [{ ...runs[0], text: runs[0].text.trimEnd() + "\t" }, ...runs.slice(1)];
    return `${out} ${this.runs(runs, look, (this.textWidth - step * (depth + item.quote)) / 20, role)}\\par`;
  }

  private image(item: Extract<FlatItem, { type: "image" }>): string {
    const picture = pictureAt(this.options, item.path);
    const look = ownStyle(this.looks, "image", item.settings);
    if (!picture) {
      const paragraph = {
        ...item,
        type: "paragraph" as const,
        runs: item.alt ? [{ ...noMarks, text: item.alt }] : [],
      };
      return this.paragraph(paragraph);
    }
    const nesting = item.indent + item.quote + (item.list ? 1 : 0);
    const sides = imageSides(look, null);
    const widest = (this.textWidth - step * nesting) / 20 - (nesting ? 0 : sides.left + sides.right);
    const size = shownSize(picture, item.settings, widest);
    const align = alignWords[look.align ?? "center"] ?? "\\qc";
    const caption = textOf("image", look);
    const captionLine = item.title
      ? `\n\\pard\\plain\\s13${nesting ? `\\li${step * nesting}` : this.sides(look)}\\f${this.fonts.of("image")}${this.props(caption, { top: (caption.sizePt ?? 11) * 0.4 })}${align} ${escapeRtf(item.title)}\\par`
      : "";
    const group = this.pictureGroup(picture, size, item.alt);
    if (nesting) return `\\pard\\plain\\s0\\li${step * nesting}${align}${this.breakOf(item)} ${group}\\par${captionLine}`;
    const margins = points(look).margin;
    return (
      `\\pard\\plain\\s12\\keepn${this.breakOf(item)}\\li${twips(sides.left)}\\ri${twips(sides.right)}\\sb${twips(margins.top)}\\sa${item.title ? 0 : twips(margins.bottom)}\\sl240\\slmult1${align} ${group}\\par` +
      captionLine
    );
  }

  private table(block: TableBlock): string {
    const frame = tableFrame(this.looks, block.settings);
    const look = ownStyle(this.looks, "table", block.settings);
    const width = this.textWidth - twips(frame.marginLeft + frame.marginRight);
    const hasHeader = block.hasHeader !== false;
    const sizes = new Map<string, { width: number; height: number }>();
    for (const [path, picture] of this.options.pictures ?? []) if (picture && picture.width && picture.height) sizes.set(path, picture);
    const widths = columnWidths(
      { rows: block.rows, dashes: block.dashes, hasHeader },
      { textWidth: width / 20, size: look.sizePt ?? 11, pictures: sizes },
    );
    const padding = look.padding ?? {};
    const h = twips(padding.horizontal ?? 6);
    const v = twips(padding.vertical ?? 3);
    const left = twips(frame.marginLeft);
    const style = look.border?.style ?? "solid";
    const line = { solid: "\\brdrs", dashed: "\\brdrdash", dotted: "\\brdrdot", double: "\\brdrdb" }[style] ?? "\\brdrs";
    const border = style === "none" ? "" : ["t", "l", "b", "r"].map((edge) => `\\clbrdr${edge}${line}\\brdrw10`).join("");
    const header = headerLook(this.looks, block.settings);
    const pageMark = this.breaks.has(block) ? "\\pagebb" : "";
    const rows = block.rows.map((cells, r) => {
      const isHeader = hasHeader && r === 0;
      let sum = 0;
      let out =
        `\\trowd\\trgaph${h}\\trpaddl${h}\\trpaddr${h}\\trpaddt${v}\\trpaddb${v}\\trpaddfl3\\trpaddfr3\\trpaddft3\\trpaddfb3\\trleft${left}` +
        `${frame.place === "center" ? "\\trqc" : frame.place === "right" ? "\\trqr" : ""}${isHeader ? "\\trhdr" : ""}`;
      cells.forEach((_, c) => {
        sum += widths.fractions[c] ?? 0;
        out += `${border}\\cellx${Math.floor(left + width * sum)}`;
      });
      out += "\n";
      cells.forEach((runs, c) => {
        const own = block.looks?.[r]?.[c] ?? null;
        const cellLook = isHeader ? over(look, header, own) : own ? over(look, own) : look;
        const align = block.align[c];
        const column = (width * (widths.fractions[c] ?? 0)) / 20 - (2 * h) / 20;
        out +=
          `\\pard\\plain\\intbl${r === 0 ? pageMark : ""}\\f${this.fonts.of("table")}${(cellLook.font?.weight ?? 400) >= 600 ? "\\b" : ""}` +
          `${this.props(cellLook, { top: 0, bottom: 0, align: align ?? "left" })} ${this.runs(runs, cellLook, column, "table", true)}\\cell\n`;
      });
      return out + "\\row";
    });
    return rows.join("\n") + "\n\\pard\\plain";
  }
}

/// The kept info group when it is one whole `\info` group, else null.
export function keptInfo(properties: unknown): string | null {
  const info = (properties as { info?: unknown } | null | undefined)?.info;
  return typeof info === "string" && isWholeGroup(info, "info") ? info : null;
}

/// Writes the document as RTF text.
export const write: Writer = (model, _name, _text, options) => {
  const looks = options.styles ?? resolve();
  const frame = pageFrame(options);
  const textWidth = twips(frame.width - frame.margin.left - frame.margin.right);
  const writer = new RtfWriter(looks, options, textWidth);
  const styleSheet = writer.styleSheet();
  const { body, lists } = writer.paragraphs(model.blocks);
  const listTables = lists.length ? writer.listTables(lists) : null;
  const info = keptInfo(options.properties);
  const lines = [
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1",
    writer.fonts.rtf(),
    // The colour table is complete only once all text is known.
    "",
    styleSheet,
    ...(listTables ? [listTables] : []),
    ...(info ? [info] : []),
    `\\paperw${twips(frame.width)}\\paperh${twips(frame.height)}${frame.width > frame.height ? "\\landscape" : ""}` +
      `\\margl${twips(frame.margin.left)}\\margr${twips(frame.margin.right)}\\margt${twips(frame.margin.top)}\\margb${twips(frame.margin.bottom)}\\widowctrl`,
    body,
    "}",
  ];
  lines[2] = writer.colors.rtf();
  return lines.join("\n") + "\n";
};
