// The editor's part in staging a picture: scrolling to the scene's place, holding that line at the
// top while the page settles, and placing the caret or selection without scrolling.
import { ensureSyntaxTree, syntaxTree } from "@codemirror/language";
import { EditorSelection } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { documentTopOf, scrollerOf } from "../../editor/pagination/scroll";
import { isShown, paginationField } from "../../editor/pagination/state";
import { find, headingAt, hold, lineTarget, rangeOf, type Placing, type ScrollTarget } from "./stage";

/// A caret bar to draw, in window coordinates.
export interface CaretBar {
  left: number;
  top: number;
  height: number;
  color: string;
}

/// What `place` leaves to draw once the page has settled.
export type Drawing = () => CaretBar | null;

const frameOr = (ms: number) =>
  Promise.race([
    new Promise<void>((resolve) => requestAnimationFrame(() => resolve())),
    new Promise<void>((resolve) => setTimeout(resolve, ms)),
  ]);

export class EditorShot {
  #line: number | null = null;
  #by = 0;

  constructor(private readonly view: EditorView) {}

  /// The headings of the whole document with their titles and where their text starts.
  headings(): { title: string; from: number }[] {
    const { state } = this.view;
    const tree = ensureSyntaxTree(state, state.doc.length, 5000) ?? syntaxTree(state);
    const found: { title: string; from: number }[] = [];
    tree.iterate({
      enter: (node) => {
        if (!/^(ATX|Setext)Heading/.test(node.name)) return;
        const line = state.doc.lineAt(node.from);
        const text = line.text.replace(/^\s{0,3}#{1,6}(\s+|$)/, "").replace(/\s+#+\s*$/, "");
        const from = node.name.startsWith("ATX") ? line.from + line.text.indexOf(text.charAt(0) || "#") : line.from;
        found.push({ title: text.trim(), from: Math.max(line.from, from) });
        return false;
      },
    });
    return found;
  }

  scrollTo(target: ScrollTarget): void {
    const doc = this.view.state.doc.toString();
    if ("text" in target) {
      const at = find(doc, target.text, target.occurrence);
      this.view.dispatch({ selection: EditorSelection.cursor(at) });
      this.#line = at;
    } else this.#line = headingAt(this.headings(), target.titles);
  }

  scrollBy(pixels: number): void {
    this.#by = pixels;
  }

  /// Keeps the line at the top until `ready` holds and the scroll has been steady a while.
  async holdLine(ready: () => boolean): Promise<void> {
    if (this.#line === null && this.#by === 0) return;
    let isInterrupted = false;
    const interrupt = () => void (isInterrupted = true);
    const events = ["pointerdown", "wheel", "keydown"] as const;
    for (const name of events) window.addEventListener(name, interrupt, { capture: true, passive: true });
    try {
      await hold({
        round: () => this.#round(),
        ready,
        isInterrupted: () => isInterrupted,
        now: () => performance.now(),
        wait: () => frameOr(200),
      });
    } finally {
      for (const name of events) window.removeEventListener(name, interrupt, { capture: true });
    }
  }

  // One round: true when the scroll needs no change or cannot change.
  #round(): boolean {
    const view = this.view;
    const scroller = scrollerOf(view);
    const ratio = window.devicePixelRatio || 1;
    let wanted = this.#by;
    if (this.#line !== null) {
      const line = Math.min(this.#line, view.state.doc.length);
      const content = getComputedStyle(view.contentDOM);
      const lineElement = view.domAtPos(view.lineBlockAt(line).from).node;
      const lineBox = (lineElement instanceof Element ? lineElement : lineElement.parentElement)?.closest(".cm-line");
      const pagination = view.state.field(paginationField, false);
      const pages = pagination && isShown(pagination) ? pagination : null;
      const target = lineTarget({
        page: pages && {
          margin: pages.pages!.sizes.top,
          padding: parseFloat(getComputedStyle(scroller).paddingTop) || 0,
          zoom: view.scaleY || 1,
          isFirst: pages.starts.length === 0 || line < pages.starts[0],
        },
        content: { padding: parseFloat(content.paddingTop) || 0, margin: parseFloat(content.marginTop) || 0 },
        border: lineBox ? parseFloat(getComputedStyle(lineBox).borderTopWidth) || 0 : 0,
        by: this.#by,
      });
      // Scroll positions of the editor's own scroller are unscaled pixels.
      const scale = scroller === view.scrollDOM ? view.scaleY || 1 : 1;
      wanted = documentTopOf(view, line) - target / scale;
    }
    const next = Math.round(Math.max(0, wanted) * ratio) / ratio;
    if (Math.abs(next - scroller.scrollTop) < 1 / ratio) return true;
    const before = scroller.scrollTop;
    scroller.scrollTop = next;
    return scroller.scrollTop === before;
  }

  /// True once the syntax tree reaches the end of the document.
  isOutlineIn(): boolean {
    return syntaxTree(this.view.state).length >= this.view.state.doc.length;
  }

  /// Selects the scene's text without scrolling; gives the step that draws it.
  place(placing: Placing): Drawing {
    const view = this.view;
    if (placing.text !== null) {
      const { from, to } = rangeOf(view.state.doc.toString(), { ...placing, text: placing.text });
      view.dispatch({ selection: EditorSelection.range(placing.kind === "selection" ? from : to, to) });
    }
    return () => {
      const { from, to, head } = view.state.selection.main;
      if (placing.kind === "selection") {
        if (placing.show && from < to && typeof Highlight !== "undefined") {
          const start = view.domAtPos(from);
          const end = view.domAtPos(to);
          const range = document.createRange();
          range.setStart(start.node, start.offset);
          range.setEnd(end.node, end.offset);
          CSS.highlights.set("shot-selection", new Highlight(range));
        }
        return null;
      }
      if (!placing.show) return null;
      const at = view.coordsAtPos(head);
      if (!at) return null;
      return { left: at.left - 1, top: at.top, height: at.bottom - at.top, color: getComputedStyle(view.contentDOM).color };
    };
  }
}
