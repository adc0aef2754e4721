// The body of an import rewritten so that every construct has exactly one Markdown form.
import { markColourSpans } from "./colourSpans";

/// Stands alone in an empty top-level paragraph until the conversion ends.
export const emptyMarker = "\uE000";
/// Stands for a "|" in a table cell, written as "\|" once the text has been escaped.
export const cellPipe = "\uE001";

const isText = (node: Node) => (node.textContent ?? "").replace(/[\s\uE000]/g, "") !== "";
const pictureCount = (element: Element) => element.querySelectorAll("img").length;
const isEmptyParagraph = (node: Element | null): boolean => node?.tagName === "P" && !isText(node) && pictureCount(node) === 0;

function make(body: HTMLElement, tag: string): HTMLElement {
  return body.ownerDocument.createElement(tag);
}

// Empty paragraphs at the end of a list item stand between two lists: the list is split there.
function splitLists(body: HTMLElement): void {
  const lists = [...body.children].filter((child) => child.tagName === "UL" || child.tagName === "OL");
  for (let list of lists) {
    for (;;) {
      const items = [...list.children].filter((child) => child.tagName === "LI");
      const index = items.findIndex((item) => {
        const last = item.lastChild;
        return isEmptyParagraph(item.lastElementChild) && !!last && !isText(last);
      });
      if (index < 0) break;
      const item = items[index];
      let count = 0;
      while (isEmptyParagraph(item.lastElementChild) && !isText(item.lastChild!)) {
        while (item.lastChild !== item.lastElementChild) item.lastChild!.remove();
        item.lastElementChild!.remove();
        count++;
      }
      const empties = Array.from({ length: count }, () => make(body, "p"));
      const rest = items.slice(index + 1);
      if (rest.length === 0) {
        list.after(...empties);
        break;
      }
      const next = make(body, list.tagName.toLowerCase());
      if (list.tagName === "OL") next.setAttribute("start", String((Number(list.getAttribute("start")) || 1) + index + 1));
      next.append(...rest);
      list.after(...empties, next);
      list = next;
    }
  }
}

function captions(body: HTMLElement): void {
  for (const caption of body.querySelectorAll("p.caption")) {
    caption.classList.remove("caption");
    if (caption.getAttribute("class") === "") caption.removeAttribute("class");
    const previous = caption.previousElementSibling;
    if (previous?.tagName !== "P" || isText(previous) || pictureCount(previous) !== 1 || !isText(caption)) continue;
    const figure = make(body, "figure");
    const text = make(body, "figcaption");
    text.append(...caption.childNodes);
    figure.append(previous.querySelector("img")!, text);
    previous.replaceWith(figure);
    caption.remove();
  }
}

function lonePictures(body: HTMLElement): void {
  for (const paragraph of body.querySelectorAll("p")) {
    if (paragraph.closest("table") || isText(paragraph) || pictureCount(paragraph) !== 1) continue;
    const figure = make(body, "figure");
    figure.append(paragraph.querySelector("img")!);
    paragraph.replaceWith(figure);
  }
}

const cellBlocks = "p, ul, ol, li, h1, h2, h3, h4, h5, h6, pre, blockquote, table, tr, td, th, thead, tbody, tfoot, caption";

function tables(body: HTMLElement): void {
  for (const table of [...body.querySelectorAll("table")].reverse()) {
    if (table.parentElement?.closest("table")) continue;
    const rows = [...table.querySelectorAll("tr")].filter((row) => row.closest("table") === table);
    if (rows.length === 0) {
      table.remove();
      continue;
    }
    for (const caption of table.querySelectorAll("caption")) caption.remove();
    const cellsOf = (row: Element) => [...row.children].filter((cell) => cell.tagName === "TD" || cell.tagName === "TH");
    for (const cell of rows.flatMap(cellsOf)) {
      for (const br of cell.querySelectorAll("br")) br.replaceWith(" ");
      for (const inner of [...cell.querySelectorAll(cellBlocks)].reverse()) inner.replaceWith(" ", ...inner.childNodes, " ");
      cell.normalize();
      const walker = body.ownerDocument.createTreeWalker(cell, 4);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (node.nodeValue?.includes("|")) node.nodeValue = node.nodeValue.replaceAll("|", cellPipe);
      }
    }
    for (const cell of cellsOf(rows[0])) {
      if (cell.tagName === "TH") continue;
      const header = make(body, "th");
      for (const attribute of cell.attributes) header.setAttribute(attribute.name, attribute.value);
      header.append(...cell.childNodes);
      cell.replaceWith(header);
    }
    const width = Math.max(...rows.map((row) => cellsOf(row).length));
    rows.forEach((row, index) => {
      for (let n = cellsOf(row).length; n < width; n++) row.append(make(body, index === 0 ? "th" : "td"));
    });
  }
}

function preformatted(body: HTMLElement): void {
  for (const pre of body.querySelectorAll("pre")) {
    for (const br of pre.querySelectorAll("br")) br.replaceWith("\n");
    const only = pre.firstChild;
    if (pre.children.length === 1 && only === pre.firstElementChild && only?.nodeName === "CODE") continue;
    const code = make(body, "code");
    code.textContent = pre.textContent;
    pre.replaceChildren(code);
  }
}

function headings(body: HTMLElement): void {
  for (const strong of [
    ...body.querySelectorAll(
      "h1 strong, h1 b, h2 strong, h2 b, h3 strong, h3 b, h4 strong, h4 b, h5 strong, h5 b, h6 strong, h6 b, th strong, th b",
    ),
  ]) {
    strong.replaceWith(...strong.childNodes);
  }
  for (const br of body.querySelectorAll("h1 br, h2 br, h3 br, h4 br, h5 br, h6 br")) br.replaceWith(" ");
  for (const code of body.querySelectorAll("code")) {
    if (code.closest("pre")) continue;
    const walker = body.ownerDocument.createTreeWalker(code, 4);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) node.nodeValue = node.nodeValue!.replace(/\r?\n/g, " ");
  }
}

/// Rewrites a body in place for the Markdown converter.
export function rewriteBody(body: HTMLElement): void {
  splitLists(body);
  for (const child of [...body.children]) if (isEmptyParagraph(child)) child.replaceChildren(emptyMarker);
  captions(body);
  lonePictures(body);
  tables(body);
  preformatted(body);
  headings(body);
  markColourSpans(body);
}
