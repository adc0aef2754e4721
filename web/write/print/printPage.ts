import type { PrintPageJob } from "../../platform/types";
import parseBlocks, { imagePaths } from "../../document/blocks/blocks";
import type { Block } from "../../document/blocks/types";
import { boldWeight, headerLook } from "../../document/looks/derived";
import { resolve } from "../../document/looks/looks";
import type { Looks } from "../../document/looks/types";
import { factoryStyles } from "../../document/looks/data";
import type { ImageThemes } from "../../document/style/model";
import { defaultPaper, type PaperRecord } from "../../document/style/paper";
import { bodyHtml, wrapsText } from "../html/body";
import {
  borderCss,
  headerCss,
  inkColor,
  inlineRules,
  lookCss,
  marginCss,
  pt,
  roleElements,
  shadowRules,
  shadowVars,
  verticalMarginCss,
  wrapRules,
} from "../html/css";
import { escapeHtml } from "../html/escape";
import { base64Of, readPictures, type PictureReader } from "../html/pictures";
import { readShapes, type CanvasMaker, type Decoder } from "../shadows/shadows";
import { regionOrder, regionPreference, type Region } from "../../fonts/regions";

/// Page margins in points.
export interface PageMargins {
  top: number;
  right: number;
  bottom: number;
  left: number;
}

/// What printing takes: the text, its name, role to CSS font stack, the looks on paper, the
/// page settings and paper, the picture reader and the placeholder values.
export interface PrintOptions {
  text: string;
  name: string;
  stacks?: Record<string, string>;
  looks?: Looks;
  page?: { margin?: Partial<PageMargins> | null } | null;
  paper?: PaperRecord;
  pictures?: PictureReader;
  values?: { file?: string | null; date?: string | null; imageThemes?: ImageThemes | null };
  language?: string;
  /// The bytes of an embedded font file by name (Inter-Regular, SourceCodePro-Bold, …), for the print faces.
  faces?: (name: string) => Promise<Uint8Array | null>;
  /// Where shadow shapes are drawn; the page's canvases by default.
  canvas?: { decode?: Decoder; make?: CanvasMaker };
}

/// A print page ready for the native side: a whole HTML file, its title, paper and margins in points.
export type PrintJob = PrintPageJob;

const ink = { text: "#1b1e24", secondary: "#6b7280", lines: "#d1d5db", code: "#f3f4f6", link: "#0057d9" };
const tick =
  'url("data:image/svg+xml,' +
  encodeURIComponent(
    '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><polyline points="2.5,5.3 4.4,7.2 7.7,2.9" fill="none" stroke="#1b1e24" stroke-width="1.2" stroke-linecap="round" stroke-linejoin="round"/></svg>',
  ) +
  '")';

const regions: readonly Region[] = ["JP", "SC", "TC", "KR"];
const cjkRange = "U+1100-11FF, U+2E80-9FFF, U+AC00-D7A3, U+F900-FAFF, U+FE30-FE4F, U+FF00-FFEF";
// A character of the CJK faces' ranges (the vertical forms aside) needs a region face.
const cjkLetter = /[\u1100-\u11ff\u2e80-\u9fff\uac00-\ud7a3\uf900-\ufaff\uff00-\uffef]/u;

/// A print face: family, file, weight, style and the characters it serves; the code faces only
/// serve a document with code, a region's faces only one whose text needs them.
export interface PrintFace {
  family: string;
  file: string;
  weight: number;
  style: string;
  type: string;
  region?: Region;
  range?: string;
}

/// The print faces of the program: its text and code faces, and a Japanese, Chinese and Korean
/// face pair from the system's faces that the PDF export uses too.
export const printFaces: readonly PrintFace[] = [
  ...["Inter", "SourceCodePro"].flatMap((face) =>
    [
      ["Regular", 400, "normal"],
      ["Bold", 700, "normal"],
      ["Italic", 400, "italic"],
      ["BoldItalic", 700, "italic"],
    ].map(([name, weight, style]) => ({
      family: face === "Inter" ? "Lumisoria Text" : "Lumisoria Code",
      file: `${face}-${name}`,
      weight: weight as number,
      style: style as string,
      type: face === "Inter" ? "opentype" : "truetype",
    })),
  ),
  ...regions.flatMap((region) =>
    (["Regular", "Bold"] as const).map((name) => ({
      family: `Lumisoria ${region}`,
      file: `NotoSans${region}-${name}`,
      weight: name === "Bold" ? 700 : 400,
      style: "normal",
      type: "opentype",
      region,
      range: cjkRange,
    })),
  ),
];

/// Sets the `--cjk` of every text element to the region faces in the order its text suits,
/// within the order of the whole text; gives the regions that some element's text needs.
export function markRegions(element: Element, language?: string): Set<Region> {
  const order = regionOrder(element.textContent ?? "", language);
  const needed = new Set<Region>();
  for (const each of element.querySelectorAll("h1, h2, h3, h4, h5, h6, p, li, td, th, pre")) {
    const text = each.textContent ?? "";
    const preference = regionPreference(text, order);
    (each as HTMLElement).style.setProperty("--cjk", preference.map((region) => `'Lumisoria ${region}'`).join(", "));
    if (cjkLetter.test(text)) needed.add(preference[0]);
  }
  return needed;
}

// Each face the document needs, as a rule with its file inside; a face that cannot be read is
// left to the fallback families of the stacks.
async function faceRules(faces: PrintOptions["faces"], hasCode: boolean, needed: ReadonlySet<Region>): Promise<string> {
  if (!faces) return "";
  const wanted = printFaces.filter((face) => (face.region ? needed.has(face.region) : hasCode || face.family === "Lumisoria Text"));
  const rules = await Promise.all(
    wanted.map(async (face) => {
      const bytes = await faces(face.file).catch(() => null);
      if (!bytes || bytes.length === 0) return "";
      const mime = face.type === "opentype" ? "font/otf" : "font/ttf";
      return `@font-face { font-family: "${face.family}"; src: url("data:${mime};base64,${base64Of(bytes)}") format("${face.type}"); font-weight: ${face.weight}; font-style: ${face.style};${face.range ? ` unicode-range: ${face.range};` : ""} }`;
    }),
  );
  return rules.filter(Boolean).join("\n");
}

const hasCodeIn = (blocks: readonly Block[]): boolean =>
  blocks.some((block) => {
    switch (block.type) {
      case "code":
        return true;
      case "heading":
      case "paragraph":
        return block.runs.some((run) => !run.isBreak && run.isCode);
      case "table":
        return block.rows.some((row) => row.some((cell) => cell.some((run) => !run.isBreak && run.isCode)));
      case "quote":
        return hasCodeIn(block.blocks);
      case "list":
        return block.items.some((item) => hasCodeIn(item.blocks));
      default:
        return false;
    }
  });

const roleVar = (role: string) => `--${role.replace(/\./g, "-")}`;

/// The page margins of page settings, with the factory values where they set none.
export function pageMargins(page: PrintOptions["page"]): PageMargins {
  const factory = (factoryStyles.page as unknown as { margin: PageMargins }).margin;
  const own = page?.margin ?? {};
  const pick = (key: keyof PageMargins) => (typeof own[key] === "number" ? (own[key] as number) : factory[key]);
  return { top: pick("top"), right: pick("right"), bottom: pick("bottom"), left: pick("left") };
}

/// The print style sheet of looks on paper, margins and paper.
export function printSheet(looks: Looks, margins: PageMargins, paper: { width: number; height: number }, wraps: boolean): string {
  const text = looks.text;
  const size = text.sizePt ?? 11;
  const f = (x: number) => pt((x * size) / 11);
  const e = (x: number) => `${Math.round((x / 11) * 10000) / 10000}em`;
  const gap = pt(size * 0.2);
  const face = (role: string) => `font-family: var(${roleVar(role)}, var(--text, 'Lumisoria Text')), var(--cjk, sans-serif), sans-serif;`;
  const code = looks["code.block"];
  const quote = looks.quote;
  const within = wraps ? ":is(#print, #print > .wrapping)" : "#print";
  const out: string[] = [
    `@page { size: ${pt(paper.width)} ${pt(paper.height)}; margin: ${pt(margins.top)} ${pt(margins.right)} ${pt(margins.bottom)} ${pt(margins.left)}; }`,
    `html, body { height: auto !important; overflow: visible !important; background: white !important; margin: 0; }`,
    `#print { display: flex; flex-direction: column; font-family: var(--text, 'Lumisoria Text'), var(--cjk, 'Lumisoria SC'), sans-serif; font-size: ${pt(size)}; ` +
      `font-weight: ${text.font?.weight ?? 400}; line-height: ${text.line?.height ?? 1.6}; letter-spacing: ${(text.letter?.spacing ?? 0) / 100}em; ` +
      `color: ${inkColor(text.color) ?? ink.text}; print-color-adjust: exact; -webkit-print-color-adjust: exact; }`,
    `#print * { font-family: inherit; }`,
    `#print :is(p, li, td, th, pre) { font-family: var(--text, 'Lumisoria Text'), var(--cjk, sans-serif), sans-serif; }`,
    `${within} > p { ${lookCss(text, "text")} }`,
    `#print :is(strong, b) { font-weight: ${boldWeight(text.font?.weight ?? 400)}; }`,
  ];
  for (let level = 1; level <= 6; level++) {
    const role = `heading.${level}`;
    out.push(`#print h${level} { ${face(role)} ${lookCss(looks[role], role)} break-after: avoid; }`);
    out.push(`#print h${level} :is(strong, b) { font-weight: inherit; }`);
  }
  out.push(
    `#print li > p, #print li { margin: 0 0 var(--between, ${gap}); }`,
    `#print :is(ul, ol) { margin: 0 0 ${f(8)}; padding-left: ${e(13)}; }`,
    `#print li :is(ul, ol) { margin: var(--between, ${gap}) 0 0; }`,
    `#print > :is(ul, ol) > li:last-child, #print > :is(ul, ol) > li:last-child > :last-child { margin-bottom: 0; }`,
    `#print ul > li.task { list-style: none; }`,
    `#print li.task > input { appearance: none; -webkit-appearance: none; box-sizing: border-box; width: ${e(9)}; height: ${e(9)}; margin: 0 ${e(4)} 0 ${e(-13)}; ` +
      `vertical-align: ${e(-1)}; border: 0.9pt solid ${ink.secondary}; border-radius: 1.5pt; background: transparent; }`,
    `#print ol > li.task > input { margin-left: 0; }`,
    `#print li.task > input:checked { background: ${tick} center / contain no-repeat; }`,
    `#print code { font-family: var(--code-block, 'Lumisoria Code'), var(--cjk, monospace), monospace; font-weight: ${code.font?.weight ?? 400}; ` +
      `letter-spacing: ${(code.letter?.spacing ?? 0) / 100}em; background: ${ink.code}; }`,
    `#print pre { ${marginCss(code)}${code.break?.before === "page" ? " break-before: page;" : ""} padding: ${f(8)} ${f(10)}; background: ${ink.code}; white-space: pre-wrap; ` +
      `font-size: ${pt(code.sizePt ?? size * 0.9)}; line-height: ${code.line?.height ?? 1.75}; color: ${inkColor(code.color) ?? ink.text}; }`,
    `#print pre code { background: none; font-size: 1em; }`,
    `#print blockquote { margin: 0 0 ${f(8)}; padding-left: ${f(12)}; border-left: 3pt solid ${ink.lines}; color: ${inkColor(quote.color) ?? ink.secondary}; }`,
    `#print blockquote p { ${verticalMarginCss(quote)} }`,
    `#print blockquote > :first-child { margin-top: 0; } #print blockquote > :last-child { margin-bottom: 0; }`,
    `#print hr { border: 0; border-top: 0.75pt solid ${ink.lines}; margin: ${f(4)} 0 ${f(12)}; }`,
    `#print table { border-collapse: collapse; width: 100%; table-layout: fixed; margin: 0 0 ${f(8)}; }`,
    `#print :is(th, td) { border: 0.75pt solid ${ink.lines}; padding: ${pt(looks.table.padding?.vertical ?? 3)} ${pt(looks.table.padding?.horizontal ?? 6)}; text-align: inherit; vertical-align: top; }`,
    headerCss(headerLook(looks, undefined), { cell: "#print#print th", bold: "#print th:is(th) :is(strong, b)" }),
    `#print table.borderless :is(th, td) { border-color: transparent; }`,
    borderCss("#print "),
    `#print thead { display: table-header-group; } #print tr { break-inside: avoid; }`,
    `#print a { color: ${ink.link}; text-decoration: none; } #print del { text-decoration: line-through; } #print u { text-decoration: underline; }`,
    `#print figure { margin: 0; break-inside: avoid; }`,
    `#print blockquote figure { text-align: ${looks.image.align ?? "left"}; ${shadowVars(looks.image)} }`,
    `#print img.inline { height: 1.25em; width: auto; vertical-align: -0.25em; }`,
    `#print img.cell { max-width: 100%; height: auto; vertical-align: top; }`,
    `#print figure img { max-width: 100%; max-height: calc(${pt((paper.height - margins.top - margins.bottom) * 0.98)} - 3em); height: auto; object-fit: contain; vertical-align: top; }`,
    shadowRules("#print "),
    `#print figcaption { margin-top: 0.4em; font-family: var(--image, var(--text, 'Lumisoria Text')), var(--cjk, sans-serif), sans-serif; }`,
  );
  for (const [role, selector] of roleElements) {
    const look = looks[role];
    out.push(`${within} > ${selector} { ${lookCss(look, role)} }`);
    out.push(`${within} > ${selector} :is(p, li, td, th) { ${face(role)} }`);
    out.push(
      `${within} > ${selector} :is(strong, b) { font-weight: ${boldWeight((role === "image" ? look.caption?.font?.weight : look.font?.weight) ?? 400)}; }`,
    );
  }
  out.push(
    inlineRules(
      looks,
      "#print#print ",
      (role) => `var(${roleVar(role)}), var(--cjk, sans-serif), ${role === "code.inline" ? "monospace" : "sans-serif"}`,
    ),
    `#print > :first-child { margin-top: 0; break-before: auto; }`,
  );
  if (wraps) out.push(wrapRules(looks, "#print "));
  return out.join("\n");
}

/// Prepares the print page of a text: its markup, style sheet, title, paper and margins.
export async function printDocument(options: PrintOptions): Promise<PrintJob> {
  const values = options.values ?? {};
  const model = parseBlocks(options.text, { images: true, file: values.file, date: values.date, imageThemes: values.imageThemes });
  const looks = options.looks ?? resolve();
  const paper = options.paper ?? defaultPaper();
  const margins = pageMargins(options.page);
  const pictures = options.pictures ? await readPictures(imagePaths(model), options.pictures) : new Map();
  await readShapes(model.blocks, looks, pictures, options.canvas?.decode, options.canvas?.make);
  const wraps = wrapsText(model.blocks, looks, pictures);
  const stacks = Object.entries(options.stacks ?? {})
    .map(
      ([role, stack]) =>
        `${roleVar(role)}: ${stack.replace(/[;{}<>]/g, "")}, ${role.startsWith("code.") ? "'Lumisoria Code'" : "'Lumisoria Text'"};`,
    )
    .join(" ");
  const stackOf = (family: string | null | undefined, isCode: boolean) =>
    `${family ? `"${family.replace(/["\\<>;{}]/g, "")}", ` : ""}${isCode ? "'Lumisoria Code', monospace" : "'Lumisoria Text', sans-serif"}`;
  let body = bodyHtml(model.blocks, { looks, pictures, stack: stackOf, withSpaces: wraps });
  // Japanese, Chinese and Korean text is set per element in the region face its text suits.
  let needed = new Set<Region>();
  if (cjkLetter.test(options.text) && typeof DOMParser !== "undefined") {
    const parsed = new DOMParser().parseFromString(`<div id="print">${body}</div>`, "text/html").getElementById("print")!;
    needed = markRegions(parsed, options.language);
    body = parsed.innerHTML;
  }
  const sheet = [await faceRules(options.faces, hasCodeIn(model.blocks), needed), printSheet(looks, margins, paper, wraps)]
    .filter(Boolean)
    .join("\n");
  const html = [
    "<!doctype html>",
    `<html${options.language ? ` lang="${escapeHtml(options.language)}"` : ""}>`,
    "<head>",
    '<meta charset="utf-8">',
    `<title>${escapeHtml(options.name)}</title>`,
    `<style>\n${sheet.replace(/<\//g, "<\\/")}\n</style>`,
    "</head>",
    "<body>",
    `<div id="print" style="${escapeHtml(stacks)}">`,
    body,
    "</div>",
    "</body>",
    "</html>",
    "",
  ].join("\n");
  return { html, title: options.name, paper: { width: paper.width, height: paper.height }, margins };
}
