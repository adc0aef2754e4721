// The widgets the page view draws: the blank rest of a page with its bottom margin, the gap and
// the next page's top margin (with the running rows inside), a table's repeated header at a
// page start, and the first page's running header.
import { WidgetType, type EditorView } from "@codemirror/view";
import type { PageShape } from "./effects";
import { drawRunningRow, type ResolvedRow } from "./running";
import { imageUrlResolver } from "../core/facets";

/// The view widgets estimate their screen height with, set once the measurer starts.
export interface Screen {
  view: EditorView | null;
}

const inRunning = (event: Event) => event.target instanceof Element && event.target.closest(".cm-running") !== null;

function resolverOf(view: EditorView) {
  return view.state.facet(imageUrlResolver);
}

/// The blank of a page's bottom, the gap and the next page's top, or the end of the last page.
export class PageBreakWidget extends WidgetType {
  constructor(
    readonly shape: PageShape,
    readonly fill: number,
    readonly isInline: boolean,
    readonly isEnd: boolean,
    readonly footer: ResolvedRow | null,
    readonly header: ResolvedRow | null,
    readonly distances: { header: number; footer: number } | null,
    readonly screen: Screen,
  ) {
    super();
  }

  /// The unscaled height of the widget.
  get height(): number {
    const { sizes, separator } = this.shape;
    if (this.isEnd) return this.fill + sizes.bottom;
    return this.fill + sizes.bottom + (separator === "full" ? sizes.gap : 0) + sizes.top;
  }

  get runningKey(): string {
    return this.footer || this.header ? JSON.stringify([this.footer, this.header, this.distances]) : "";
  }

  override get estimatedHeight(): number {
    return this.height * (this.screen.view?.scaleY ?? 1);
  }

  override eq(other: PageBreakWidget): boolean {
    return (
      other.shape.separator === this.shape.separator &&
      other.height === this.height &&
      other.isInline === this.isInline &&
      other.isEnd === this.isEnd &&
      other.runningKey === this.runningKey
    );
  }

  override toDOM(view: EditorView): HTMLElement {
    const element = document.createElement(this.isInline ? "span" : "div");
    element.setAttribute("aria-hidden", "true");
    const edge = document.createElement("span");
    edge.className = "edge";
    element.append(edge);
    this.#draw(element, view);
    return element;
  }

  override updateDOM(element: HTMLElement, view: EditorView): boolean {
    if (element.dataset.kind !== this.#kind) return false;
    this.#draw(element, view);
    return true;
  }

  get #kind(): string {
    return `${this.shape.separator}${this.isEnd ? " end" : ""}${this.isInline ? " inline" : ""}`;
  }

  #draw(element: HTMLElement, view: EditorView): void {
    const { sizes, separator } = this.shape;
    element.className = ["cm-page-break", separator, this.isInline && "inline", this.isEnd && "end"].filter(Boolean).join(" ");
    element.dataset.kind = this.#kind;
    element.style.height = `${this.height}px`;
    element.style.setProperty("--edge", `${this.fill + sizes.bottom}px`);
    element.style.setProperty("--gap", `${sizes.gap}px`);
    const key = this.runningKey;
    const footerTop = this.fill + sizes.bottom - (this.distances?.footer ?? 0);
    const headerTop = this.fill + sizes.bottom + (separator === "full" ? sizes.gap : 0) + (this.distances?.header ?? 0);
    if (element.dataset.running !== key) {
      element.dataset.running = key;
      for (const old of element.querySelectorAll(":scope > .cm-running")) old.remove();
      const resolve = resolverOf(view);
      if (this.footer) element.append(drawRunningRow(this.footer, footerTop, resolve));
      if (this.header) element.append(drawRunningRow(this.header, headerTop, resolve));
    } else {
      element.querySelector<HTMLElement>(":scope > .cm-running.footer")?.style.setProperty("top", `${footerTop}px`);
      element.querySelector<HTMLElement>(":scope > .cm-running.header")?.style.setProperty("top", `${headerTop}px`);
    }
  }

  override ignoreEvent(event: Event): boolean {
    return inRunning(event);
  }
}

/// A table's header row repeated at the top of a page that begins inside the table.
export class TableHeaderWidget extends WidgetType {
  constructor(
    readonly headerFrom: number,
    readonly texts: readonly string[],
    readonly rowFrom: number,
  ) {
    super();
  }

  override eq(other: TableHeaderWidget): boolean {
    return other.headerFrom === this.headerFrom && other.rowFrom === this.rowFrom && other.texts.join("\t") === this.texts.join("\t");
  }

  override toDOM(): HTMLElement {
    const element = document.createElement("div");
    element.className = "cm-page-header";
    element.setAttribute("aria-hidden", "true");
    element.dataset.header = String(this.headerFrom);
    element.dataset.row = String(this.rowFrom);
    element.dataset.texts = JSON.stringify(this.texts);
    return element;
  }

  override updateDOM(element: HTMLElement): boolean {
    element.dataset.header = String(this.headerFrom);
    element.dataset.row = String(this.rowFrom);
    element.dataset.texts = JSON.stringify(this.texts);
    element.replaceChildren();
    return true;
  }

  override ignoreEvent(): boolean {
    return true;
  }
}

/// The running header of the first page, drawn above the text's start.
export class FirstHeaderWidget extends WidgetType {
  constructor(
    readonly header: ResolvedRow,
    readonly top: number,
    readonly distance: number,
  ) {
    super();
  }

  override get estimatedHeight(): number {
    return 0;
  }

  override eq(other: FirstHeaderWidget): boolean {
    return JSON.stringify([other.header, other.top, other.distance]) === JSON.stringify([this.header, this.top, this.distance]);
  }

  override toDOM(view: EditorView): HTMLElement {
    const element = document.createElement("div");
    element.className = "cm-page-break first";
    element.setAttribute("aria-hidden", "true");
    element.append(drawRunningRow(this.header, this.distance - this.top, resolverOf(view)));
    return element;
  }

  override ignoreEvent(event: Event): boolean {
    return inRunning(event);
  }
}

// Classes a repeated header keeps of its source line.
const keptClasses = new Set([
  "cm-table-center",
  "cm-table-right",
  "cm-table-borderless",
  "cm-table-border-dashed",
  "cm-table-border-dotted",
  "cm-table-border-double",
]);
const headerClasses = ["cm-line", "cm-block", "cm-block--table", "cm-table-row", "cm-table-header"];

function lineElementAt(view: EditorView, pos: number): HTMLElement | null {
  if (pos < view.viewport.from || pos > view.viewport.to) return null;
  try {
    const { node } = view.domAtPos(pos);
    const element = node instanceof HTMLElement ? node : node.parentElement;
    return element?.closest<HTMLElement>(".cm-line") ?? null;
  } catch {
    return null;
  }
}

/// Fills the empty repeated table headers of a view from the drawn header row, else the drawn row.
export function fillTableHeaders(view: EditorView): void {
  for (const element of view.contentDOM.querySelectorAll<HTMLElement>(".cm-page-header")) {
    if (element.childElementCount > 0) continue;
    const header = lineElementAt(view, Number(element.dataset.header));
    const row = header ? null : lineElementAt(view, Number(element.dataset.row));
    const source = header ?? row;
    if (!source) continue;
    let copy: HTMLElement;
    if (header) copy = header.cloneNode(true) as HTMLElement;
    else {
      const texts = JSON.parse(element.dataset.texts ?? "[]") as string[];
      copy = source.cloneNode(false) as HTMLElement;
      [...source.children].forEach((cell, i) => {
        const shallow = cell.cloneNode(false) as HTMLElement;
        shallow.textContent = texts[i] ?? "";
        copy.append(shallow);
      });
    }
    const kept = [...source.classList].filter((name) => name.startsWith("cm-quote") || keptClasses.has(name));
    copy.className = [...headerClasses, ...kept].join(" ");
    copy.removeAttribute("contenteditable");
    element.append(copy);
  }
}
