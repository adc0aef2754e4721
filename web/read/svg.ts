// Pictures in SVG taken in from imported documents: kept as drawings only. A file opened later in
// a browser, or shown by a program that runs them, must carry no scripts, handlers or script links.
import { refuseEntities } from "./bounds";
import { xmlTools } from "./docxXml";

// Elements that run code or bring in other markup.
const active = new Set(["script", "foreignobject", "handler", "listener", "iframe", "embed", "object"]);
// References that stay: within the drawing, or to pictures carried inline.
const keptReference = /^\s*(#|data:image\/(png|jpeg|gif|webp);)/i;

function isActiveAnimation(element: Element, name: string): boolean {
  if (name !== "set" && !name.startsWith("animate")) return false;
  const target = (element.getAttribute("attributeName") ?? "").trim().toLowerCase();
  return target.startsWith("on") || target === "href" || target.endsWith(":href");
}

function clean(element: Element): void {
  for (const attribute of [...Array.from(element.attributes)]) {
    const name = attribute.name.toLowerCase();
    const isHandler = name.startsWith("on");
    const isLink = name === "href" || name.endsWith(":href");
    if (isHandler || (isLink && !keptReference.test(attribute.value))) element.removeAttribute(attribute.name);
  }
  for (const child of [...Array.from(element.childNodes)]) {
    if (child.nodeType !== 1) continue;
    const name = ((child as Element).localName ?? (child as Element).nodeName).toLowerCase();
    if (active.has(name) || isActiveAnimation(child as Element, name)) element.removeChild(child);
    else clean(child as Element);
  }
}

/// The SVG without scripts, event handlers, foreign markup or links out; null when it is no SVG
/// that parses. A document type declaring entities is refused like any document's.
export function cleanSvg(bytes: Uint8Array): Uint8Array | null {
  refuseEntities(bytes);
  let document: XMLDocument;
  try {
    document = xmlTools.parse(new TextDecoder().decode(bytes));
  } catch {
    return null;
  }
  const root = document?.documentElement;
  if (!root || root.localName !== "svg" || document.getElementsByTagName("parsererror").length > 0) return null;
  clean(root);
  return new TextEncoder().encode(xmlTools.serialize(document));
}
