// The style sheet: the looks as named paragraph and character styles.
import { points } from "../../document/looks/derived";
import type { Look } from "../../document/looks/types";
import { breakMark, fontName, lineOf, styleBreaks, type Context } from "./context";
import { paragraphPropsInner, runPropsInner, type Indent, type ParagraphProps, type RunProps } from "./props";
import { cellMarginsXml } from "./table";
import { declaration, escapeXml, halfPoints, hexOf, justification, twips, val } from "./xml";

interface Style {
  type: "paragraph" | "character" | "table";
  id: string;
  name: string;
  isDefault?: boolean;
  basedOn?: string;
  next?: string;
  priority?: number;
  isSemiHidden?: boolean;
  isQuick?: boolean;
  paragraph?: ParagraphProps;
  run?: RunProps;
  table?: string;
}

function styleXml(style: Style): string {
  let out = `<w:style w:type="${style.type}"${style.isDefault ? ' w:default="1"' : ""} w:styleId="${style.id}">${val("w:name", style.name)}`;
  if (style.basedOn) out += val("w:basedOn", style.basedOn);
  if (style.next) out += val("w:next", style.next);
  if (style.priority !== undefined) out += val("w:uiPriority", style.priority);
  if (style.isSemiHidden) out += "<w:semiHidden/><w:unhideWhenUsed/>";
  if (style.isQuick) out += "<w:qFormat/>";
  const paragraph = style.paragraph ? paragraphPropsInner(style.paragraph) : "";
  if (paragraph) out += `<w:pPr>${paragraph}</w:pPr>`;
  const run = style.run ? runPropsInner(style.run) : "";
  if (run) out += `<w:rPr>${run}</w:rPr>`;
  if (style.table) out += `<w:tblPr>${style.table}</w:tblPr>`;
  return out + "</w:style>";
}

/// A style's indentation relative to the text's.
function relativeIndent(text: Look, look: Look, extra = 0, isHeading = false): Indent | null {
  const t = points(text);
  const s = points(look);
  const has = (sizes: typeof t) => sizes.margin.left !== 0 || sizes.margin.right !== 0 || sizes.indent.first !== 0;
  if (!has(t) && !has(s) && extra === 0) return null;
  const firstLine = isHeading ? twips(s.indent.first) : t.indent.first !== 0 ? 0 : null;
  return { left: extra + twips(s.margin.left), right: twips(s.margin.right), firstLine };
}

/// The run properties a look gives a style: the family when it differs from the text's.
function lookRun(context: Context, role: string, look: Look, textFont: string | null): RunProps {
  const font = fontName(context, role);
  const weight = look.font?.weight;
  return {
    font: font !== textFont ? font : null,
    bold: typeof weight === "number" && weight >= 600 ? true : null,
    color: hexOf(look.color),
    spacing: twips(points(look).letter.spacing),
    size: look.sizePt ? halfPoints(look.sizePt) : null,
  };
}

const wordMain = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

/// The font table: each code family marked fixed-pitch and modern, so that a word processor
/// without the family sets code in a monospace face of its own.
export function fontTableXml(context: Context): string {
  const code = new Set<string>([fontName(context, "code.block") ?? "Courier New"]);
  for (const key of ["code.inline", ...Object.keys(context.fontNames).filter((key) => key.startsWith("own code."))]) {
    const family = fontName(context, key);
    if (family) code.add(family);
  }
  const fonts = [...code].map(
    (family) =>
      `<w:font w:name="${escapeXml(family)}">${family === "Courier New" ? "" : '<w:altName w:val="Courier New"/>'}` +
      `<w:family w:val="modern"/><w:pitch w:val="fixed"/></w:font>`,
  );
  return `${declaration}<w:fonts xmlns:w="${wordMain}">${fonts.join("")}</w:fonts>`;
}

function spacingOf(look: Look) {
  const sizes = points(look);
  return { before: twips(sizes.margin.top), after: twips(sizes.margin.bottom), line: lineOf(look) };
}

/// The style sheet of the looks.
export function stylesXml(context: Context): string {
  const looks = context.looks;
  const text = looks.text;
  const textFont = fontName(context, "text");
  const normalBreaks = styleBreaks(looks, "Normal");
  // Each paragraph style breaks relative to Normal, which every one of them is based on.
  const mark = (id: string) => breakMark(normalBreaks, styleBreaks(looks, id));
  const noIndent: Indent = { left: 0, right: 0, firstLine: 0 };
  const image = looks.image;
  const caption = { ...image, ...(image.caption ?? {}), sizePt: image.caption?.sizePt ?? text.sizePt } as Look;
  const table = looks.table;
  const code = looks["code.block"];
  const inline = looks["code.inline"];
  const running = looks.running;
  const codeFont = fontName(context, "code.block") ?? "Courier New";
  const inlineSize = (text.sizePt ?? 11) * (typeof inline?.font?.size === "number" ? inline.font.size : 1);
  const inlineWeight = inline?.font?.weight;
  const styles: Style[] = [
    {
      type: "paragraph",
      id: "Normal",
      name: "Normal",
      isDefault: true,
      isQuick: true,
      paragraph: { pageBreak: normalBreaks ? "<w:pageBreakBefore/>" : "", indent: relativeIndent(text, text) },
    },
  ];
  for (let level = 1; level <= 6; level++) {
    const role = `heading.${level}`;
    const look = looks[role];
    styles.push({
      type: "paragraph",
      id: `Heading${level}`,
      name: `heading ${level}`,
      basedOn: "Normal",
      next: "Normal",
      priority: 9,
      isQuick: true,
      paragraph: {
        keepNext: true,
        pageBreak: mark(`Heading${level}`),
        spacing: spacingOf(look),
        indent: relativeIndent(text, look, 0, true),
        jc: justification(look.align),
        outline: level - 1,
      },
      run: lookRun(context, role, look, textFont),
    });
  }
  const quote = looks.quote;
  styles.push(
    {
      type: "paragraph",
      id: "Quote",
      name: "Quote",
      basedOn: "Normal",
      next: "Normal",
      priority: 29,
      isQuick: true,
      paragraph: { pageBreak: mark("Quote"), spacing: spacingOf(quote), indent: relativeIndent(text, quote, 720) },
      run: { ...lookRun(context, "quote", quote, textFont), color: hexOf(quote.color) ?? "595959" },
    },
    {
      type: "paragraph",
      id: "ListParagraph",
      name: "List Paragraph",
      basedOn: "Normal",
      priority: 34,
      isQuick: true,
      paragraph: { spacing: { after: 60 }, indent: { left: 720 }, contextual: true },
    },
  );
  for (const [role, id, name] of [
    ["list.number", "ListNumber", "List Number"],
    ["list.bullet", "ListBullet", "List Bullet"],
    ["list.task", "TaskList", "Task List"],
  ]) {
    const look = looks[role];
    styles.push({
      type: "paragraph",
      id,
      name,
      basedOn: "ListParagraph",
      isQuick: true,
      paragraph: { pageBreak: mark(id), jc: justification(look.align) },
      run: lookRun(context, role, look, textFont),
    });
  }
  const imageSizes = points(image);
  styles.push(
    {
      type: "paragraph",
      id: "Figure",
      name: "Figure",
      basedOn: "Normal",
      next: "Normal",
      isQuick: true,
      paragraph: {
        keepNext: true,
        pageBreak: mark("Figure"),
        spacing: { before: twips(imageSizes.margin.top), after: twips(imageSizes.margin.bottom), line: 240 },
        indent: noIndent,
        jc: justification(image.align),
      },
    },
    {
      type: "paragraph",
      id: "ImageCaption",
      name: "Image Caption",
      basedOn: "Normal",
      next: "Normal",
      isQuick: true,
      paragraph: { pageBreak: mark("ImageCaption"), spacing: { line: lineOf(caption) }, indent: noIndent, jc: justification(image.align) },
      run: lookRun(context, "image", caption, textFont),
    },
    {
      type: "paragraph",
      id: "TableText",
      name: "Table Text",
      basedOn: "Normal",
      isQuick: true,
      paragraph: { pageBreak: mark("TableText"), spacing: { before: 0, after: 0, line: lineOf(table) }, indent: noIndent, jc: "left" },
      run: lookRun(context, "table", table, textFont),
    },
    {
      type: "paragraph",
      id: "SourceCode",
      name: "Source Code",
      basedOn: "Normal",
      isQuick: true,
      paragraph: { pageBreak: mark("SourceCode"), spacing: spacingOf(code), indent: relativeIndent(text, code), jc: "left" },
      run: { ...lookRun(context, "code.block", code, textFont), font: codeFont },
    },
    {
      type: "paragraph",
      id: "HorizontalRule",
      name: "Horizontal Rule",
      basedOn: "Normal",
      next: "Normal",
      paragraph: {
        pageBreak: mark("HorizontalRule"),
        border: '<w:pBdr><w:bottom w:val="single" w:sz="6" w:space="1" w:color="auto"/></w:pBdr>',
      },
      run: { size: 8 },
    },
  );
  for (const [id, name] of [
    ["Header", "header"],
    ["Footer", "footer"],
  ]) {
    styles.push({
      type: "paragraph",
      id,
      name,
      basedOn: "Normal",
      priority: 99,
      isSemiHidden: true,
      paragraph: { pageBreak: mark(id), spacing: { before: 0, after: 0, line: lineOf(running) }, indent: noIndent, jc: "left" },
      run: lookRun(context, "running", running, textFont),
    });
  }
  styles.push(
    { type: "character", id: "DefaultParagraphFont", name: "Default Paragraph Font", isDefault: true, priority: 1, isSemiHidden: true },
    {
      type: "character",
      id: "VerbatimChar",
      name: "Verbatim Char",
      basedOn: "DefaultParagraphFont",
      run: {
        font: fontName(context, "code.inline") ?? codeFont,
        bold: typeof inlineWeight === "number" && inlineWeight >= 600 ? true : null,
        color: hexOf(inline?.color),
        spacing: twips((inlineSize * (inline?.letter?.spacing ?? 0)) / 100),
        size: halfPoints(inlineSize),
      },
    },
    {
      type: "character",
      id: "Hyperlink",
      name: "Hyperlink",
      basedOn: "DefaultParagraphFont",
      priority: 99,
      run: { color: "0563C1", underline: true },
    },
  );
  const frameSizes = points(table);
  styles.push({
    type: "table",
    id: "TableNormal",
    name: "Normal Table",
    isDefault: true,
    priority: 99,
    isSemiHidden: true,
    table:
      `<w:tblInd w:w="${twips(frameSizes.margin.left)}" w:type="dxa"/>` +
      cellMarginsXml(twips(table.padding?.vertical ?? 0), twips(table.padding?.horizontal ?? 0)),
  });
  const textSizes = points(text);
  const defaultFont = textFont ?? "Calibri";
  const defaults =
    `<w:docDefaults><w:rPrDefault><w:rPr>` +
    runPropsInner({
      font: defaultFont,
      color: hexOf(text.color),
      spacing: twips(textSizes.letter.spacing),
      size: halfPoints(text.sizePt ?? 11),
      lang: "en-US",
    }) +
    `</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>` +
    paragraphPropsInner({ spacing: spacingOf(text), jc: justification(text.align) }) +
    `</w:pPr></w:pPrDefault></w:docDefaults>`;
  return (
    declaration +
    `<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">${defaults}` +
    styles.map(styleXml).join("") +
    "</w:styles>"
  );
}
