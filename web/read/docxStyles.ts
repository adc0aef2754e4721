// A Word document's styles and page layout read as style values, for its settings line.
import type { Settings } from "../document/style/model";
import { Part } from "./docxXml";
import { formatUnits, styleSettings, withPage, type PageSide, type StyleValues } from "./styles";
import { unpack } from "./zip";

const names: Record<string, string> = {
  text: "normal",
  ...Object.fromEntries([1, 2, 3, 4, 5, 6].map((level) => [`heading.${level}`, `heading ${level}`])),
  quote: "quote",
  "list.number": "list number",
  "list.bullet": "list bullet",
  "list.task": "task list",
  "code.block": "source code",
  "code.inline": "verbatim char",
  table: "table text",
  image: "image caption",
  figure: "figure",
};
const indented = new Set(["quote", "list.number", "list.bullet", "list.task"]);
const decoder = new TextDecoder();

// The spacing after the first paragraph of a style that another of the same style follows: the gap
// between list items.
function gapOf(document: Part | null, styleId: string | null): number | null {
  if (!document || styleId === null) return null;
  const styleOf = (paragraph: Element) => {
    const properties = document.child(paragraph, "w", "pPr");
    const style = properties && document.child(properties, "w", "pStyle");
    return style ? document.attribute(style, "val") : null;
  };
  const paragraphs = document.all(document.document, "w", "p");
  for (let at = 0; at + 1 < paragraphs.length; at++) {
    const paragraph = paragraphs[at];
    if (styleOf(paragraph) !== styleId || paragraphs[at + 1] !== nextElement(paragraph) || styleOf(paragraphs[at + 1]) !== styleId)
      continue;
    const properties = document.child(paragraph, "w", "pPr");
    const spacing = properties && document.child(properties, "w", "spacing");
    const after = spacing ? document.attribute(spacing, "after") : null;
    return after !== null && /^\d+$/.test(after) ? Number(after) : null;
  }
  return null;
}

function nextElement(node: Element): Element | null {
  let next = node.nextSibling;
  while (next && next.nodeType !== 1) next = next.nextSibling;
  return next as Element | null;
}

function lookupOf(styles: Part | null, document: Part | null = null) {
  const byId = new Map<string, Element>();
  const byName = new Map<string, Element>();
  const defaults: Element[] = [];
  if (styles) {
    for (const style of styles.all(styles.document, "w", "style")) {
      const id = styles.attribute(style, "styleId");
      if (id !== null) byId.set(id, style);
      const name = styles.child(style, "w", "name");
      const value = name && styles.attribute(name, "val");
      if (value && !byName.has(value.toLowerCase())) byName.set(value.toLowerCase(), style);
    }
    for (const name of ["rPrDefault", "pPrDefault"]) defaults.push(...styles.all(styles.document, "w", name));
  }
  const chainOf = (style: Element) => {
    const chain: Element[] = [];
    for (let at: Element | undefined = style; at && chain.length < 20 && !chain.includes(at);) {
      chain.push(at);
      const based = styles!.child(at, "w", "basedOn");
      const id = based && styles!.attribute(based, "val");
      at = id ? byId.get(id) : undefined;
    }
    return [...chain, ...defaults];
  };
  // The first element of a kind under the properties of the chain ("rPr" or "pPr").
  const find = (chain: Element[], holder: "rPr" | "pPr", name: string, attribute?: string): Element | null => {
    for (const style of chain) {
      const properties = styles!
        .all(style, "w", holder)
        .find((element) => element.parentNode === style || element.parentNode?.parentNode === style);
      const found = properties && styles!.child(properties, "w", name);
      if (found && (!attribute || styles!.attribute(found, attribute) !== null)) return found;
    }
    return null;
  };
  const number = (element: Element | null, attribute: string) => {
    const value = element && styles!.attribute(element, attribute);
    return value !== null && value !== undefined && /^-?\d+$/.test(value) ? Number(value) : null;
  };
  // Word sets a table's indent on its table style, the plain one of which tables start from.
  const tableIndentOf = (): number | null => {
    const plain = byId.get("TableNormal") ?? byName.get("normal table");
    const properties = plain && styles!.child(plain, "w", "tblPr");
    const indent = properties && styles!.child(properties, "w", "tblInd");
    return number(indent ?? null, "w");
  };
  return (group: string): StyleValues | null => {
    const style = styles && names[group] ? byName.get(names[group]) : undefined;
    if (!style) return group === "text" ? {} : null;
    const chain = chainOf(style);
    const fonts = find(chain, "rPr", "rFonts", "ascii") ?? find(chain, "rPr", "rFonts", "hAnsi");
    const family = fonts ? (styles!.attribute(fonts, "ascii") ?? styles!.attribute(fonts, "hAnsi")) : null;
    const size = number(find(chain, "rPr", "sz"), "val") || 22;
    const bold = find(chain, "rPr", "b");
    const boldValue = bold ? styles!.attribute(bold, "val") : null;
    const spacing = find(chain, "pPr", "spacing", "line");
    const line = number(spacing, "line");
    const rule = spacing ? styles!.attribute(spacing, "lineRule") : null;
    const indent = find(chain, "pPr", "ind");
    const base = indented.has(group) ? 720 : 0;
    const left = number(indent, "left") ?? number(indent, "start");
    const jc = find(chain, "pPr", "jc");
    const align = jc ? styles!.attribute(jc, "val") : null;
    const pageBreak = find(chain, "pPr", "pageBreakBefore");
    const breakValue = pageBreak ? styles!.attribute(pageBreak, "val") : null;
    const tableIndent = group === "table" ? tableIndentOf() : null;
    const gap = indented.has(group) && group !== "quote" ? gapOf(document, styles!.attribute(style, "styleId")) : null;
    return {
      ...(gap !== null ? { gap } : {}),
      font: { family, size },
      isBold: bold !== null && !/^(0|false|off)$/.test(boldValue ?? ""),
      letter: { spacing: number(find(chain, "rPr", "spacing", "val"), "val") ?? 0 },
      line: { height: line && line > 0 ? (rule === null || rule === "auto" ? line : Math.round((line / 20 / (size / 2)) * 240)) : 240 },
      margin: {
        top: number(find(chain, "pPr", "spacing", "before"), "before") ?? 0,
        bottom: number(find(chain, "pPr", "spacing", "after"), "after") ?? 0,
        left: tableIndent ?? Math.max(0, (left ?? base) - base),
        right: number(indent, "right") ?? number(indent, "end") ?? 0,
      },
      align:
        align === null
          ? "left"
          : /^(left|start)$/.test(align)
            ? "left"
            : align === "center"
              ? "center"
              : /^(right|end)$/.test(align)
                ? "right"
                : /^(both|distribute)$/.test(align)
                  ? "justify"
                  : "left",
      break: { before: pageBreak && !/^(0|false|off)$/.test(breakValue ?? "") ? "page" : "auto" },
      indent: { first: number(indent, "firstLine") },
    };
  };
}

/// The settings of a Word document's styles and page, or null when it cannot be read.
export function readDocxSettings(bytes: Uint8Array): Settings | null {
  try {
    const files = unpack(bytes, "");
    const styles = files["word/styles.xml"] ? Part.parse(decoder.decode(files["word/styles.xml"])) : null;
    const document = files["word/document.xml"] ? Part.parse(decoder.decode(files["word/document.xml"])) : null;
    const settings = styleSettings(lookupOf(styles, document), formatUnits.docx);
    const sections = document ? document.all(document.document, "w", "sectPr") : [];
    const section = sections[sections.length - 1];
    if (document && section) {
      const size = document.child(section, "w", "pgSz");
      const margin = document.child(section, "w", "pgMar");
      const whole = (element: Element | null, name: string) => {
        const value = element && document.attribute(element, name);
        return value !== null && value !== undefined && /^\d+$/.test(value.trim()) ? Number(value) / 20 : undefined;
      };
      const sides: Record<PageSide, [Element | null, string]> = {
        width: [size, "w"],
        height: [size, "h"],
        top: [margin, "top"],
        bottom: [margin, "bottom"],
        left: [margin, "left"],
        right: [margin, "right"],
      };
      withPage(settings, (side) => whole(...sides[side]));
    }
    return settings;
  } catch {
    return null;
  }
}
