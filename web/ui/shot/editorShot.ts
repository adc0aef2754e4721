// The editor's part in staging a picture: scrolling to the scene's place, holding that line at the
// top while the page settles, and placing the caret or selection without scrolling.
import { ensureSyntaxTree, syntaxTree } from "@codemirror/language";
import { EditorSelection } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { documentTopOf, scrollerOf } from "../../editor/pagination/scroll";
import { isShown, paginationField } from "../../editor/pagination/state";
import { tableAt } from "../../editor/tables/model";
import { outlineEntries } from "../../editor/outline/entries";
import { find, headingAt, hold, lineTarget, rangeOf, type Placing, type ScrollTarget } from "./stage";

/// A caret bar to draw, in window coordinates.
export interface CaretBar {
  left: number;
  top: number;
  height: number;
  color: string;
}

/// A place to press for a drag: the element that takes the press, and the point.
export interface Grip {
  element: Element;
  x: number;
  y: number;
}

/// An editor grip: a table's column border, a column handle, or a block's drag handle.
export interface GripAt {
  text: string;
  occurrence: number;
  handle: "border" | "column" | "row";
}

// Moves the pointer over the editor without a button, as hovering does.
function hoverAt(view: EditorView, x: number, y: number): void {
  const hit = document.elementFromPoint(x, y);
  const target = hit && view.scrollDOM.contains(hit) ? hit : view.scrollDOM;
  const init = { bubbles: true, cancelable: true, composed: true, clientX: x, clientY: y, buttons: 0, pointerId: 1, pointerType: "mouse" };
  target.dispatchEvent(new PointerEvent("pointermove", init));
}

const centreOf = (element: Element): Grip => {
  const box = element.getBoundingClientRect();
  return { element, x: (box.left + box.right) / 2, y: (box.top + box.bottom) / 2 };
};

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

  /// `listed` counts what the outline lists now: it fills at idle time, after the text.
  constructor(
    private readonly view: EditorView,
    private readonly listed: () => number = () => 0,
  ) {}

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

  /// Keeps the line at the top until `ready` holds and the scroll has been steady a while, at most 50 s.
  async holdLine(ready: () => boolean): Promise<void> {
    // Without a line to hold the rounds only wait for the page: the scroll stays where it is.
    const isHolding = this.#line !== null || this.#by !== 0;
    let isInterrupted = false;
    const interrupt = () => void (isInterrupted = true);
    const events = ["pointerdown", "wheel", "keydown"] as const;
    for (const name of events) window.addEventListener(name, interrupt, { capture: true, passive: true });
    try {
      await hold({
        round: () => !isHolding || this.#round(),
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

  /// Finds a grip by hovering near the text, as a user finds the handles.
  grip({ text, occurrence, handle }: GripAt): Grip {
    const view = this.view;
    const at = find(view.state.doc.toString(), text, occurrence);
    const coords = view.coordsAtPos(at, 1);
    const frame = view.scrollDOM.getBoundingClientRect();
    const y = coords ? (coords.top + coords.bottom) / 2 : NaN;
    if (!coords || y < frame.top || y > frame.bottom || coords.left < frame.left || coords.left > frame.right)
      throw new Error("Text not in view: " + text);
    if (handle === "border" || handle === "column") {
      if (!tableAt(view.state, at)) throw new Error("No table at: " + text);
      if (handle === "column") {
        hoverAt(view, coords.left + 1, y);
        const shown = view.dom.querySelector(".cm-dnd-column-handle.is-visible");
        if (!shown) throw new Error("No column at: " + text);
        return centreOf(shown);
      }
      // The border that ends the text's cell, sought rightwards.
      for (let x = coords.left; x <= frame.right; x += 1) {
        hoverAt(view, x, y);
        if (view.scrollDOM.classList.contains("cm-table-resize"))
          return { element: document.elementFromPoint(x, y) ?? view.scrollDOM, x, y };
      }
      throw new Error("No border at: " + text);
    }
    const line = view.coordsAtPos(view.state.doc.lineAt(at).from, 1) ?? coords;
    for (let x = line.left; x >= line.left - 200; x -= 3) {
      hoverAt(view, x, (line.top + line.bottom) / 2);
      const shown = view.dom.querySelector(".cm-dnd-handle.is-visible:not(.cm-dnd-column-handle)");
      if (shown) return centreOf(shown);
    }
    throw new Error("No handle at: " + text);
  }

  /// True once the syntax tree reaches the end of the document and the outline lists every heading.
  isOutlineIn(): boolean {
    const { state } = this.view;
    return syntaxTree(state).length >= state.doc.length && this.listed() === outlineEntries(state).length;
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
