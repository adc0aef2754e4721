// The formatted view's decorations: the markup drawn away, bullets, boxes and hanging lists drawn
// in, and the caret kept out of everything hidden.
import { syntaxTree } from "@codemirror/language";
import { Prec, StateEffect, type EditorState, type Extension } from "@codemirror/state";
import { Decoration, EditorView, ViewPlugin, type ViewUpdate } from "@codemirror/view";
import { blockLooks, imageTheme, listMarkers, tableDefaults, imageDefaults } from "../core/facets";
import type { Built, Span } from "./collector";
import { buildDecorations } from "./decorationsBuild";
import { inlineMarkCaret } from "./decorationsCaret";
import { addressAtCaret, wellFormedSlice } from "./inlineMarks";
import type { TextMeasure } from "./decorationsLists";
import { userEvents } from "../core/tags";

export { buildDecorations } from "./decorationsBuild";
export type { Built } from "./collector";

// The visible ranges plus the caret's line when they do not hold it.
function buildRanges(view: EditorView): Span[] {
  const ranges = view.visibleRanges.map((r) => ({ from: r.from, to: r.to }));
  const caret = view.state.doc.lineAt(view.state.selection.main.head);
  if (!ranges.some((r) => r.from <= caret.from && caret.to <= r.to)) ranges.push({ from: caret.from, to: caret.to });
  return ranges.sort((a, b) => a.from - b.from);
}

// Measures list texts on a canvas in the list style's font, or the content's where it sets none.
function canvasMeasure(view: EditorView): TextMeasure | null {
  const context = typeof document === "undefined" ? null : document.createElement("canvas").getContext("2d");
  if (!context) return null;
  const widths = new Map<string, number>();
  return (text, role) => {
    const family = view.state.facet(listMarkers)?.fonts[role];
    const key = `${family ?? ""}\n${text}`;
    let width = widths.get(key);
    if (width === undefined) {
      const style = getComputedStyle(view.contentDOM);
      const size = parseFloat(style.fontSize) || 16;
      context.font = `${style.fontWeight} ${size}px ${family ?? style.fontFamily}`;
      const spacing = parseFloat(style.letterSpacing) || 0;
      width = (context.measureText(text).width + spacing * text.length) / size;
      if (widths.size > 2000) widths.clear();
      widths.set(key, width);
    }
    return width;
  };
}

/// Makes the formatted view build its decorations anew, measuring list texts afresh (after a font change).
export const markupRefresh = StateEffect.define<null>();

const isRefresh = (update: ViewUpdate) => update.transactions.some((tr) => tr.effects.some((effect) => effect.is(markupRefresh)));

const looksOf = (state: EditorState) => [
  state.facet(blockLooks),
  state.facet(tableDefaults),
  state.facet(imageDefaults),
  state.facet(imageTheme),
  state.facet(listMarkers),
];

const isOutside = (view: EditorView, pos: number) => !view.visibleRanges.some((r) => r.from <= pos && pos <= r.to);

function needsRebuild(update: ViewUpdate): boolean {
  if (update.docChanged || update.viewportChanged || syntaxTree(update.state) !== syntaxTree(update.startState)) return true;
  const before = looksOf(update.startState);
  if (looksOf(update.state).some((value, i) => value !== before[i])) return true;
  if (!update.selectionSet) return false;
  const address = (s: EditorState) => JSON.stringify(addressAtCaret(s));
  if (address(update.startState) !== address(update.state)) return true;
  const lineOf = (s: EditorState) => s.doc.lineAt(s.selection.main.head).number;
  // Quote gaps depend on the caret's line; lines outside the view need a build of their own.
  return lineOf(update.startState) !== lineOf(update.state) || isOutside(update.view, update.state.selection.main.head);
}

const markupPlugin = ViewPlugin.fromClass(
  class {
    built: Built;
    measure: TextMeasure | null;
    constructor(view: EditorView) {
      this.measure = canvasMeasure(view);
      this.built = buildDecorations(view.state, buildRanges(view), this.measure);
    }
    update(update: ViewUpdate) {
      // Widths measured in the old font are stale.
      const isRefreshed = isRefresh(update);
      if (isRefreshed) this.measure = canvasMeasure(update.view);
      if (isRefreshed || needsRebuild(update)) this.built = buildDecorations(update.state, buildRanges(update.view), this.measure);
    }
  },
  {
    decorations: (plugin) => plugin.built.decorations,
    eventHandlers: {
      mousedown(event, view) {
        const target = event.target as HTMLElement;
        if (!(target instanceof HTMLInputElement) || !target.classList.contains("cm-task-checkbox") || target.closest(".cm-list-indent"))
          return false;
        event.preventDefault();
        return toggleTask(view, view.posAtDOM(target));
      },
    },
  },
);

/// Toggles the task box at a position: `[ ]` becomes `[x]` and back; false when no box stands there.
export function toggleTask(view: EditorView, pos: number): boolean {
  const box = view.state.doc.sliceString(pos, pos + 3);
  if (!/^\[[ xX]\]$/.test(box)) return false;
  view.dispatch({ changes: { from: pos + 1, to: pos + 2, insert: box[1] === " " ? "x" : " " }, userEvent: userEvents.toggle });
  return true;
}

/// Draws the formatted view: hidden markup with atomic ranges, widgets, line classes and colour spans.
export function markdownDecorations(): Extension {
  return [
    markupPlugin,
    EditorView.atomicRanges.of((view) => view.plugin(markupPlugin)?.built.atomic ?? Decoration.none),
    // Colour spans wrap the text of every other decoration.
    Prec.highest(EditorView.decorations.of((view) => view.plugin(markupPlugin)?.built.spanLooks ?? Decoration.none)),
    inlineMarkCaret(),
    // A part of a formatted line is copied as well-formed Markdown.
    EditorView.clipboardOutputFilter.of((text, state) => {
      const { ranges, main } = state.selection;
      return ranges.length === 1 && !main.empty && text === state.sliceDoc(main.from, main.to)
        ? wellFormedSlice(state, main.from, main.to)
        : text;
    }),
  ];
}
