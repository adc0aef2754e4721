// The HTML reader: a page decoded, its body freed of what a document cannot hold, its embedded
// pictures made pictures of the document, and its own export's wrapped pictures restored.
import { readImages } from "../pictures";
import { boundTags, counted, maxCells, tooLarge } from "./bounds";
import { importedPicture } from "./pictures";
import type { LostKey, ReaderResult } from "./result";
import { isKeptSource } from "./safety";

const removed =
  "script, style, noscript, template, link, meta, form, button, select, textarea, video, audio, iframe, object, embed, canvas";

/// The text of a page's bytes: a byte-order mark first, then a meta charset, else UTF-8.
export function decodePage(bytes: Uint8Array): string {
  const marks: [number[], string][] = [
    [[0xef, 0xbb, 0xbf], "utf-8"],
    [[0xfe, 0xff], "utf-16be"],
    [[0xff, 0xfe], "utf-16le"],
  ];
  for (const [mark, encoding] of marks) {
    if (mark.every((byte, index) => bytes[index] === byte)) return new TextDecoder(encoding).decode(bytes.subarray(mark.length));
  }
  const head = String.fromCharCode(...bytes.subarray(0, 1024));
  const declared = /<meta\b[^>]*?charset\s*=\s*["']?\s*([\w.:-]+)/i.exec(head)?.[1];
  let decoder: TextDecoder;
  try {
    decoder = new TextDecoder(declared ?? "utf-8");
  } catch {
    decoder = new TextDecoder("utf-8");
  }
  // A page that declares UTF-16 in ASCII bytes is not UTF-16.
  if (decoder.encoding.startsWith("utf-16")) decoder = new TextDecoder("utf-8");
  return decoder.decode(bytes);
}

const keptStyle = /^(color|background|background-color)$/;

function hasForeignStyle(element: Element): boolean {
  return (element.getAttribute("style") ?? "")
    .split(";")
    .map((declaration) => declaration.split(":")[0].trim().toLowerCase())
    .some((property) => property !== "" && !keptStyle.test(property));
}

function lostOf(page: Document): Set<LostKey> {
  const lost = new Set<LostKey>();
  const body = page.body;
  const styled =
    page.querySelector("style") !== null ||
    [...page.querySelectorAll("link[rel]")].some((link) => /stylesheet/i.test(link.getAttribute("rel")!)) ||
    page.querySelector("font[face], font[size]") !== null ||
    [...page.querySelectorAll("[style]")].some(hasForeignStyle);
  if (styled) lost.add("styles");
  if (body.querySelector("canvas")) lost.add("images");
  if (body.querySelector("video, audio, iframe, object, embed")) lost.add("media");
  if (page.querySelector("script")) lost.add("scripts");
  return lost;
}

function dataPicture(source: string): Uint8Array | null {
  const found = /^data:image\/[\w.+-]+((?:;[\w-]+=[^;,]*)*)(;base64)?,([\s\S]*)$/i.exec(source);
  if (!found) return null;
  try {
    if (found[2]) return Uint8Array.from(atob(found[3].replace(/\s+/g, "")), (char) => char.charCodeAt(0));
    return new TextEncoder().encode(decodeURIComponent(found[3]));
  } catch {
    return null;
  }
}

function pictures(body: HTMLElement, collector: ReturnType<typeof readImages>, lost: Set<LostKey>): void {
  const page = body.ownerDocument;
  for (const picture of body.querySelectorAll("picture")) {
    const img = picture.querySelector("img");
    if (img) picture.replaceWith(img);
    else picture.remove();
  }
  for (const svg of [...body.querySelectorAll("svg")]) {
    if (svg.parentElement?.closest("svg")) continue;
    if (!svg.hasAttribute("xmlns")) svg.setAttribute("xmlns", "http://www.w3.org/2000/svg");
    const img = page.createElement("img");
    img.setAttribute("src", collector.add(new TextEncoder().encode(svg.outerHTML), "image.svg"));
    const title = [...svg.children].find((child) => child.tagName.toLowerCase() === "title");
    img.setAttribute("alt", svg.getAttribute("aria-label") ?? title?.textContent ?? "");
    svg.replaceWith(img);
  }
  for (const img of [...body.querySelectorAll("img")]) {
    const source = (img.getAttribute("src") ?? "").trim();
    if (/^data:/i.test(source)) {
      const bytes = dataPicture(source);
      const info = bytes && importedPicture(bytes);
      if (!bytes || !info) img.remove();
      else img.setAttribute("src", collector.add(bytes, "image." + info.extension));
    } else if (source === "") {
      img.remove();
    } else if (!isKeptSource(source)) {
      // A file elsewhere on the machine or above the page's folder is not the page's to bring.
      img.remove();
      lost.add("images");
    }
    const width = /(?:^|;)\s*width\s*:\s*([\d.]+)\s*pt/i.exec(img.getAttribute("style") ?? "")?.[1];
    if (img.isConnected && width) img.setAttribute("data-width", String(Math.round(Number(width))));
  }
}

const isList = (node: Node | null): node is Element => node?.nodeName === "UL" || node?.nodeName === "OL";

// Some programs write a nested list as a list of its own right inside the outer one, between two
// halves of that outer list; in Markdown it belongs to the item before it.
function mendLists(body: HTMLElement): void {
  for (const list of [...body.querySelectorAll("ul, ol")]) {
    let previous = list.previousSibling;
    while (previous?.nodeType === 3 && /^\s*$/.test(previous.textContent ?? "")) previous = previous.previousSibling;
    if (isList(previous) && previous.tagName === list.tagName && !list.hasAttribute("start")) {
      previous.append(...list.childNodes);
      list.remove();
    }
  }
  for (const list of [...body.querySelectorAll("ul > ul, ul > ol, ol > ul, ol > ol")]) {
    const item = list.previousElementSibling;
    if (item?.tagName === "LI") {
      item.append(list);
    } else {
      const wrapper = body.ownerDocument.createElement("li");
      list.replaceWith(wrapper);
      wrapper.append(list);
    }
  }
}

/// Reads an HTML file; it refuses only a page past the bounds of what a reader builds.
export function readHtml(bytes: Uint8Array): ReaderResult {
  const text = decodePage(bytes);
  // Cells first: of a huge table, its cells are the bound that tells.
  const cells = /<t[dh][\s>/]/gi;
  for (let count = 0; cells.exec(text);) if (++count > maxCells) throw tooLarge(counted(maxCells, "table cells"));
  boundTags(bytes);
  const page = new DOMParser().parseFromString(text, "text/html");
  const generator = [...page.querySelectorAll("meta[name]")].find((meta) => meta.getAttribute("name")!.toLowerCase() === "generator");
  const isOwn = generator?.getAttribute("content") === "Lumisoria";
  const lost = isOwn ? new Set<LostKey>() : lostOf(page);
  const body = page.body;
  for (const element of body.querySelectorAll(removed)) element.remove();
  if (isOwn) {
    for (const figure of body.querySelectorAll(".wrapping figure.wrap")) {
      for (const img of figure.querySelectorAll("img"))
        img.setAttribute("data-wrap", figure.classList.contains("wrap-right") ? "right" : "left");
    }
    for (const wrapping of [...body.children].filter((child) => child.classList.contains("wrapping")))
      wrapping.replaceWith(...wrapping.childNodes);
  }
  mendLists(body);
  const collector = readImages();
  pictures(body, collector, lost);
  for (const item of body.querySelectorAll("li")) {
    const box = item.firstElementChild;
    if (box?.tagName !== "INPUT" || item.firstChild !== box || (box.getAttribute("type") ?? "").toLowerCase() !== "checkbox") continue;
    const after = box.nextSibling;
    if (after?.nodeType === 3) after.nodeValue = after.nodeValue!.replace(/^\s+/, "");
  }
  for (const old of [...body.querySelectorAll("tt, kbd, samp")]) {
    const code = page.createElement("code");
    code.append(...old.childNodes);
    old.replaceWith(code);
  }
  return { body, lost, images: new Map(collector.entries()) };
}
