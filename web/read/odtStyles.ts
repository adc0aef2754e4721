// The styles of an OpenDocument text, read by namespace: font faces, paragraph, text and graphic
// styles with their parents and defaults, and list styles by level.
import { isMonospace } from "./guess";

/// The OpenDocument namespaces the reader uses, by their usual prefixes.
export const ns = {
  office: "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
  style: "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
  text: "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
  table: "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
  fo: "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
  draw: "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
  svg: "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0",
  xlink: "http://www.w3.org/1999/xlink",
} as const;

/// A namespace of the reader's.
export type Space = keyof typeof ns;

const listed = <T>(list: { length: number; item(index: number): T | null }): T[] =>
  Array.from({ length: list.length }, (_, at) => list.item(at)!);

/// The child elements of a node.
export const elementsOf = (parent: Node): Element[] => listed(parent.childNodes).filter((node): node is Element => node.nodeType === 1);

/// Whether an element has a namespace and local name.
export const isElement = (element: Element | null | undefined, space: Space, name: string): boolean =>
  !!element && element.namespaceURI === ns[space] && element.localName === name;

/// An attribute of a namespace, or null.
export const attributeOf = (element: Element, space: Space, name: string): string | null =>
  element.hasAttributeNS(ns[space], name) ? element.getAttributeNS(ns[space], name) : null;

/// Elements of a namespace and local name below a node, in document order.
export const allOf = (root: Element | Document, space: Space, name: string): Element[] =>
  listed(root.getElementsByTagNameNS(ns[space], name));

/// A style family the reader looks at.
export type Family = "paragraph" | "text" | "graphic" | "table";

interface Style {
  parent: string | null;
  display: string;
  listStyle: string | null;
  properties: Map<string, string>;
}

/// A list style's level.
export interface ListLevel {
  isOrdered: boolean;
  start: number | null;
}

/// The formatting a style gives text.
export interface Formatting {
  bold: boolean;
  italic: boolean;
  strike: boolean;
  underline: boolean;
  monospace: boolean;
  colour: string | null;
  background: string | null;
  size: number | null;
  font: string | null;
}

/// A length with its unit in points, rounded to a tenth; null for no length.
export function points(value: string | null | undefined): number | null {
  const found = /^\s*(-?[\d.]+)\s*(pt|px|in|cm|mm|pc)\s*$/i.exec(value ?? "");
  if (!found) return null;
  const factors: Record<string, number> = { pt: 1, px: 0.75, in: 72, cm: 72 / 2.54, mm: 72 / 25.4, pc: 12 };
  const result = Number(found[1]) * factors[found[2].toLowerCase()];
  return Number.isFinite(result) ? Math.round(result * 10) / 10 : null;
}

// Parent chains are followed this far, so that a loop of parents ends.
const maxChain = 20;

/// The styles of both style-bearing parts of a document.
export class OdtStyles {
  private readonly styles = new Map<string, Style>();
  private readonly defaults = new Map<Family, Map<string, string>>();
  private readonly lists = new Map<string, Map<number, ListLevel>>();
  private readonly fonts = new Map<string, { family: string; isFixed: boolean }>();

  constructor(parts: Document[]) {
    for (const part of parts) {
      for (const face of allOf(part, "style", "font-face")) {
        this.fonts.set(attributeOf(face, "style", "name") ?? "", {
          family: (attributeOf(face, "svg", "font-family") ?? "").replace(/^['"]|['"]$/g, ""),
          isFixed: attributeOf(face, "style", "font-pitch") === "fixed",
        });
      }
      for (const element of allOf(part, "style", "default-style")) {
        const family = attributeOf(element, "style", "family") as Family;
        this.defaults.set(family, propertiesOf(element));
      }
      for (const element of allOf(part, "style", "style")) {
        const family = attributeOf(element, "style", "family");
        if (family !== "paragraph" && family !== "text" && family !== "graphic" && family !== "table") continue;
        const name = attributeOf(element, "style", "name") ?? "";
        this.styles.set(family + ":" + name, {
          parent: attributeOf(element, "style", "parent-style-name"),
          display: attributeOf(element, "style", "display-name") ?? name.replace(/_20_/g, " "),
          listStyle: attributeOf(element, "style", "list-style-name"),
          properties: propertiesOf(element),
        });
      }
      for (const element of allOf(part, "text", "list-style")) {
        const levels = new Map<number, ListLevel>();
        for (const level of elementsOf(element)) {
          const number = Number(attributeOf(level, "text", "level") ?? "1");
          const start = attributeOf(level, "text", "start-value");
          levels.set(number, {
            isOrdered: isElement(level, "text", "list-level-style-number") && (attributeOf(level, "style", "num-format") ?? "") !== "",
            start: start !== null && /^\d+$/.test(start) ? Number(start) : null,
          });
        }
        this.lists.set(attributeOf(element, "style", "name") ?? "", levels);
      }
    }
  }

  private chain(family: Family, name: string | null): Style[] {
    const chain: Style[] = [];
    let current = name;
    while (current !== null && chain.length < maxChain) {
      const style = this.styles.get(family + ":" + current);
      if (!style) break;
      chain.push(style);
      current = style.parent;
    }
    return chain;
  }

  /// A property along a style's chain, then the family's default (and the paragraph default for text).
  property(family: Family, name: string | null, key: string, isOwn = false): string | null {
    for (const style of this.chain(family, name)) {
      const value = style.properties.get(key);
      if (value !== undefined) return value;
    }
    if (isOwn) return null;
    return this.defaults.get(family)?.get(key) ?? (family === "text" ? (this.defaults.get("paragraph")?.get(key) ?? null) : null);
  }

  /// Every value of a property along a style's chain, nearest first, then the defaults'.
  propertyChain(family: Family, name: string | null, key: string): string[] {
    const found = this.chain(family, name).flatMap((style) => style.properties.get(key) ?? []);
    const defaults = [this.defaults.get(family), family === "text" ? this.defaults.get("paragraph") : undefined];
    return [...found, ...defaults.flatMap((properties) => properties?.get(key) ?? [])];
  }

  /// The name of a style by its name or display name (any case), or null.
  styleNamed(family: Family, name: string): string | null {
    const wanted = name.toLowerCase();
    let byDisplay: string | null = null;
    for (const [key, style] of this.styles) {
      if (!key.startsWith(family + ":")) continue;
      const own = key.slice(family.length + 1);
      if (own === name) return own;
      if (byDisplay === null && style.display.toLowerCase() === wanted) byDisplay = own;
    }
    return byDisplay;
  }

  /// The display names along a style's chain.
  names(family: Family, name: string | null): string[] {
    return this.chain(family, name).map((style) => style.display);
  }

  /// The first list style along a paragraph style's chain.
  listStyleOf(name: string | null): string | null {
    return this.chain("paragraph", name).find((style) => style.listStyle)?.listStyle ?? null;
  }

  /// A list style's level, or null.
  listLevel(name: string | null, level: number): ListLevel | null {
    return (name !== null && this.lists.get(name)?.get(level)) || null;
  }

  /// Whether a font face name is monospaced: fixed pitch, or a name or family that says so.
  isMonospaceFont(name: string | null): boolean {
    if (name === null) return false;
    const face = this.fonts.get(name);
    return isMonospace(name) || (!!face && (face.isFixed || isMonospace(face.family)));
  }

  /// The family a font face name stands for, else the name.
  familyOf(name: string | null): string | null {
    if (name === null) return null;
    return this.fonts.get(name)?.family || name;
  }

  /// What a style gives text; `isOwn` follows only its own chain, without defaults.
  formatting(family: Family, name: string | null, isOwn = false): Formatting {
    const get = (key: string) => this.property(family, name, key, isOwn);
    const weight = get("font-weight");
    const line = (key: string) => {
      const value = get(key);
      return value !== null && value !== "none";
    };
    const font = get("font-name") ?? get("font-family");
    const names = this.names(family, name).map((display) => display.toLowerCase());
    return {
      bold: weight === "bold" || (weight !== null && /^[6-9]00$/.test(weight)),
      italic: get("font-style") === "italic" || get("font-style") === "oblique",
      strike: line("text-line-through-style"),
      underline: line("text-underline-style"),
      monospace: this.isMonospaceFont(font) || names.some((display) => codeSpans.includes(display)),
      colour: get("color"),
      background: get("background-color"),
      size: points(get("font-size")),
      font,
    };
  }
}

const codeSpans = ["source text", "teletype", "verbatim char", "code"];

function propertiesOf(style: Element): Map<string, string> {
  const properties = new Map<string, string>();
  for (const element of elementsOf(style)) {
    if (element.namespaceURI !== ns.style || !element.localName.endsWith("-properties")) continue;
    for (const attribute of listed(element.attributes)) properties.set(attribute.localName, attribute.value);
  }
  return properties;
}
