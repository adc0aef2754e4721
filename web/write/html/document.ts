import type { ParseResult } from "../../document/blocks/types";
import { boldWeight, headingBoldWeight } from "../../document/looks/derived";
import { resolve } from "../../document/looks/looks";
import type { Looks } from "../../document/looks/types";
import { markerColumn, markerPicture } from "../../document/style/markers";
import { bodyHtml, wrapsText } from "./body";
import {
  borderCss,
  codeStack,
  exportStack,
  headerCss,
  inkColor,
  inlineRules,
  lookCss,
  marginCss,
  pt,
  roleElements,
  shadowRules,
  shadowVars,
  textStack,
  verticalMarginCss,
  wrapRules,
} from "./css";
import { cssFamily, headerLook } from "../../document/looks/derived";
import { escapeHtml } from "./escape";
import type { PictureMap } from "./pictures";

/// The head an imported HTML file kept: its title and its named meta elements as name/content pairs.
export interface KeptHead {
  title?: string | null;
  meta?: readonly (readonly [name: string, content: string])[];
}

/// What the HTML export takes besides the block model and the name.
export interface HtmlOptions {
  styles?: Looks;
  /// Style role to the family a file names (null: the system's interface font).
  fontNames?: Record<string, string | null>;
  properties?: { head?: KeptHead | null } | null;
  pictures?: PictureMap;
}

// Our own head elements; a kept meta of the same name is left out.
const ownMeta = new Set(["viewport", "generator"]);

/// The head rebuilt from name/content pairs, so no kept markup is ever copied.
export function keptHeadHtml(head: KeptHead | null | undefined): string {
  const lines: string[] = [];
  if (head?.title != null) lines.push(`<title>${escapeHtml(head.title)}</title>`);
  for (const [name, content] of head?.meta ?? []) {
    if (typeof name !== "string" || typeof content !== "string" || name === "" || ownMeta.has(name.toLowerCase())) continue;
    lines.push(`<meta name="${escapeHtml(name)}" content="${escapeHtml(content)}">`);
  }
  return lines.join("\n");
}

function family(options: HtmlOptions, looks: Looks, role: string, isCode: boolean): string {
  const named = options.fontNames && role in options.fontNames ? options.fontNames[role] : looks[role]?.font?.family;
  return exportStack(named ?? null, isCode);
}

function bulletRules(looks: Looks): string {
  const out: string[] = ["ul > li { list-style: none; }"];
  const look = looks["list.bullet"];
  const x = markerColumn(look) + 0.28;
  for (let depth = 1; depth <= 9; depth++) {
    const marker = markerPicture(look, depth - 1);
    const color = inkColor(look.marker?.color) ?? "currentColor";
    const mask = `url("data:image/svg+xml,${encodeURIComponent(marker.svg("black"))}")`;
    const w = Math.round(marker.width * 2) / 2;
    const h = Math.round(marker.height * 2) / 2;
    out.push(
      `${":is(ul, ol) ".repeat(depth - 1)}ul > li:not(.task)::before { content: ""; display: inline-block; width: ${w}em; height: ${h}em; ` +
        `margin: 0 ${Math.round((x - marker.lead - marker.width) * 1000) / 1000}em 0 ${Math.round((marker.lead - x) * 1000) / 1000}em; ` +
        `vertical-align: ${marker.raise}em; background: ${color}; -webkit-mask: ${mask} no-repeat center / contain; mask: ${mask} no-repeat center / contain; }`,
    );
  }
  return out.join("\n");
}

/// The style sheet of the HTML export.
export function exportSheet(looks: Looks, options: HtmlOptions, wraps: boolean): string {
  const text = looks.text;
  const size = text.sizePt ?? 11;
  const gap = pt(size * 0.2);
  const color = inkColor(text.color);
  const out: string[] = [
    `body { display: flex; flex-direction: column; max-width: 42rem; margin: 2rem auto; padding: 0 1rem; font-family: ${family(options, looks, "text", false)}; ` +
      `font-size: ${pt(size)}; font-weight: ${text.font?.weight ?? 400}; line-height: ${text.line?.height ?? 1.6}; ` +
      `letter-spacing: ${(text.letter?.spacing ?? 0) / 100}em;${color ? ` color: ${color};` : ""} }`,
    `body > p { ${lookCss(text, "text")} }`,
    `strong { font-weight: ${boldWeight(text.font?.weight ?? 400)}; }`,
  ];
  for (let level = 1; level <= 6; level++) {
    const role = `heading.${level}`;
    const look = looks[role];
    out.push(`h${level} { font-family: ${family(options, looks, look.font?.family ? role : "text", false)}; ${lookCss(look, role)} }`);
    out.push(`h${level} strong { font-weight: ${headingBoldWeight(look.font?.weight ?? 700)}; }`);
  }
  for (const [role, element] of roleElements) {
    const selector = `body > ${element}`;
    const look = looks[role];
    const named = role === "image" ? look.caption?.font?.family : look.font?.family;
    out.push(`${selector} { font-family: ${family(options, looks, named ? role : "text", false)}; ${lookCss(look, role)} }`);
    out.push(
      `${selector} strong { font-weight: ${boldWeight((role === "image" ? look.caption?.font?.weight : look.font?.weight) ?? 400)}; }`,
    );
  }
  const code = looks["code.block"];
  const quote = looks.quote;
  out.push(
    `li, li > p { margin: 0 0 var(--between, ${gap}); }`,
    `li :is(ul, ol) { margin: var(--between, ${gap}) 0 0; }`,
    `body > :is(ul, ol) > li:last-child, body > :is(ul, ol) > li:last-child > :last-child { margin-bottom: 0; }`,
    `body > :first-child { break-before: auto; }`,
    `:is(h1, h2, h3, h4, h5, h6) strong { font-weight: inherit; }`,
    `code, pre { font-family: ${family(options, looks, "code.block", true)}; }`,
    `pre { ${lookCss(code, "code.block")} padding: 0.75rem 1rem; background: #f5f5f5; overflow-x: auto; }`,
    `pre code { font-size: 1em; letter-spacing: ${(code.letter?.spacing ?? 0) / 100}em; }`,
    `blockquote { margin-left: 0; padding-left: 1rem; border-left: 3px solid #ddd; }`,
    `blockquote p { ${verticalMarginCss(quote)} }`,
    `blockquote > :first-child { margin-top: 0; } blockquote > :last-child { margin-bottom: 0; }`,
    // The rule's own side margins are auto, which in the body's flex column shrink it to a dot.
    `hr { align-self: stretch; margin-left: 0; margin-right: 0; }`,
    `table { border-collapse: collapse; }`,
    `th, td { border: 1px solid #ccc; padding: ${pt(looks.table.padding?.vertical ?? 3)} ${pt(looks.table.padding?.horizontal ?? 6)}; }`,
    headerCss(headerLook(looks, undefined), { cell: "th", bold: "th :is(strong, b)" }),
    `table.borderless :is(th, td) { border-color: transparent; }`,
    borderCss(),
    bulletRules(looks),
    `ul > li.task { list-style: none; } ul > li.task > input { margin-left: -1.4em; width: 1em; }`,
    `figure { margin: 0; }`,
    `blockquote figure { text-align: ${looks.image.align ?? "left"}; ${shadowVars(looks.image)} }`,
    `figure img { max-width: 100%; height: auto; vertical-align: top; }`,
    shadowRules(),
    `figcaption { margin-top: 0.4em; }`,
  );
  if (wraps) out.push(wrapRules(looks));
  out.push(
    `img.inline { height: 1.25em; width: auto; vertical-align: -0.25em; }`,
    `img.cell { max-width: 100%; height: auto; vertical-align: top; }`,
    inlineRules(looks, ":root body ", (role, name) => `${cssFamily(name)}, ${role === "code.inline" ? codeStack : textStack}`),
  );
  return out.join("\n");
}

/// The HTML export: a whole file whose style sheet carries the document's looks.
export default function htmlDocument(model: ParseResult, name: string, _text: string, options: HtmlOptions = {}): string {
  const looks = options.styles ?? resolve();
  const pictures = options.pictures ?? new Map();
  const wraps = wrapsText(model.blocks, looks, pictures);
  const kept = options.properties?.head ?? null;
  const head =
    kept?.title != null ? keptHeadHtml(kept) : [`<title>${escapeHtml(name)}</title>`, keptHeadHtml(kept)].filter(Boolean).join("\n");
  return [
    "<!doctype html>",
    "<html>",
    "<head>",
    '<meta charset="utf-8">',
    '<meta name="viewport" content="width=device-width, initial-scale=1">',
    '<meta name="generator" content="Lumisoria">',
    head,
    `<style>\n${exportSheet(looks, options, wraps).replace(/<\//g, "<\\/")}\n</style>`,
    "</head>",
    "<body>",
    bodyHtml(model.blocks, { looks, pictures, withSpaces: wraps }),
    "</body>",
    "</html>",
    "",
  ].join("\n");
}
