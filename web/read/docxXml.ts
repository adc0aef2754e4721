// What the DOCX reader reads from the archive's XML itself, namespace-aware: lost features, the
// colours of runs (marked so that they survive the converter), drawings and list numbers.
import type { LostKey } from "./result";

const transitional = {
  w: "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
  wp: "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
  a: "http://schemas.openxmlformats.org/drawingml/2006/main",
};
const strict = {
  w: "http://purl.oclc.org/ooxml/wordprocessingml/main",
  wp: "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing",
  a: "http://purl.oclc.org/ooxml/drawingml/main",
};

/// How XML text is parsed and written; tests outside a browser put another DOM here.
export const xmlTools = {
  parse: (text: string): XMLDocument => new DOMParser().parseFromString(text, "application/xml"),
  serialize: (document: XMLDocument): string => new XMLSerializer().serializeToString(document),
};

type Space = keyof typeof transitional;

// Only the DOM calls every XML DOM has (child nodes, parent nodes, name-space lookups) are used.
const listed = <T>(list: { length: number; item(index: number): T | null }): T[] =>
  Array.from({ length: list.length }, (_, at) => list.item(at)!);
const elementsOf = (parent: Node): Element[] => listed(parent.childNodes).filter((node): node is Element => node.nodeType === 1);

/// An XML part parsed with the namespaces of its kind of document.
export class Part {
  readonly ns: typeof transitional;
  constructor(readonly document: XMLDocument) {
    this.ns = document.documentElement?.namespaceURI === strict.w ? strict : transitional;
  }

  /// Parses a part; null when it is not well-formed XML.
  static parse(text: string): Part | null {
    let document: XMLDocument;
    try {
      document = xmlTools.parse(text);
    } catch {
      return null;
    }
    if (!document?.documentElement || document.getElementsByTagName("parsererror").length > 0) return null;
    return new Part(document);
  }

  /// Elements of a namespace ("w", "wp", "a") and local name below a root, in document order.
  all(root: Element | Document, space: Space, name: string): Element[] {
    return listed(root.getElementsByTagNameNS(this.ns[space], name));
  }

  /// Whether an element has a namespace and local name.
  is(element: Element | null, space: Space, name: string): boolean {
    return !!element && element.namespaceURI === this.ns[space] && element.localName === name;
  }

  /// The child elements of an element.
  children(parent: Node): Element[] {
    return elementsOf(parent);
  }

  /// The first child element of a namespace and local name.
  child(parent: Element, space: Space, name: string): Element | null {
    return elementsOf(parent).find((child) => this.is(child, space, name)) ?? null;
  }

  /// A WordprocessingML attribute ("val", "fill", …) of an element.
  attribute(element: Element | null, name: string): string | null {
    if (!element || !element.hasAttributeNS(this.ns.w, name)) return null;
    return element.getAttributeNS(this.ns.w, name);
  }

  /// The part as text.
  text(): string {
    return xmlTools.serialize(this.document);
  }
}

const within = (element: Element, part: Part, name: string) => {
  for (let parent = element.parentNode as Element | null; parent && parent.nodeType === 1; parent = parent.parentNode as Element | null) {
    if (part.is(parent, "w", name)) return true;
  }
  return false;
};

/// Lost features the document part and its header and footer parts show.
export function lostInXml(document: Part, running: Part[]): Set<LostKey> {
  const lost = new Set<LostKey>();
  const aligned = /^(center|right|end|both|distribute)$/;
  if (
    document
      .all(document.document, "w", "jc")
      .some((jc) => aligned.test(document.attribute(jc, "val") ?? "") && !within(jc, document, "tbl"))
  ) {
    lost.add("alignment");
  }
  const drawings = document.all(document.document, "w", "drawing");
  if (
    document.all(document.document, "w", "pict").length > 0 ||
    document.all(document.document, "w", "object").length > 0 ||
    drawings.some((drawing) => document.all(drawing, "a", "blip").length === 0)
  ) {
    lost.add("images");
  }
  if (running.some((part) => part.all(part.document, "w", "t").some((t) => (t.textContent ?? "").trim() !== ""))) lost.add("running");
  if (document.all(document.document, "w", "commentReference").length > 0) lost.add("comments");
  return lost;
}

/// Word's highlight names as colours of the dialect.
export const highlightColours: Record<string, string> = {
  yellow: "yellow",
  green: "green",
  cyan: "blue",
  magenta: "pink",
  blue: "blue",
  red: "red",
  lightGray: "grey",
  darkGray: "grey",
  darkBlue: "#000080",
  darkCyan: "#008080",
  darkGreen: "#008000",
  darkMagenta: "#800080",
  darkRed: "#800000",
  darkYellow: "#808000",
  black: "#000000",
};

/// A colour look of runs.
export interface ColourLook {
  color: string | null;
  background: string | null;
}

/// The highlight value a run of look number N is marked with.
export const spanMark = "lumisoria-span-";

/// Marks every coloured run with a highlight naming its look; the looks by number.
export function markColours(part: Part): ColourLook[] {
  const looks: ColourLook[] = [];
  const numbers = new Map<string, number>();
  const six = (value: string | null) => (value && /^[0-9a-f]{6}$/i.test(value) ? "#" + value.toLowerCase() : null);
  for (const run of part.all(part.document, "w", "r")) {
    const properties = part.child(run, "w", "rPr");
    if (!properties) continue;
    const style = part.attribute(part.child(properties, "w", "rStyle"), "val");
    if (style === "Hyperlink" || style === "VerbatimChar") continue;
    const color = six(part.attribute(part.child(properties, "w", "color"), "val"));
    const highlight = part.attribute(part.child(properties, "w", "highlight"), "val");
    const background =
      (highlight !== null && Object.hasOwn(highlightColours, highlight) ? highlightColours[highlight] : null) ??
      six(part.attribute(part.child(properties, "w", "shd"), "fill"));
    if (color === null && background === null) continue;
    const key = `${color} ${background}`;
    let number = numbers.get(key);
    if (number === undefined) {
      number = looks.push({ color, background }) - 1;
      numbers.set(key, number);
    }
    for (const old of part.children(properties)) if (part.is(old, "w", "highlight")) properties.removeChild(old);
    const mark = part.document.createElementNS(part.ns.w, (properties.prefix ? properties.prefix + ":" : "") + "highlight");
    mark.setAttributeNS(part.ns.w, (properties.prefix ? properties.prefix + ":" : "") + "val", spanMark + number);
    properties.appendChild(mark);
  }
  return looks;
}

/// A picture of the document as its drawing shows it.
export interface Drawing {
  title: string;
  /// Points.
  width: number;
  wrap: "left" | "right" | null;
}

/// The drawings that hold a picture, in document order.
export function drawingsOf(part: Part): Drawing[] {
  return part
    .all(part.document, "w", "drawing")
    .filter((drawing) => part.all(drawing, "a", "blip").length > 0)
    .map((drawing) => {
      const frame = part.children(drawing).find((child) => child.namespaceURI === part.ns.wp) ?? null;
      const title = part.all(drawing, "wp", "docPr")[0]?.getAttribute("title") ?? "";
      const extent = part.all(drawing, "wp", "extent")[0];
      const width = Number(extent?.getAttribute("cx") ?? 0) / 12700 || 0;
      let wrap: Drawing["wrap"] = null;
      if (frame?.localName === "anchor" && ["wrapSquare", "wrapTight", "wrapThrough"].some((name) => part.child(frame, "wp", name))) {
        const position = part.child(frame, "wp", "positionH");
        const side = position && part.child(position, "wp", "align")?.textContent?.trim();
        if (/^(margin|column)$/.test(position?.getAttribute("relativeFrom") ?? "") && (side === "left" || side === "right")) wrap = side;
      }
      return { title, width, wrap };
    });
}

/// Where each table of the document stands between the margins, in document order: center,
/// right, or null at the left.
export function tablePlaces(document: Part): ("center" | "right" | null)[] {
  return document.all(document.document, "w", "tbl").map((table) => {
    const properties = document.child(table, "w", "tblPr");
    const place = document.attribute(properties && document.child(properties, "w", "jc"), "val");
    return place === "center" ? "center" : place === "right" || place === "end" ? "right" : null;
  });
}

/// Gives every list that redefines levels in its level overrides (as LibreOffice writes them) an
/// abstract numbering of its own, a copy of its own one with those levels in place: the converter
/// takes a list's levels from its abstract numbering alone. Whether the part changed.
export function withLevelOverrides(numbering: Part): boolean {
  const { w } = numbering.ns;
  const abstracts = numbering.all(numbering.document, "w", "abstractNum");
  const byId = new Map(abstracts.map((abstract) => [numbering.attribute(abstract, "abstractNumId") ?? "", abstract]));
  const first = Math.max(0, ...[...byId.keys()].map(Number).filter(Number.isFinite)) + 1;
  let next = first;
  let last = abstracts.at(-1);
  for (const num of numbering.all(numbering.document, "w", "num")) {
    const link = numbering.child(num, "w", "abstractNumId");
    const abstract = byId.get(numbering.attribute(link, "val") ?? "");
    const overrides = numbering.all(num, "w", "lvlOverride").filter((override) => numbering.child(override, "w", "lvl"));
    // A list whose levels live in a numbering style is left to the converter.
    if (!link || !abstract || !last || overrides.length === 0 || numbering.child(abstract, "w", "numStyleLink")) continue;
    const copy = abstract.cloneNode(true) as Element;
    const id = String(next++);
    copy.setAttributeNS(w, abstract.getAttributeNodeNS(w, "abstractNumId")!.name, id);
    for (const override of overrides) {
      const level = numbering.child(override, "w", "lvl")!.cloneNode(true) as Element;
      const at = numbering.attribute(override, "ilvl") ?? numbering.attribute(level, "ilvl") ?? "0";
      const replaced = numbering
        .children(copy)
        .find((child) => numbering.is(child, "w", "lvl") && numbering.attribute(child, "ilvl") === at);
      if (replaced) copy.replaceChild(level, replaced);
      else copy.appendChild(level);
    }
    last.parentNode!.insertBefore(copy, last.nextSibling);
    last = copy;
    link.setAttributeNS(w, link.getAttributeNodeNS(w, "val")!.name, id);
  }
  return next !== first;
}

/// The counter of every ordered list the document opens, in order, from its numbering part.
export function listCounters(document: Part, numbering: Part | null): number[] {
  if (!numbering) return [];
  const w = (element: Element | null, name: string) => (element ? numbering.child(element, "w", name) : null);
  const value = (element: Element | null) => numbering.attribute(element, "val");
  type Level = { isOrdered: boolean; start: number };
  const abstract = new Map<string, Map<number, Level>>();
  for (const definition of numbering.all(numbering.document, "w", "abstractNum")) {
    const levels = new Map<number, Level>();
    for (const level of numbering.all(definition, "w", "lvl")) {
      const format = value(w(level, "numFmt"));
      levels.set(Number(numbering.attribute(level, "ilvl") ?? 0), {
        isOrdered: format !== "bullet" && format !== "none",
        start: Number(value(w(level, "start")) ?? 1) || 1,
      });
    }
    abstract.set(numbering.attribute(definition, "abstractNumId") ?? "", levels);
  }
  const lists = new Map<string, Map<number, Level>>();
  for (const num of numbering.all(numbering.document, "w", "num")) {
    const levels = new Map(abstract.get(value(w(num, "abstractNumId")) ?? "") ?? []);
    for (const override of numbering.all(num, "w", "lvlOverride")) {
      const at = Number(numbering.attribute(override, "ilvl") ?? 0);
      const start = value(w(override, "startOverride"));
      const level = levels.get(at);
      if (level && start !== null) levels.set(at, { ...level, start: Number(start) || 1 });
    }
    lists.set(numbering.attribute(num, "numId") ?? "", levels);
  }
  const counters = new Map<string, Map<number, number>>();
  const opened: number[] = [];
  const stack: { list: string; level: number; isOrdered: boolean }[] = [];
  const walk = (element: Element) => {
    for (const child of document.children(element)) {
      if (child.namespaceURI !== document.ns.w) continue;
      if (child.localName === "tbl" || child.localName === "tc") {
        stack.length = 0;
        walk(child);
        stack.length = 0;
      } else if (child.localName === "p") {
        const properties = document.child(child, "w", "pPr");
        const numPr = properties && document.child(properties, "w", "numPr");
        const list = document.attribute(numPr && document.child(numPr, "w", "numId"), "val");
        const at = Number(document.attribute(numPr && document.child(numPr, "w", "ilvl"), "val") ?? 0);
        const level = list && list !== "0" ? lists.get(list)?.get(at) : undefined;
        if (!list || !level) {
          stack.length = 0;
          continue;
        }
        const counts = counters.get(list) ?? new Map<number, number>();
        counters.set(list, counts);
        const count = (counts.get(at) ?? level.start - 1) + 1;
        counts.set(at, count);
        for (const deeper of [...counts.keys()]) if (deeper > at) counts.delete(deeper);
        while (
          stack.length > 0 &&
          (stack.at(-1)!.level > at || (stack.at(-1)!.level === at && stack.at(-1)!.isOrdered !== level.isOrdered))
        )
          stack.pop();
        if (stack.length === 0 || stack.at(-1)!.level < at) {
          stack.push({ list, level: at, isOrdered: level.isOrdered });
          if (level.isOrdered) opened.push(count);
        }
      } else {
        walk(child);
      }
    }
  };
  const body = document.all(document.document, "w", "body")[0];
  if (body) walk(body);
  return opened;
}
