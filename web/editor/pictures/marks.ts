// Marks around pictures: the line of a block picture the caret stands beside, a cell picture's
// caret side, and pictures inside the selection.
import { RangeSetBuilder, type EditorState } from "@codemirror/state";
import { Decoration, ViewPlugin, type DecorationSet, type EditorView, type ViewUpdate } from "@codemirror/view";
import { markdownView } from "../core/facets";
import { pictureAt } from "./model";

const caretStart = Decoration.line({ class: "cm-image-caret cm-image-caret-start" });
const caretEnd = Decoration.line({ class: "cm-image-caret cm-image-caret-end" });

/// The side of its line's block picture a single caret stands at, or null.
export function caretSide(state: EditorState): { line: number; side: "start" | "end" } | null {
  const range = state.selection.main;
  if (state.selection.ranges.length !== 1 || !range.empty) return null;
  const line = state.doc.lineAt(range.head);
  for (const probe of [range.head, range.head - 1, range.head + 1]) {
    if (probe < line.from || probe > line.to) continue;
    const picture = pictureAt(state, probe);
    if (!picture || picture.isInline || state.doc.lineAt(picture.from).number !== line.number) continue;
    if (range.head === picture.from) return { line: line.from, side: "start" };
    if (range.head === picture.to) return { line: line.from, side: "end" };
  }
  return null;
}

function build(state: EditorState): DecorationSet {
  if (state.facet(markdownView)) return Decoration.none;
  const side = caretSide(state);
  const builder = new RangeSetBuilder<Decoration>();
  if (side) builder.add(side.line, side.line, side.side === "start" ? caretStart : caretEnd);
  return builder.finish();
}

// Pictures whose start lies inside a non-empty selection range get `cm-image-selected`; a cell
// picture the caret stands beside gets its side's class.
function markElements(view: EditorView): void {
  const { state } = view;
  const ranges = state.selection.ranges.filter((range) => !range.empty);
  const head = state.selection.main.empty && state.selection.ranges.length === 1 ? state.selection.main.head : null;
  for (const element of view.contentDOM.querySelectorAll<HTMLElement>(".cm-image, .cm-inline-image")) {
    let position: number;
    try {
      position = view.posAtDOM(element);
    } catch {
      continue;
    }
    element.classList.toggle(
      "cm-image-selected",
      ranges.some((range) => position >= range.from && position < range.to),
    );
    const picture = element.classList.contains("cm-cell-image") ? pictureAt(state, position + 1) : null;
    element.classList.toggle("cm-cell-caret-start", picture !== null && head === picture.from);
    element.classList.toggle("cm-cell-caret-end", picture !== null && head === picture.to);
  }
}

/// The caret and selection marks of pictures.
export const pictureMarks = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    constructor(view: EditorView) {
      this.decorations = build(view.state);
    }
    update(update: ViewUpdate) {
      if (update.docChanged || update.selectionSet || update.viewportChanged) {
        this.decorations = build(update.state);
        // The widgets are in the page once the update is drawn.
        update.view.requestMeasure({ read: () => null, write: (_, view) => markElements(view) });
      }
    }
  },
  { decorations: (plugin) => plugin.decorations },
);
