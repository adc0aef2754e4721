import type { Block, ImageBlock, ListBlock, TableBlock } from "../../document/blocks/types";
import { blockRole, headerLook, headingBoldWeight, tableFrame } from "../../document/looks/derived";
import { over } from "../../document/looks/looks";
import type { Look, Looks } from "../../document/looks/types";
import type { Run, TextRun } from "../../document/runs/types";
import { defaultPaper, textWidth } from "../../document/style/paper";
import { factoryStyles } from "../../document/looks/data";
import { columnWidths } from "../../page/columns";
import { cellCss, exportStack, inkColor, markColor, ownCss, ownSpaces, pt, wrapSideOf, type FontStack } from "./css";
import { escapeHtml, safeHref } from "./escape";
import { dataUrl, type PictureMap } from "./pictures";

/// What the body markup needs beyond the blocks.
export interface BodyOptions {
  looks: Looks;
  /// The pictures read for the export; a path without one shows its alt text.
  pictures?: PictureMap;
  /// The font stack own settings use.
  stack?: FontStack;
  /// Own settings also give the spaces of wrapping blocks.
  withSpaces?: boolean;
}

const noPictures: PictureMap = new Map();
const attribute = (name: string, value: string) => ` ${name}="${escapeHtml(value)}"`;
const styleOf = (css: string) => (css ? attribute("style", css) : "");

function textRun(run: TextRun): string {
  let html = escapeHtml(run.text);
  const color = inkColor(run.color);
  const background = markColor(run.background);
  if (color || background) {
    const css = [color && `color: ${color};`, background && `background-color: ${background};`].filter(Boolean).join(" ");
    html = `<span${attribute("style", css)}>${html}</span>`;
  }
  if (run.isCode) html = `<code>${html}</code>`;
  if (run.isStrike) html = `<del>${html}</del>`;
  if (run.isUnderline) html = `<u>${html}</u>`;
  if (run.isItalic) html = `<em>${html}</em>`;
  if (run.isBold) html = `<strong>${html}</strong>`;
  return html;
}

class Writer {
  readonly looks: Looks;
  readonly pictures: PictureMap;
  readonly stack: FontStack;
  readonly withSpaces: boolean;

  constructor(options: BodyOptions) {
    this.looks = options.looks;
    this.pictures = options.pictures ?? noPictures;
    this.stack = options.stack ?? exportStack;
    this.withSpaces = options.withSpaces ?? false;
  }

  picture(run: TextRun, inCell: boolean): string {
    const image = run.image!;
    const picture = this.pictures.get(image.path);
    if (!picture) return image.alt ? escapeHtml(image.alt) : "";
    const size = inCell && picture.width ? attribute("style", `width: ${pt(picture.width * 0.75)};`) : "";
    const title = image.title ? attribute("title", image.title) : "";
    return `<img class="${inCell ? "cell" : "inline"}"${attribute("src", dataUrl(picture))}${attribute("alt", image.alt)}${title}${size}>`;
  }

  runs(runs: readonly Run[], inCell = false): string {
    const onlyPicture = inCell && runs.length === 1 && !runs[0].isBreak && Boolean(runs[0].image);
    let html = "";
    // Neighbouring runs with the same link share one anchor.
    let link: string | null = null;
    let linked = "";
    const flush = () => {
      if (link === null) return;
      const href = safeHref(link);
      html += href === null ? linked : `<a${attribute("href", href)}>${linked}</a>`;
      link = null;
      linked = "";
    };
    for (const run of runs) {
      const markup = run.isBreak ? "<br>\n" : run.image ? this.picture(run, onlyPicture) : textRun(run);
      const target: string | null = run.isBreak ? link : run.link;
      if (target !== link) flush();
      if (target !== null && target !== undefined) {
        link = target;
        linked += markup;
      } else html += markup;
    }
    flush();
    return html;
  }

  own(block: Block): string {
    const role = blockRole(block);
    const settings = "settings" in block ? block.settings : undefined;
    if (!role || !settings) return "";
    const css = [ownCss(role, settings, this.looks, this.stack), this.withSpaces ? ownSpaces(role, settings, this.looks) : ""];
    return styleOf(css.filter(Boolean).join(" "));
  }

  image(block: ImageBlock, side: "left" | "right" | null): string {
    const picture = this.pictures.get(block.path);
    if (!picture) return block.alt ? `<p${this.own(block)}>${escapeHtml(block.alt)}</p>` : "<p><br></p>";
    const classes = side ? attribute("class", `wrap wrap-${side}`) : "";
    const ownWidth = block.settings && typeof block.settings.width === "number" ? block.settings.width : null;
    const size =
      ownWidth !== null
        ? attribute("style", `width: ${pt(ownWidth)};`)
        : picture.width
          ? attribute("width", String(Math.round(picture.width)))
          : "";
    const shape = picture.shape ? ' class="shape"' : "";
    let img = `<img${shape}${attribute("src", dataUrl(picture))}${attribute("alt", block.alt)}${size}>`;
    const dark = block.darkPath ? this.pictures.get(block.darkPath) : undefined;
    if (dark) img = `<picture><source media="(prefers-color-scheme: dark)"${attribute("srcset", dataUrl(dark))}>${img}</picture>`;
    const caption = block.title ? `<figcaption>${escapeHtml(block.title)}</figcaption>` : "";
    return `<figure${classes}${this.own(block)}>${img}${caption}</figure>`;
  }

  list(block: ListBlock): string {
    const tag = block.isOrdered ? "ol" : "ul";
    const start = block.isOrdered && block.start !== 1 ? attribute("start", String(block.start)) : "";
    const kind = block.kind ? attribute("class", block.kind) : "";
    const items = block.items.map((item) => {
      const [first, ...rest] = item.blocks;
      const box = item.task === null ? "" : `<input type="checkbox" disabled${item.task ? " checked" : ""}> `;
      const lead = first?.type === "paragraph" ? this.runs(first.runs) : "";
      const others = first?.type === "paragraph" ? rest : item.blocks;
      const after = others.length ? "\n" + this.blocks(others) : "";
      return `<li${item.task === null ? "" : ' class="task"'}>${box}${lead}${after}</li>`;
    });
    return `<${tag}${start}${kind}${this.own(block)}>\n${items.join("\n")}\n</${tag}>`;
  }

  table(block: TableBlock): string {
    const frame = tableFrame(this.looks, block.settings);
    const hasHeader = block.hasHeader !== false;
    const page = factoryStyles.page as unknown as { margin: { left: number; right: number } };
    const widths = columnWidths(
      { rows: block.rows, dashes: block.dashes, hasHeader },
      { textWidth: textWidth(defaultPaper(), page.margin), size: 11, pictures: this.sizes() },
    );
    const total = widths.width;
    const styles: string[] = [];
    const allFit = widths.fits.every(Boolean);
    const hasSides = frame.marginLeft > 0 || frame.marginRight > 0;
    if (!hasSides) {
      if (!allFit) styles.push(`width: ${Math.round(total * 1000) / 10}%;`);
      if (frame.place) styles.push(`margin-left: auto;${frame.place === "center" ? " margin-right: auto;" : ""}`);
    } else {
      styles.push(`width: calc((100% - ${pt(frame.marginLeft + frame.marginRight)}) * ${Math.round(total * 1000) / 1000});`);
      const left = frame.place ? "auto" : pt(frame.marginLeft);
      const right = frame.place === "right" ? pt(frame.marginRight) : frame.place === "center" ? "auto" : pt(frame.marginRight);
      styles.push(`margin-left: ${frame.place === "right" ? "auto" : left}; margin-right: ${right};`);
    }
    const own = block.settings ? ownCss("table", block.settings, this.looks, this.stack) : "";
    const classes = frame.isBorderless ? "borderless" : frame.borderStyle !== "solid" ? `border-${frame.borderStyle}` : "";
    const cols =
      widths.isEqual || allFit
        ? ""
        : `<colgroup>${widths.fractions.map((f, i) => (widths.fits[i] ? "<col>" : `<col style="width: ${Math.round((f / total) * 1000) / 10}%">`)).join("")}</colgroup>\n`;
    const padding = block.settings ? cellCss(block.settings, this.looks) : "";
    const header = headerLook(this.looks, block.settings);
    const cell = (runs: Run[], r: number, c: number, isHeader: boolean) => {
      const align = block.align[c];
      const look = block.looks?.[r]?.[c] ?? null;
      const css = [align ? `text-align: ${align};` : "", padding, this.cellLookCss(isHeader && look ? over(header, look) : look, isHeader)];
      const tag = isHeader ? "th" : "td";
      return `<${tag}${styleOf(css.filter(Boolean).join(" "))}>${this.runs(runs, true)}</${tag}>`;
    };
    const row = (cells: Run[][], r: number, isHeader: boolean) => `<tr>${cells.map((runs, c) => cell(runs, r, c, isHeader)).join("")}</tr>`;
    const head = hasHeader && block.rows.length ? `<thead>\n${row(block.rows[0], 0, true)}\n</thead>\n` : "";
    const bodyRows = block.rows.slice(hasHeader ? 1 : 0).map((cells, i) => row(cells, i + (hasHeader ? 1 : 0), false));
    const body = bodyRows.length ? `<tbody>\n${bodyRows.join("\n")}\n</tbody>\n` : "";
    const style = [...styles, own].filter(Boolean).join(" ");
    return `<table${classes ? attribute("class", classes) : ""}${styleOf(style)}>\n${cols}${head}${body}</table>`;
  }

  cellLookCss(look: Look | null, isHeader: boolean): string {
    if (!look) return "";
    const out: string[] = [];
    if (look.font?.family) out.push(`font-family: ${this.stack(look.font.family, false)};`);
    if (look.font?.weight != null && !isHeader) out.push(`font-weight: ${look.font.weight};`);
    if (isHeader && look.font?.weight != null) out.push(`--strong: ${headingBoldWeight(look.font.weight)};`);
    const color = inkColor(look.color);
    if (color) out.push(`color: ${color};`);
    return out.join(" ");
  }

  sizes(): Map<string, { width: number; height: number }> {
    const out = new Map<string, { width: number; height: number }>();
    for (const [path, picture] of this.pictures)
      if (picture.width && picture.height) out.set(path, { width: picture.width, height: picture.height });
    return out;
  }

  block(block: Block): string {
    switch (block.type) {
      case "heading":
        return `<h${block.level}${this.own(block)}>${this.runs(block.runs)}</h${block.level}>`;
      case "paragraph":
        return `<p${this.own(block)}>${block.runs.length ? this.runs(block.runs) : "<br>"}</p>`;
      case "empty":
        return "<p><br></p>";
      case "image":
        return this.image(block, null);
      case "quote":
        return `<blockquote${this.own(block)}>\n${this.blocks(block.blocks)}\n</blockquote>`;
      case "code":
        return `<pre${this.own(block)}><code>${escapeHtml(block.text)}</code></pre>`;
      case "rule":
        return "<hr>";
      case "list":
        return this.list(block);
      case "table":
        return this.table(block);
    }
  }

  blocks(blocks: readonly Block[]): string {
    return blocks.map((block) => this.block(block)).join("\n");
  }

  top(blocks: readonly Block[]): string {
    const out: string[] = [];
    let isWrapping = false;
    for (const block of blocks) {
      const side = block.type === "image" ? wrapSideOf(block, this.looks, this.pictures.has(block.path)) : null;
      if (side && !isWrapping) {
        out.push('<div class="wrapping">');
        isWrapping = true;
      } else if (isWrapping && ["table", "code", "quote", "rule"].includes(block.type)) {
        out.push("</div>");
        isWrapping = false;
      }
      out.push(block.type === "image" ? this.image(block, side) : this.block(block));
    }
    if (isWrapping) out.push("</div>");
    return out.join("\n");
  }
}

/// The HTML body markup of the blocks: every text and attribute escaped, links limited to safe schemes.
export function bodyHtml(blocks: readonly Block[], options: BodyOptions): string {
  return new Writer(options).top(blocks);
}

/// Whether some top-level image of the blocks wraps text around it.
export function wrapsText(blocks: readonly Block[], looks: Looks, pictures: PictureMap = noPictures): boolean {
  return blocks.some((block) => block.type === "image" && wrapSideOf(block, looks, pictures.has(block.path)) !== null);
}
