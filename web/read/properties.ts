// What an imported file says besides its text: its paper, and the parts that hold its document
// properties (title, author, dates), kept unread so that saving back to the format writes them
// again. None of these ever fails an import: every failure gives null.
import type { ImportFormat } from "./sniff";
import { xmlTools } from "./docxXml";
import type { Paper, Properties } from "./result";
import { groupOf, withoutBinaryData } from "./rtfGroup";
import { unpack } from "./zip";

export type { Paper, Properties, RawLayout } from "./result";

/// The kept property parts of a DOCX archive, in the order they are written.
export const docxParts = ["docProps/core.xml", "docProps/app.xml", "docProps/custom.xml"] as const;

const decoder = new TextDecoder();
const latin1 = (bytes: Uint8Array) => {
  let text = "";
  for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  return text;
};

function entriesOf(bytes: Uint8Array): Record<string, Uint8Array> {
  return unpack(bytes, "");
}

const paperOrNull = (width: number, height: number): Paper | null =>
  Number.isFinite(width) && Number.isFinite(height) && width > 0 && height > 0 ? { width, height } : null;

/// An XML part parsed, or null when it does not parse.
export const parseXml = (text: string): XMLDocument | null => {
  const document = xmlTools.parse(text);
  if (!document?.documentElement || document.getElementsByTagName("parsererror").length > 0) return null;
  return document;
};

const elements = (root: Document | Element, space: string, name: string): Element[] => {
  const list = root.getElementsByTagNameNS(space, name);
  return Array.from({ length: list.length }, (_, at) => list.item(at)!);
};

const wordSpaces = ["http://schemas.openxmlformats.org/wordprocessingml/2006/main", "http://purl.oclc.org/ooxml/wordprocessingml/main"];
const office = {
  style: "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
  fo: "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
  dc: "http://purl.org/dc/elements/1.1/",
  dcterms: "http://purl.org/dc/terms/",
};

/// A WordprocessingML element's attribute in whichever of the two namespaces the part uses.
export function wordAttribute(element: Element, name: string): string | null {
  for (const space of wordSpaces) if (element.hasAttributeNS(space, name)) return element.getAttributeNS(space, name);
  return null;
}

/// The WordprocessingML elements of a local name, in the transitional or strict namespace.
export function wordElements(root: Document | Element, name: string): Element[] {
  return wordSpaces.flatMap((space) => elements(root, space, name));
}

const unitFactors: Record<string, number> = { in: 72, cm: 72 / 2.54, mm: 72 / 25.4, pt: 1, pc: 12, px: 0.75, "": 1 };

/// A length with an optional unit (in, cm, mm, pt, pc, px; none is points) in points; NaN for none.
export function pointsOf(length: string | null): number {
  const found = /^\s*(-?\d+(?:\.\d+)?|-?\.\d+)\s*(in|cm|mm|pt|pc|px)?\s*$/.exec(length ?? "");
  return found ? Number(found[1]) * unitFactors[found[2] ?? ""] : NaN;
}

/// The page layout properties of an ODT styles part: the Standard master page's, else the first's.
export function odtPageLayout(styles: XMLDocument): Element | null {
  const masters = elements(styles, office.style, "master-page");
  const master = masters.find((page) => page.getAttributeNS(office.style, "name") === "Standard") ?? masters[0];
  if (!master) return null;
  const name = master.getAttributeNS(office.style, "page-layout-name");
  const layout = elements(styles, office.style, "page-layout").find((element) => element.getAttributeNS(office.style, "name") === name);
  return layout ? (elements(layout, office.style, "page-layout-properties")[0] ?? null) : null;
}

function docxPaper(bytes: Uint8Array): Paper | null {
  const part = entriesOf(bytes)["word/document.xml"];
  const document = part && parseXml(decoder.decode(part));
  if (!document) return null;
  const sizes = wordElements(document, "pgSz");
  const size = sizes[sizes.length - 1];
  if (!size) return null;
  const whole = (name: string) => {
    const value = wordAttribute(size, name);
    return value !== null && /^\d+$/.test(value.trim()) ? Number(value) / 20 : NaN;
  };
  return paperOrNull(whole("w"), whole("h"));
}

function odtPaper(bytes: Uint8Array): Paper | null {
  const part = entriesOf(bytes)["styles.xml"];
  const styles = part && parseXml(decoder.decode(part));
  const layout = styles && odtPageLayout(styles);
  if (!layout) return null;
  return paperOrNull(pointsOf(layout.getAttributeNS(office.fo, "page-width")), pointsOf(layout.getAttributeNS(office.fo, "page-height")));
}

function rtfPaper(bytes: Uint8Array): Paper | null {
  const text = latin1(bytes);
  const width = /\\paperw(-?\d+)/.exec(text);
  const height = /\\paperh(-?\d+)/.exec(text);
  return width && height ? paperOrNull(Number(width[1]) / 20, Number(height[1]) / 20) : null;
}

/// The paper a file is set on, or null when it names none (or cannot be read).
export function readPaper(bytes: Uint8Array, format: ImportFormat): Paper | null {
  try {
    if (format === "docx") return docxPaper(bytes);
    if (format === "odt") return odtPaper(bytes);
    if (format === "rtf") return rtfPaper(bytes);
    return null;
  } catch {
    return null;
  }
}

/// The RTF `{\info` group: braces balanced (escaped braces and back slashes skipped), bytes
/// 0x80 to 0xFF written as hexadecimal escapes; null without one. Binary data is left out: it
/// cannot pass through the written text byte for byte, and no property lives in it.
export function rtfInfo(text: string): string | null {
  const group = groupOf(text, "info");
  if (group === null) return null;
  return withoutBinaryData(group).replace(/[\u0080-\u00ff]/g, (high) => `\\'${high.charCodeAt(0).toString(16).padStart(2, "0")}`);
}

function htmlHead(bytes: Uint8Array): string | null {
  const page = new DOMParser().parseFromString(decoder.decode(bytes), "text/html");
  const kept = Array.from(page.querySelectorAll("title, meta")).filter((element) => {
    if (element.localName === "title") return true;
    const name = element.getAttribute("name");
    return name !== null && !/^(generator|viewport)$/i.test(name);
  });
  return kept.length > 0 ? kept.map((element) => element.outerHTML).join("\n") : null;
}

/// The parts of a file that hold its document properties, or null when it has none.
export function readProperties(bytes: Uint8Array, format: ImportFormat): Properties | null {
  try {
    if (format === "docx") {
      const entries = entriesOf(bytes);
      const kept: Properties = {};
      for (const name of docxParts) if (entries[name]) kept[name] = decoder.decode(entries[name]);
      return Object.keys(kept).length > 0 ? kept : null;
    }
    if (format === "odt") {
      const meta = entriesOf(bytes)["meta.xml"];
      return meta ? { meta: decoder.decode(meta) } : null;
    }
    if (format === "rtf") {
      const info = rtfInfo(latin1(bytes));
      return info === null ? null : { info };
    }
    if (format === "html") {
      const head = htmlHead(bytes);
      return head === null ? null : { head };
    }
    return null;
  } catch {
    return null;
  }
}

// ISO 8601 in UTC without fractions of a second.
const isoOf = (now: Date) => now.toISOString().replace(/\.\d+Z$/, "Z");

function withElementText(xml: string, space: string, name: string, value: string): string {
  const document = parseXml(xml);
  const element = document && elements(document, space, name)[0];
  if (!element) return xml;
  element.textContent = value;
  return xmlTools.serialize(document);
}

/// The properties with their modification date set to `now`; null for null.
export function touched(properties: Properties | null | undefined, format: ImportFormat | string, now = new Date()): Properties | null {
  if (!properties) return null;
  try {
    if (format === "docx" && typeof properties[docxParts[0]] === "string") {
      return { ...properties, [docxParts[0]]: withElementText(properties[docxParts[0]], office.dcterms, "modified", isoOf(now)) };
    }
    if (format === "odt" && typeof properties.meta === "string") {
      return { ...properties, meta: withElementText(properties.meta, office.dc, "date", isoOf(now).slice(0, -1)) };
    }
    if (format === "rtf" && typeof properties.info === "string") {
      const start = properties.info.indexOf("{\\revtim");
      const end = start < 0 ? -1 : properties.info.indexOf("}", start);
      if (end < 0) return { ...properties };
      const stamp =
        `{\\revtim\\yr${now.getFullYear()}\\mo${now.getMonth() + 1}\\dy${now.getDate()}` + `\\hr${now.getHours()}\\min${now.getMinutes()}}`;
      return { ...properties, info: properties.info.slice(0, start) + stamp + properties.info.slice(end + 1) };
    }
  } catch {
    // A part that no longer parses is kept as it was read.
  }
  return { ...properties };
}
