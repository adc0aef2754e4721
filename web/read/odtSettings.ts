// An OpenDocument text's styles and page layout read as style values, for its settings line.
import type { Settings } from "../document/style/model";
import { allOf, attributeOf, ns, OdtStyles, type Family } from "./odtStyles";
import { odtPageLayout, parseXml, pointsOf } from "./properties";
import { formatUnits, styleSettings, withPage, type PageSide, type StyleValues } from "./styles";
import { unpack } from "./zip";

// The display names of each group's styles, the first found serving.
const names: Record<string, readonly string[]> = {
  text: ["text body", "standard"],
  ...Object.fromEntries([1, 2, 3, 4, 5, 6].map((level) => [`heading.${level}`, [`heading ${level}`]])),
  quote: ["quotations", "quote"],
  "list.number": ["numbered list"],
  "list.bullet": ["bulleted list"],
  "list.task": ["task list"],
  table: ["table contents"],
  "code.block": ["preformatted text"],
  "code.inline": ["source text"],
  image: ["figure"],
  figure: ["image"],
};
// The quote's left margin beyond this is its own; this much is the indent every quote has.
const quoteIndent = 28.8;
const decoder = new TextDecoder();

const parsed = (bytes: Uint8Array | undefined) => (bytes ? parseXml(decoder.decode(bytes)) : null);

const hundredth = (points: number) => Math.round(points * 100) / 100;
const length = (value: string | null | undefined) => {
  const points = pointsOf(value ?? null);
  return Number.isFinite(points) ? hundredth(points) : undefined;
};

// The table properties of the automatic style the program's own tables are written with.
function tableLook(content: XMLDocument | null): Map<string, string> {
  const found = new Map<string, string>();
  const style = content && allOf(content, "style", "style").find((element) => attributeOf(element, "style", "name") === "Table_20_Look");
  const properties = style && allOf(style, "style", "table-properties")[0];
  if (properties) for (const attribute of Array.from(properties.attributes)) found.set(attribute.localName, attribute.value);
  return found;
}

function lookupOf(styles: OdtStyles, content: XMLDocument | null) {
  const table = tableLook(content);
  return (group: string): StyleValues | null => {
    const family: Family = group === "code.inline" ? "text" : "paragraph";
    const name = (names[group] ?? []).map((display) => styles.styleNamed(family, display)).find((found) => found !== null) ?? null;
    if (name === null) return group === "text" ? {} : null;
    const get = (key: string) => styles.property(family, name, key);
    // Sizes in percent scale the size found further up the chain.
    let size: number | undefined;
    let factor = 1;
    for (const value of styles.propertyChain(family, name, "font-size")) {
      const percent = /^\s*([\d.]+)%\s*$/.exec(value);
      if (percent) factor *= Number(percent[1]) / 100;
      else if (length(value) !== undefined) {
        size = hundredth(length(value)! * factor);
        break;
      }
    }
    const fontName = get("font-name");
    const family_ = (fontName !== null ? styles.familyOf(fontName.replace(/^['"]|['"]$/g, "")) : get("font-family")) ?? null;
    const weight = get("font-weight");
    const spacing = get("letter-spacing");
    const line = get("line-height");
    const percent = line && /^\s*([\d.]+)%\s*$/.exec(line);
    const lineLength = line ? length(line) : undefined;
    const align = get("text-align");
    const marginLeft = length(group === "table" ? table.get("margin-left") : get("margin-left"));
    const breakBefore = group === "table" ? (table.get("break-before") ?? null) : get("break-before");
    return {
      font: {
        family: family_
          ? family_
              .split(",")[0]
              .trim()
              .replace(/^['"]|['"]$/g, "")
          : null,
        size,
      },
      isBold: weight === null ? null : weight === "bold" || (/^\d+$/.test(weight) && Number(weight) >= 600),
      letter: { spacing: spacing === null ? undefined : spacing === "normal" ? 0 : length(spacing) },
      line: {
        height: percent ? Number(percent[1]) : lineLength !== undefined && size ? Math.round((lineLength / size / 1.2) * 100) : undefined,
      },
      margin: {
        top: length(get("margin-top")),
        bottom: length(get("margin-bottom")),
        left: marginLeft === undefined ? undefined : hundredth(Math.max(0, marginLeft - (group === "quote" ? quoteIndent : 0))),
        right: length(group === "table" ? table.get("margin-right") : get("margin-right")),
      },
      align:
        align === null
          ? undefined
          : /^(start|left)$/.test(align)
            ? "left"
            : align === "center"
              ? "center"
              : /^(end|right)$/.test(align)
                ? "right"
                : align === "justify"
                  ? "justify"
                  : undefined,
      break: { before: breakBefore === "page" ? "page" : breakBefore === null ? undefined : "auto" },
      indent: { first: length(get("text-indent")) },
      gap: group.startsWith("list.") ? length(get("margin-bottom")) : undefined,
    };
  };
}

/// The settings of an OpenDocument text's styles and page, or null when it cannot be read.
export function readOdtSettings(bytes: Uint8Array): Settings | null {
  try {
    const files = unpack(bytes, "");
    const stylesPart = parsed(files["styles.xml"]);
    if (!stylesPart) return {};
    const settings = styleSettings(lookupOf(new OdtStyles([stylesPart]), parsed(files["content.xml"])), formatUnits.odt);
    const layout = odtPageLayout(stylesPart);
    const sides: Record<PageSide, string> = {
      width: "page-width",
      height: "page-height",
      top: "margin-top",
      bottom: "margin-bottom",
      left: "margin-left",
      right: "margin-right",
    };
    return layout ? withPage(settings, (side) => length(layout.getAttributeNS(ns.fo, sides[side]))) : settings;
  } catch {
    return null;
  }
}
