import type { Block, ImageBlock, ListBlock, TableBlock, RunningRow, ParseResult } from "../../document/blocks/types";
import {
  blockRole,
  breaksBefore,
  headerLook,
  imageSides,
  ownFontKey,
  points,
  runLook,
  tableFrame,
  textOf,
} from "../../document/looks/derived";
import { ownStyle, over } from "../../document/looks/looks";
import type { Look, Looks } from "../../document/looks/types";
import { noMarks } from "../../document/runs/runs";
import type { Run, TextRun } from "../../document/runs/types";
import { placeholderKey, placeholderSplitPattern, placeholderValue, type PlaceholderValues } from "../../document/settings/placeholders";
import { getPath } from "../../document/style/model";
import { markerGlyph } from "../../document/style/markers";
import { columnWidths } from "../../page/columns";
import { safeHref } from "../html/escape";
import type { ExportOptions, ExportPicture } from "../options";
import type { Faces } from "./faces";
import { filledSize, inlineSize, pictureAt, shownSize } from "./size";
import { breaks, figureStyle, listStyles, paragraphStyle, quoteIndent, textStyle } from "./styles";
import { alignOf, attr, escapeXml, hex, paragraphProps, pt, textProps } from "./xml";

/// A picture file of the package.
export interface Media {
  path: string;
  type: string;
  bytes: Uint8Array;
}

interface Where {
  quote: number;
  list: ListState | null;
  role: string;
  settings: unknown;
  isTop: boolean;
}

interface ListState {
  family: string;
  indices: number[];
  depth: number;
}

// Automatic styles of one part: named once per distinct content.
class Styles {
  readonly xml: string[] = [];
  private readonly names = new Map<string, string>();
  constructor(private readonly counters: Record<string, number>) {}
  named(prefix: string, key: string, make: (name: string) => string): string {
    const known = this.names.get(prefix + "\0" + key);
    if (known) return known;
    const name = prefix + (this.counters[prefix] = (this.counters[prefix] ?? 0) + 1);
    this.names.set(prefix + "\0" + key, name);
    this.xml.push(make(name));
    return name;
  }
  once(name: string, make: () => string): string {
    if (!this.names.has("\0" + name)) {
      this.names.set("\0" + name, name);
      this.xml.push(make());
    }
    return name;
  }
}

const token = (index: number) => `\u0001${index}\u0001`;
const side = (block: ImageBlock, looks: Looks): "left" | "right" | null => {
  if (getPath(block.settings, "wrap") !== "text") return null;
  const align = ownStyle(looks, "image", block.settings).align;
  return align === "left" || align === "right" ? align : null;
};

/// The content and the running rows of one ODT export.
export class OdtContent {
  readonly media: Media[] = [];
  private readonly mediaByPath = new Map<string, string>();
  private readonly counters: Record<string, number> = {};
  /// Automatic styles of `content.xml` and of `styles.xml`.
  readonly content = new Styles(this.counters);
  readonly running = new Styles(this.counters);
  private styles = this.content;
  private listStyleXml: string[] = [];
  private readonly listParagraphs: { family: string; role: string; suffix: string }[] = [];
  private frames = 0;
  private tables = 0;
  private marks = 0;
  private breaksBefore = new Set<Block>();
  private pending: boolean | null = null;
  private atStart = true;
  private readonly values: PlaceholderValues;
  private readonly chapter: { level: number; text: string };
  readonly columnWidth: number;

  constructor(
    private readonly model: ParseResult,
    private readonly looks: Looks,
    private readonly faces: Faces,
    private readonly options: ExportOptions,
    page: { width: number; left: number; right: number },
  ) {
    this.columnWidth = page.width - page.left - page.right;
    this.values = {
      file: options.file ?? null,
      date: options.date ?? null,
      title: model.front.title,
      author: model.front.author,
      meta: model.front.meta,
    };
    const headings = model.blocks.filter((block) => block.type === "heading");
    const level = headings.some((block) => block.level === 2) ? 2 : 1;
    const first = headings.find((block) => block.level === level);
    this.chapter = { level, text: first ? first.runs.map((run) => (run.isBreak ? " " : run.text)).join("") : "" };
  }

  /// The body: every top-level block, joined by line feeds.
  body(): string {
    this.breaksBefore = breaksBefore(this.model.blocks, this.looks);
    const body = this.model.blocks
      .map((block) => {
        this.pending = this.breaksBefore.has(block);
        const xml = this.block(block, { quote: 0, list: null, role: "text", settings: null, isTop: true });
        this.pending = null;
        return xml;
      })
      .join("\n");
    return this.resolve(body);
  }

  /// The automatic styles of `content.xml`, in their fixed order.
  automatic(): string {
    // Edge styles that only own styles name as their parent are made before the styles are joined.
    this.listParagraphs.forEach((_, index) => this.resolve(token(index)));
    return (
      '<style:style style:name="Image_Block" style:family="graphic"><style:graphic-properties style:vertical-pos="top" style:vertical-rel="baseline" fo:border="none" fo:padding="0pt"/></style:style>' +
      '<style:style style:name="Image_Inline" style:family="graphic"><style:graphic-properties style:vertical-pos="from-top" style:vertical-rel="baseline"/></style:style>' +
      this.resolve(this.content.xml.join("")) +
      ["Table_20_Heading", "Table_20_Contents"]
        .flatMap((name) => [
          paragraphStyle(`${name}_Center`, { parent: name, paragraph: ' fo:text-align="center"', isAutomatic: true }),
          paragraphStyle(`${name}_Right`, { parent: name, paragraph: ' fo:text-align="end"', isAutomatic: true }),
        ])
        .join("") +
      this.tableLook() +
      this.cellStyles() +
      this.listStyleXml.join("")
    );
  }

  private tableLook(): string {
    const frame = tableFrame(this.looks, null);
    const look = this.looks.table;
    return (
      `<style:style style:name="Table_20_Look" style:family="table"><style:table-properties${attr("style:width", pt(this.columnWidth - frame.marginLeft - frame.marginRight))} table:align="margins"` +
      `${attr("fo:margin-left", pt(frame.marginLeft))}${attr("fo:margin-right", pt(frame.marginRight))}${attr("fo:margin-top", pt(points(look).margin.top))}${attr("fo:margin-bottom", pt(points(look).margin.bottom))}` +
      `${breaks(look) ? ' fo:break-before="page"' : ""}/></style:style>`
    );
  }

  private cellStyles(): string {
    return this.cellStyle("Cell", this.looks.table) + this.cellStyle("Cell_20_Bare", { ...this.looks.table, border: { style: "none" } });
  }

  private cellStyle(name: string, look: Look): string {
    const padding = look.padding ?? {};
    const style = look.border?.style ?? "solid";
    const line = style === "double" ? "1.5pt double" : `0.5pt ${style === "dashed" || style === "dotted" ? style : "solid"}`;
    const border = style === "none" ? ' fo:border="none"' : attr("fo:border", `${line} #000000`);
    const v = pt(padding.vertical ?? 3);
    const h = pt(padding.horizontal ?? 6);
    return `<style:style${attr("style:name", name)} style:family="table-cell"><style:table-cell-properties${attr("fo:padding-top", v)}${attr("fo:padding-bottom", v)}${attr("fo:padding-left", h)}${attr("fo:padding-right", h)}${border}/></style:style>`;
  }

  // A paragraph style for a block: the base, or an own one for its settings or a page break that differs.
  private paragraphName(
    base: string,
    baseLook: Look | null,
    own: { look: Look; role: string; extra?: number; weight?: boolean } | null,
  ): string {
    let breakBefore: "page" | "auto" | null = null;
    if (this.pending !== null) {
      const wants = this.pending;
      this.pending = null;
      if (wants !== breaks(baseLook ?? undefined)) breakBefore = wants ? "page" : "auto";
    }
    if (!own && !breakBefore) return base;
    let paragraph = breakBefore ? attr("fo:break-before", breakBefore) : "";
    let text = "";
    if (own) {
      paragraph = paragraphProps(own.look, { extra: own.extra, breakBefore, isForced: true });
      text = this.ownFace(own.role, own.look) + textProps(own.look);
      const isBold = (own.look.font?.weight ?? 400) >= 600;
      // Normal weight is written only where the parent style may be bold.
      if (isBold || own.weight) text += attr("fo:font-weight", isBold ? "bold" : "normal");
    }
    const key = `${base}|${paragraph}|${text}`;
    return this.styles.named("P", key, (name) => paragraphStyle(name, { parent: base, paragraph, text, isAutomatic: true }));
  }

  private ownFace(role: string, look: Look): string {
    const family = look.font?.family;
    const key = ownFontKey(role, { family: family ?? "", weight: look.font?.weight ?? 400 });
    if (this.options.fontNames && key in this.options.fontNames) return attr("style:font-name", this.faces.of(key));
    return "";
  }

  private own(block: Block, at: Where): { look: Look; role: string; extra?: number; weight?: boolean } | null {
    const settings = "settings" in block && block.settings ? block.settings : null;
    const role = blockRole(block);
    if (!settings || !role) return null;
    return {
      look: ownStyle(this.looks, role, settings),
      role,
      extra: at.quote ? quoteIndent * at.quote : 0,
      weight: block.type === "heading",
    };
  }

  private block(block: Block, at: Where): string {
    switch (block.type) {
      case "heading": {
        const base = `Heading_20_${block.level}`;
        const style = this.paragraphName(base, this.looks[`heading.${block.level}`], this.own(block, at));
        return `<text:h${attr("text:style-name", style)}${attr("text:outline-level", block.level)}>${this.runs(block.runs, this.looks[`heading.${block.level}`])}</text:h>`;
      }
      case "paragraph":
      case "empty": {
        const runs = block.type === "paragraph" ? block.runs : [];
        const own = block.type === "paragraph" ? this.own(block, at) : null;
        const style = this.textParagraph(at, own);
        return this.paragraph(style, runs, this.lookAt(at));
      }
      case "quote":
        return block.blocks
          .map((inner) =>
            this.block(inner, { ...at, quote: at.quote + 1, role: "quote", settings: block.settings ?? at.settings, isTop: false }),
          )
          .join("\n");
      case "code": {
        const look = this.looks["code.block"];
        const lines = block.text.split("\n").map((line) => {
          this.atStart = true;
          return this.text(line);
        });
        const body = lines.join("<text:line-break/>");
        if (at.quote > 0)
          return `<text:p${attr("text:style-name", this.textParagraph(at, null))}><text:span text:style-name="Source_20_Text">${body}</text:span></text:p>`;
        const style = this.paragraphName("Preformatted_20_Text", look, this.own(block, at));
        return `<text:p${attr("text:style-name", at.list ? this.listParagraph(at, style) : style)}>${body}</text:p>`;
      }
      case "rule":
        return `<text:p${attr("text:style-name", this.paragraphName("Horizontal_20_Line", null, null))}/>`;
      case "image":
        return this.image(block, at);
      case "table":
        return at.list ? this.tabbed(block, at) : this.table(block, at);
      case "list":
        return this.list(block, at);
    }
  }

  private lookAt(at: Where): Look {
    return this.looks[at.role] ?? this.looks.text;
  }

  // The style of a text paragraph where it stands: quote depth, list, or body text.
  private textParagraph(at: Where, own: { look: Look; role: string; extra?: number } | null): string {
    if (at.list) return this.listParagraph(at, null, own);
    if (at.quote === 1) return this.paragraphName("Quotations", this.looks.quote, own);
    if (at.quote > 1) {
      const quote = this.looks.quote;
      const name = this.content.once(`Q${at.quote}`, () =>
        paragraphStyle(`Q${at.quote}`, {
          parent: "Quotations",
          paragraph: attr("fo:margin-left", pt(quoteIndent * at.quote + points(quote).margin.left)),
          isAutomatic: true,
        }),
      );
      return this.paragraphName(name, quote, own);
    }
    return this.paragraphName("Text_20_body", this.looks.text, own);
  }

  // A list paragraph: a token the list replaces by its edge style once its last paragraph is known.
  private listParagraph(at: Where, fixed: string | null, own: { look: Look; role: string } | null = null): string {
    const list = at.list!;
    const index = this.listParagraphs.length;
    this.listParagraphs.push({ family: fixed ?? list.family, role: at.role, suffix: "" });
    const breakBefore = list.indices.length === 0 ? this.pending : null;
    list.indices.push(index);
    this.pending = null;
    if (!own && !breakBefore) return token(index);
    const paragraph =
      (own ? paragraphProps(own.look, { top: list.indices.length === 1 ? undefined : 0 }) : "") +
      (breakBefore ? ' fo:break-before="page"' : "");
    const text = own ? this.ownFace(own.role, own.look) + textProps(own.look) : "";
    return this.styles.named("P", `${token(index)}|${paragraph}|${text}`, (name) =>
      paragraphStyle(name, { parent: token(index), paragraph, text, isAutomatic: true }),
    );
  }

  private paragraph(style: string, runs: readonly Run[], look: Look, lead = "", widest = this.columnWidth): string {
    const body = lead + this.runs(runs, look, false, widest);
    return body ? `<text:p${attr("text:style-name", style)}>${body}</text:p>` : `<text:p${attr("text:style-name", style)}/>`;
  }

  // Text with tabs and runs of blanks as ODF writes them.
  private text(text: string): string {
    let out = "";
    for (const part of text.split(/( +|\t)/)) {
      if (part === "") continue;
      if (part === "\t") {
        out += "<text:tab/>";
        this.atStart = true;
      } else if (part[0] === " ") {
        const count = part.length;
        if (this.atStart) out += count === 1 ? "<text:s/>" : `<text:s text:c="${count}"/>`;
        else if (count === 1) out += " ";
        else out += count === 2 ? " <text:s/>" : ` <text:s text:c="${count - 1}"/>`;
        this.atStart = false;
      } else {
        out += escapeXml(part);
        this.atStart = false;
      }
    }
    return out;
  }

  /// The runs of a paragraph in a block of the given look; running rows fill their placeholders.
  runs(runs: readonly Run[], look: Look, isRunning = false, widest = this.columnWidth): string {
    this.atStart = true;
    let out = "";
    let link: string | null = null;
    let linked = "";
    const flush = () => {
      if (link !== null) {
        const href = safeHref(link);
        out +=
          href === null
            ? linked
            : `<text:a xlink:type="simple"${attr("xlink:href", href)} text:style-name="Internet_20_link" text:visited-style-name="Visited_20_Internet_20_Link">${linked}</text:a>`;
      }
      link = null;
      linked = "";
    };
    for (const run of runs) {
      const target: string | null = run.isBreak ? link : run.link;
      if (target !== link) flush();
      const xml = run.isBreak
        ? "<text:line-break/>"
        : run.image
          ? this.inlinePicture(run, look, widest)
          : this.textRun(run, look, isRunning);
      if (target !== null && target !== undefined) {
        link = target;
        linked += xml;
      } else out += xml;
    }
    flush();
    return out;
  }

  private textRun(run: TextRun, base: Look, isRunning: boolean): string {
    let body = "";
    if (isRunning && !run.isCode && run.text.includes("{{")) {
      for (const part of run.text.split(new RegExp(placeholderSplitPattern.source, "gu"))) {
        const name = /^\{\{[ \t]*(.*?)[ \t]*\}\}$/u.exec(part)?.[1];
        const key = name ? placeholderKey(name) : null;
        if (key === "page") body += '<text:page-number text:select-page="current">1</text:page-number>';
        else if (key === "pages") body += "<text:page-count>1</text:page-count>";
        else if (key === "heading")
          body += `<text:chapter text:display="name"${attr("text:outline-level", this.chapter.level)}>${escapeXml(this.chapter.text)}</text:chapter>`;
        else body += this.text(name ? (placeholderValue(name, this.values) ?? part) : part);
        if (key === "page" || key === "pages" || key === "heading") this.atStart = false;
      }
    } else body = this.text(run.text);
    const style = this.runStyle(run, base);
    if (style) body = `<text:span${attr("text:style-name", style)}>${body}</text:span>`;
    if (run.isCode && !run.link) body = `<text:span text:style-name="Source_20_Text">${body}</text:span>`;
    return body;
  }

  private runStyle(run: TextRun, base: Look): string | null {
    const look = runLook(this.looks, base, run);
    let props = "";
    if (run.isCode) {
      const inline = this.looks["code.inline"];
      props += attr("style:font-name", this.faces.of("code.inline"));
      const factor = inline?.font?.size ?? 1;
      if (factor !== 1) props += attr("fo:font-size", pt((base.sizePt ?? 11) * factor));
      if ((inline?.font?.weight ?? 400) >= 600 || look.isBold) props += ' fo:font-weight="bold"';
    } else {
      if (look.isBold) props += ' fo:font-weight="bold"';
      if (look.fontRole) props += attr("style:font-name", this.faces.of(look.fontRole));
      if (look.size !== null) props += attr("fo:font-size", pt(look.size));
    }
    if (run.isItalic) props += ' fo:font-style="italic"';
    if (run.isStrike) props += ' style:text-line-through-style="solid" style:text-line-through-type="single"';
    if (run.isUnderline)
      props += ' style:text-underline-style="solid" style:text-underline-width="auto" style:text-underline-color="font-color"';
    if (look.letterSpacing) props += attr("fo:letter-spacing", pt(look.letterSpacing));
    const color = hex(look.color);
    if (color) props += attr("fo:color", color);
    const background = hex(look.background, true);
    if (background) props += attr("fo:background-color", background);
    if (!props) return null;
    return this.styles.named("T", props, (name) => textStyle(name, props, true));
  }

  private mediaOf(path: string, picture: ExportPicture): string {
    let name = this.mediaByPath.get(path);
    if (!name) {
      const extension = (picture.extension || picture.type.split("/")[1] || "bin").replace(/[^a-z0-9]/gi, "");
      name = `Pictures/image${this.media.length + 1}.${extension}`;
      this.mediaByPath.set(path, name);
      this.media.push({ path: name, type: picture.type, bytes: picture.bytes });
    }
    return name;
  }

  // A frame holding a picture.
  private frame(
    path: string,
    picture: ExportPicture,
    size: { width: number; height: number },
    how: { anchor: "as-char" | "paragraph"; style: string | null; y?: number; alt?: string; title?: string },
  ): string {
    const file = this.mediaOf(path, picture);
    const count = ++this.frames;
    return (
      `<draw:frame${attr("draw:style-name", how.style)}${attr("draw:name", `Image${count}`)}${attr("text:anchor-type", how.anchor)}` +
      `${attr("svg:width", pt(size.width))}${attr("svg:height", pt(size.height))}${how.y !== undefined ? attr("svg:y", pt(how.y)) : ""}${attr("draw:z-index", count - 1)}>` +
      `<draw:image${attr("xlink:href", file)} xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"${attr("draw:mime-type", picture.type)}/>` +
      (how.title ? `<svg:title>${escapeXml(how.title)}</svg:title>` : "") +
      (how.alt ? `<svg:desc>${escapeXml(how.alt)}</svg:desc>` : "") +
      "</draw:frame>"
    );
  }

  private inlinePicture(run: TextRun, look: Look, widest: number): string {
    const image = run.image!;
    const picture = pictureAt(this.options, image.path);
    if (!picture) {
      this.atStart = false;
      return escapeXml(image.alt);
    }
    const size = this.onlyPicture ? filledSize(picture, widest) : inlineSize(picture, look.sizePt ?? 11, widest);
    this.atStart = false;
    return this.frame(image.path, picture, size, {
      anchor: "as-char",
      style: "Image_Inline",
      y: -size.height + (this.onlyPicture ? 0 : (look.sizePt ?? 11) * 0.25),
      alt: image.alt,
      title: image.title,
    });
  }

  private onlyPicture = false;

  private image(block: ImageBlock, at: Where): string {
    const picture = pictureAt(this.options, block.path);
    if (!picture) {
      const text: TextRun = { ...noMarks, text: block.alt };
      return this.paragraph(this.textParagraph(at, this.own(block, at)), block.alt ? [text] : [], this.lookAt(at));
    }
    const look = ownStyle(this.looks, "image", block.settings);
    const caption = textOf("image", look);
    const widest = this.columnWidth - quoteIndent * at.quote - (at.list ? 36 : 0);
    const wrap = at.isTop ? side(block, this.looks) : null;
    const sides = imageSides(look, wrap);
    const limit = wrap ? widest / 2 : at.isTop ? widest - sides.left - sides.right : widest;
    const size = shownSize(picture, block.settings, limit);
    const align = alignOf(look.align) ?? "center";
    if (!at.isTop) {
      const style = at.list ? this.listParagraph(at, null) : this.textParagraph(at, null);
      const frame = this.frame(block.path, picture, size, { anchor: "as-char", style: "Image_Block", alt: block.alt, title: block.title });
      const main = `<text:p${attr("text:style-name", style)}>${frame}</text:p>`;
      if (!block.title) return main;
      return (
        main +
        `<text:p${attr("text:style-name", at.list ? this.listParagraph(at, null) : this.textParagraph(at, null))}>${escapeXml(block.title)}</text:p>`
      );
    }
    const margins = points(look).margin;
    if (!wrap) {
      let style = this.paragraphName("Image", this.looks.image, null);
      if (block.settings || block.title) {
        const own = block.settings ?? {};
        const paragraph =
          (getPath(own, "margin.top") != null ? attr("fo:margin-top", pt(margins.top)) : "") +
          (block.title
            ? ' fo:margin-bottom="0pt"'
            : getPath(own, "margin.bottom") != null
              ? attr("fo:margin-bottom", pt(margins.bottom))
              : "") +
          attr("fo:margin-left", pt(sides.left)) +
          attr("fo:margin-right", pt(sides.right)) +
          (getPath(own, "align") != null ? attr("fo:text-align", align) : "");
        const parent = style;
        style = this.styles.named("P", `${parent}|${paragraph}`, (name) => paragraphStyle(name, { parent, paragraph, isAutomatic: true }));
      }
      const frame = this.frame(block.path, picture, size, { anchor: "as-char", style: "Image_Block", alt: block.alt, title: block.title });
      const main = `<text:p${attr("text:style-name", style)}>${frame}</text:p>`;
      if (!block.title) return main;
      const figure = block.settings
        ? this.styles.named("P", `Figure|${JSON.stringify(caption)}`, (name) =>
            figureStyle(name, caption, this.faces, true).replace('style:parent-style-name="Caption"', 'style:parent-style-name="Figure"'),
          )
        : "Figure";
      return main + `<text:p${attr("text:style-name", figure)}>${escapeXml(block.title)}</text:p>`;
    }
    const float = this.styles.named(
      "Float",
      `${wrap}|${sides.left}|${sides.right}|${margins.bottom}|${Boolean(block.title)}`,
      (name) =>
        // A captioned float is a text frame: Writer takes it for one only under the Frame style.
        `<style:style${attr("style:name", name)} style:family="graphic"${block.title ? ' style:parent-style-name="Frame"' : ""}><style:graphic-properties style:wrap="parallel" style:number-wrapped-paragraphs="no-limit" style:wrap-contour="false" style:run-through="foreground"` +
        ` style:vertical-pos="from-top" style:vertical-rel="paragraph"${attr("style:horizontal-pos", wrap)} style:horizontal-rel="paragraph"` +
        `${attr("fo:margin-left", pt(sides.left))}${attr("fo:margin-right", pt(sides.right))} fo:margin-top="0pt"${attr("fo:margin-bottom", pt(margins.bottom))} fo:border="none" fo:padding="0pt" draw:fill="none"/></style:style>`,
    );
    const holder = this.paragraphName("Text_20_body", this.looks.text, null);
    const anchorStyle = this.styles.named("P", `anchor|${holder}|${margins.top}`, (name) =>
      paragraphStyle(name, {
        parent: holder,
        paragraph: `${attr("fo:margin-top", pt(margins.top))} fo:margin-bottom="0pt" fo:line-height="1pt"`,
        isAutomatic: true,
      }),
    );
    const y = (this.looks.text.sizePt ?? 11) * 0.3;
    if (!block.title)
      return `<text:p${attr("text:style-name", anchorStyle)}>${this.frame(block.path, picture, size, { anchor: "paragraph", style: float, y, alt: block.alt })}</text:p>`;
    const captionSize = caption.sizePt ?? 11;
    const lines = Math.max(1, Math.ceil((block.title.length * captionSize * 0.5) / size.width));
    const minHeight = size.height + captionSize * 0.4 + lines * captionSize * (caption.line?.height ?? 1.2);
    const count = ++this.frames;
    // Inside a text frame the picture takes no graphic style: the block style hides it there.
    const inner = this.frame(block.path, picture, size, { anchor: "as-char", style: null, alt: block.alt, title: block.title });
    return (
      `<text:p${attr("text:style-name", anchorStyle)}><draw:frame${attr("draw:style-name", float)}${attr("draw:name", `Frame${count}`)} text:anchor-type="paragraph"${attr("svg:width", pt(size.width))}${attr("svg:y", pt(y))}${attr("draw:z-index", count - 1)}>` +
      `<draw:text-box${attr("fo:min-height", pt(minHeight))}><text:p text:style-name="Image">${inner}</text:p><text:p text:style-name="Figure">${escapeXml(block.title)}</text:p></draw:text-box></draw:frame></text:p>`
    );
  }

  private tabbed(block: TableBlock, at: Where): string {
    return block.rows
      .map((row) => {
        const runs: Run[] = [];
        row.forEach((cell, index) => {
          if (index > 0) runs.push({ ...noMarks, text: "	" });
          runs.push(...cell.filter((run) => !run.isBreak));
        });
        return this.paragraph(this.listParagraph(at, null), runs, this.lookAt(at));
      })
      .join("\n");
  }

  private table(block: TableBlock, at: Where): string {
    const count = ++this.tables;
    const name = `Table${count}`;
    const frame = tableFrame(this.looks, block.settings);
    const look = ownStyle(this.looks, "table", block.settings);
    const width = this.columnWidth - frame.marginLeft - frame.marginRight - (at.quote ? quoteIndent * at.quote : 0);
    const hasHeader = block.hasHeader !== false;
    const widths = columnWidths(
      { rows: block.rows, dashes: block.dashes, hasHeader },
      { textWidth: width, size: look.sizePt ?? 11, pictures: this.sizes() },
    );
    const columns = block.rows[0]?.length ?? 0;
    const total = widths.width || 1;
    const wants = this.pending === true;
    const isBreakDifferent = this.pending !== null && this.pending !== breaks(this.looks.table);
    this.pending = null;
    let tableStyle = "Table_20_Look";
    if (total < 0.999 || block.settings || isBreakDifferent || at.quote) {
      const align = total < 0.999 ? (frame.place ?? "left") : "margins";
      // The table's own style takes the table's name.
      const style = name;
      tableStyle = this.styles.once(
        name,
        () =>
          `<style:style${attr("style:name", style)} style:family="table"><style:table-properties${attr("style:width", pt(width * Math.min(total, 1)))}${attr("table:align", align)}` +
          `${attr("fo:margin-left", pt(frame.marginLeft + (at.quote ? quoteIndent * at.quote : 0)))}${attr("fo:margin-right", pt(frame.marginRight))}${attr("fo:margin-top", pt(points(look).margin.top))}${attr("fo:margin-bottom", pt(points(look).margin.bottom))}` +
          `${isBreakDifferent ? attr("fo:break-before", wants ? "page" : "auto") : ""}/></style:style>`,
      );
    }
    let cols = "";
    if (widths.isEqual) cols = `<table:table-column${attr("table:number-columns-repeated", columns > 1 ? columns : null)}/>`;
    else
      widths.fractions.forEach((fraction, index) => {
        const style = this.styles.once(
          `${name}_${index + 1}`,
          () =>
            `<style:style${attr("style:name", `${name}_${index + 1}`)} style:family="table-column"><style:table-column-properties${attr("style:rel-width", `${Math.max(1, Math.round((fraction / total) * 65535))}*`)}/></style:style>`,
        );
        cols += `<table:table-column${attr("table:style-name", style)}/>`;
      });
    let cellStyle = look.border?.style === "none" ? "Cell_20_Bare" : "Cell";
    if (block.settings && (getPath(block.settings, "padding") != null || getPath(block.settings, "border") != null))
      cellStyle = this.styles.once(`${name}_Cell`, () => this.cellStyle(`${name}_Cell`, look));
    const header = headerLook(this.looks, block.settings);
    const padding = look.padding?.horizontal ?? 6;
    const row = (cells: Run[][], r: number, isHeader: boolean) =>
      "<table:table-row>" +
      cells
        .map((runs, c) => {
          const align = block.align[c];
          const base =
            (isHeader ? "Table_20_Heading" : "Table_20_Contents") + (align === "center" ? "_Center" : align === "right" ? "_Right" : "");
          const own = block.looks?.[r]?.[c] ?? null;
          const cellLook = isHeader ? over(look, header, own) : own ? over(look, own) : look;
          let style = base;
          if (own || (isHeader && block.settings)) {
            const text =
              this.ownFace("table", cellLook) +
              textProps(cellLook) +
              attr("fo:font-weight", (cellLook.font?.weight ?? 400) >= 600 ? "bold" : "normal");
            style = this.styles.named("P", `${base}|${text}`, (n) => paragraphStyle(n, { parent: base, text, isAutomatic: true }));
          }
          this.onlyPicture = runs.length === 1 && !runs[0].isBreak && Boolean(runs[0].image);
          // A picture alone in its cell is as wide as the column inside its padding.
          const column = width * (widths.fractions[c] ?? 1 / columns) - 2 * padding;
          const xml = this.paragraph(style, runs, cellLook, "", column);
          this.onlyPicture = false;
          return `<table:table-cell${attr("table:style-name", cellStyle)} office:value-type="string">${xml}</table:table-cell>`;
        })
        .join("") +
      "</table:table-row>";
    const rows = block.rows.map((cells, r) => row(cells, r, hasHeader && r === 0));
    const head = hasHeader && rows.length ? `<table:table-header-rows>${rows.shift()}</table:table-header-rows>` : "";
    return `<table:table${attr("table:name", name)}${attr("table:style-name", tableStyle)}>${cols}${head}${rows.join("")}</table:table>`;
  }

  private sizes(): Map<string, { width: number; height: number }> {
    const out = new Map<string, { width: number; height: number }>();
    for (const [path, picture] of this.options.pictures ?? []) if (picture && picture.width && picture.height) out.set(path, picture);
    return out;
  }

  private list(block: ListBlock, at: Where): string {
    const role = at.quote > 0 && at.role === "quote" ? "quote" : block.kind ? `list.${block.kind}` : at.role;
    const family = listStyles[role] ?? (at.list ? at.list.family : "Bulleted_20_List");
    const isTop = !at.list;
    const state: ListState = at.list ? { family, indices: at.list.indices, depth: at.list.depth + 1 } : { family, indices: [], depth: 0 };
    let styleAttr = "";
    if (isTop) {
      const base = at.quote ? 0 : points(this.looks[role] ?? this.looks.text).margin.left;
      styleAttr = attr("text:style-name", this.listStyle(block, base, this.looks[role] ?? this.looks["list.bullet"]));
    }
    const levelIsTask = !block.isOrdered && block.items[0]?.task != null;
    const items = block.items.map((item, index) => {
      const here: Where = { quote: at.quote, list: state, role, settings: block.settings ?? at.settings, isTop: false };
      const start = index === 0 && block.isOrdered && block.start !== 1 ? attr("text:start-value", block.start) : "";
      const [first, ...rest] = item.blocks;
      let out = "";
      let others = item.blocks;
      const box = item.task === null ? "" : `${item.task ? "☑" : "☐"}${levelIsTask ? "<text:tab/>" : " "}`;
      if (first?.type === "paragraph") {
        out += this.paragraph(this.listParagraph(here, null, this.own(first, here)), first.runs, this.lookAt(here), box);
        others = rest;
      } else if (!first || box || (first.type !== "image" && first.type !== "list")) {
        out += this.paragraph(this.listParagraph(here, null), [], this.lookAt(here), box);
      }
      for (const other of others) out += this.block(other, here);
      return `<text:list-item${start}>${out}</text:list-item>`;
    });
    const xml = `<text:list${styleAttr}>${items.join("")}</text:list>`;
    return isTop ? this.edges(xml, state) : xml;
  }

  // The first and last paragraphs of a list take the edge styles with the list's own spaces.
  private edges(xml: string, state: ListState): string {
    const first = state.indices[0];
    const last = state.indices[state.indices.length - 1];
    if (first === undefined) return xml;
    if (first === last) this.listParagraphs[first].suffix = "_FirstLast";
    else {
      this.listParagraphs[first].suffix = "_First";
      this.listParagraphs[last].suffix = "_Last";
    }
    return xml;
  }

  // List paragraphs are written as tokens until their list is complete; this puts in their styles.
  private resolve(xml: string): string {
    return xml.replace(/\u0001(\d+)\u0001/g, (_, found: string) => {
      const { family, role, suffix } = this.listParagraphs[Number(found)];
      if (!suffix || !family.endsWith("_List")) return family;
      const look = this.looks[role] ?? this.looks.text;
      const margins = points(look).margin;
      const name = family + suffix;
      return this.content.once(name, () =>
        paragraphStyle(name, {
          parent: family,
          isAutomatic: true,
          paragraph:
            (suffix.includes("First") ? attr("fo:margin-top", pt(margins.top)) : "") +
            (suffix.includes("Last") ? attr("fo:margin-bottom", pt(margins.bottom)) : ""),
        }),
      );
    });
  }

  // The list style of a top-level list: ten levels of label alignment from its nested kinds.
  private listStyle(block: ListBlock, base: number, look: Look): string {
    const kinds: ("number" | "bullet" | "task")[] = [];
    const visit = (list: ListBlock, depth: number) => {
      kinds[depth] ??= list.isOrdered ? "number" : list.items[0]?.task != null ? "task" : "bullet";
      for (const item of list.items) for (const inner of item.blocks) if (inner.type === "list") visit(inner, depth + 1);
    };
    visit(block, 0);
    const name = `L${(this.counters.L = (this.counters.L ?? 0) + 1)}`;
    const bullet = this.looks["list.bullet"] ?? look;
    let levels = "";
    for (let level = 1; level <= 10; level++) {
      const kind = kinds[level - 1] ?? kinds[kinds.length - 1] ?? "bullet";
      const position = pt(18 * (level + 1) + base);
      const properties =
        `<style:list-level-properties text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment${attr("text:label-followed-by", kind === "task" ? "nothing" : "listtab")}` +
        `${attr("text:list-tab-stop-position", position)} fo:text-indent="-0.25in"${attr("fo:margin-left", position)}/></style:list-level-properties>`;
      if (kind === "number")
        levels += `<text:list-level-style-number${attr("text:level", level)} style:num-suffix="." style:num-format="1">${properties}</text:list-level-style-number>`;
      else if (kind === "task")
        levels += `<text:list-level-style-number${attr("text:level", level)} style:num-format="">${properties}</text:list-level-style-number>`;
      else {
        const glyph = markerGlyph(bullet, level - 1);
        const size = glyph.size || 1;
        const color = hex(bullet.marker?.color ?? bullet.color);
        levels +=
          `<text:list-level-style-bullet${attr("text:level", level)}${attr("text:bullet-char", glyph.symbol)}>${properties}` +
          `<style:text-properties${attr("fo:font-size", `${Math.round(size * 1000) / 10}%`)}${attr("style:text-position", `${Math.round((glyph.raise / size) * 1000) / 10}% 100%`)}${attr("fo:color", color)}/></text:list-level-style-bullet>`;
      }
    }
    this.listStyleXml.push(`<text:list-style${attr("style:name", name)}>${levels}</text:list-style>`);
    return name;
  }

  /// A running row as a table in the header or footer.
  runningTable(row: RunningRow, kind: "Header" | "Footer"): string {
    this.styles = this.running;
    const count = ++this.marks;
    const name = `Mark${count}`;
    const look = this.looks.running;
    const size = look.sizePt ?? 9;
    const widths = columnWidths({ rows: [row.cells], dashes: row.dashes, hasHeader: false }, { textWidth: this.columnWidth, size });
    const total = widths.width || 1;
    const columnPt = widths.fractions.map((fraction) => (this.columnWidth * fraction) / (widths.isEqual ? 1 : 1));
    const sum = columnPt.reduce((a, b) => a + b, 0);
    this.running.once(
      name,
      () =>
        `<style:style${attr("style:name", name)} style:family="table"><style:table-properties${attr("style:width", pt(sum))} table:align="left" fo:margin-left="0pt" fo:margin-right="0pt" fo:margin-top="0pt" fo:margin-bottom="0pt"/></style:style>`,
    );
    const last = row.cells.length - 1;
    let cols = "";
    const cells = row.cells.map((runs, index) => {
      const column = `${name}_${index + 1}`;
      this.running.once(
        column,
        () =>
          `<style:style${attr("style:name", column)} style:family="table-column"><style:table-column-properties${attr("style:column-width", pt(columnPt[index]))}${attr("style:rel-width", `${Math.max(1, Math.round((widths.fractions[index] / total) * 65535))}*`)}/></style:style>`,
      );
      this.running.once(
        `${column}_Cell`,
        () =>
          `<style:style${attr("style:name", `${column}_Cell`)} style:family="table-cell"><style:table-cell-properties fo:padding-top="0pt" fo:padding-bottom="0pt"${attr("fo:padding-left", pt(index === 0 ? 0 : size / 2))}${attr("fo:padding-right", pt(index === last ? 0 : size / 2))} fo:border="none"/></style:style>`,
      );
      cols += `<table:table-column${attr("table:style-name", column)}/>`;
      const align = row.align[index];
      const style = kind + (align === "center" ? "_Center" : align === "right" ? "_Right" : "");
      this.onlyPicture = runs.length === 1 && !runs[0].isBreak && Boolean(runs[0].image);
      const body = this.runs(runs, look, true, columnPt[index] - size);
      this.onlyPicture = false;
      return `<table:table-cell${attr("table:style-name", `${column}_Cell`)} office:value-type="string"><text:p${attr("text:style-name", style)}>${body}</text:p></table:table-cell>`;
    });
    this.styles = this.content;
    return `<table:table${attr("table:name", name)}${attr("table:style-name", name)}>${cols}<table:table-row>${cells.join("")}</table:table-row></table:table>`;
  }
}
