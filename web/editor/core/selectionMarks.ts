// Marks that show a selection over blank lines and line breaks, where the native selection draws
// nothing: a selected empty line gets a no-break space, a selected line end a widget of its own.
import { syntaxTree } from "@codemirror/language";
import type { EditorState, Extension, Line, Range, SelectionRange } from "@codemirror/state";
import { Decoration, ViewPlugin, WidgetType, type DecorationSet, type EditorView, type ViewUpdate } from "@codemirror/view";
import type { SyntaxNode } from "@lezer/common";
import { blankKind, isEmptyParagraphLine } from "../formatted/blankLines";
import { markdownView } from "./facets";
import { isBlankText } from "../structure/structure";

/// The class of a selection mark: the two line classes and the two widgets.
export type SelectionMarkKind = "cm-selected-empty" | "cm-selected-blank" | "cm-selected-empty-mark" | "cm-selected-break";

/// A selection mark at a position; `side` places a widget before (-1) or after (1) it, 0 for a line class.
export interface SelectionMark {
  kind: SelectionMarkKind;
  pos: number;
  side: -1 | 0 | 1;
}

type Stretch = { readonly from: number; readonly to: number };

// Blocks whose blank lines are their own text, not gaps between blocks.
const textBlocks = new Set(["FencedCode", "CodeBlock", "HTMLBlock", "CommentBlock"]);

// Looking backward also finds an unclosed block that runs to the document's end, and never a
// block that ended on the line before.
function isInTextBlock(state: EditorState, pos: number): boolean {
  for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(pos, -1); node; node = node.parent) {
    if (textBlocks.has(node.name)) return true;
  }
  return false;
}

// Calls `f` once for each line that a range touches within the visible stretches, in order.
function eachVisibleLine(state: EditorState, range: Stretch, visible: readonly Stretch[], f: (line: Line) => void): void {
  const doc = state.doc;
  let next = 1;
  for (const part of visible) {
    const from = Math.max(range.from, part.from);
    const to = Math.min(range.to, part.to);
    if (from > to) continue;
    const last = doc.lineAt(to).number;
    for (let n = Math.max(next, doc.lineAt(from).number); n <= last; n++) f(doc.line(n));
    next = Math.max(next, last + 1);
  }
}

// A blank line ending at the selection's end counts only when the selection is just the break before it.
function isBlankLineMarked(state: EditorState, main: SelectionRange, line: Line): boolean {
  if (!isBlankText(line.text)) return false;
  if (line.from >= main.from && line.from < main.to) return true;
  return line.from === main.to && line.number > 1 && main.from === state.doc.line(line.number - 1).to && isInTextBlock(state, line.from);
}

/// The selection marks of a state within the visible stretches (by default the whole document), sorted by position.
export function selectionMarkRanges(
  state: EditorState,
  visible: readonly Stretch[] = [{ from: 0, to: state.doc.length }],
): SelectionMark[] {
  const { main, ranges } = state.selection;
  if (main.empty) return [];
  const doc = state.doc;
  const isFormatted = !state.facet(markdownView);
  const tree = syntaxTree(state);
  const marks: SelectionMark[] = [];
  eachVisibleLine(state, main, visible, (line) => {
    if (!isBlankLineMarked(state, main, line)) return;
    if ((isFormatted && isEmptyParagraphLine(state, line.number)) || isInTextBlock(state, line.from)) {
      const side = line.from === main.to ? -1 : 1;
      marks.push({ kind: "cm-selected-empty", pos: line.from, side: 0 }, { kind: "cm-selected-empty-mark", pos: line.from, side });
    } else {
      marks.push({ kind: "cm-selected-blank", pos: line.from, side: 0 });
    }
  });
  for (const range of ranges) {
    if (range.empty) continue;
    eachVisibleLine(state, range, visible, (line) => {
      if (line.number === doc.lines || line.to < range.from || line.to >= range.to) return;
      // In the formatted view the blank lines between blocks are gaps, not text with a break of its own.
      if (isFormatted && isBlankText(line.text) && blankKind(tree, doc, line.number) !== null) return;
      marks.push({ kind: "cm-selected-break", pos: line.to, side: 1 });
    });
  }
  return marks.sort((a, b) => a.pos - b.pos);
}

class SelectionWidget extends WidgetType {
  constructor(readonly className: string) {
    super();
  }
  override eq(other: SelectionWidget): boolean {
    return other.className === this.className;
  }
  override toDOM(): HTMLElement {
    const span = document.createElement("span");
    span.className = this.className;
    // Something to select: an empty span shows no selection colour.
    span.textContent = "\u00a0";
    return span;
  }
}

const emptyMark = new SelectionWidget("cm-selected-empty-mark");
const decorations = {
  "cm-selected-empty": Decoration.line({ class: "cm-selected-empty" }),
  "cm-selected-blank": Decoration.line({ class: "cm-selected-blank" }),
  emptyBefore: Decoration.widget({ widget: emptyMark, side: -1 }),
  emptyAfter: Decoration.widget({ widget: emptyMark, side: 1 }),
  // Side 2: on an empty line the break stands after the line's mark.
  "cm-selected-break": Decoration.widget({ widget: new SelectionWidget("cm-selected-break"), side: 2 }),
};

function decorationOf(mark: SelectionMark): Decoration {
  if (mark.kind === "cm-selected-empty-mark") return mark.side < 0 ? decorations.emptyBefore : decorations.emptyAfter;
  return decorations[mark.kind];
}

function build(view: EditorView): DecorationSet {
  if (view.state.selection.main.empty) return Decoration.none;
  const ranges: Range<Decoration>[] = selectionMarkRanges(view.state, view.visibleRanges).map((mark) => decorationOf(mark).range(mark.pos));
  return Decoration.set(ranges, true);
}

/// Marks selected blank lines and line breaks of the main selection, in both views.
export function selectionMarks(): Extension {
  return ViewPlugin.fromClass(
    class {
      decorations: DecorationSet;
      constructor(view: EditorView) {
        this.decorations = build(view);
      }
      update(update: ViewUpdate) {
        const { state, startState } = update;
        // An empty selection that had no marks has nothing to undo.
        if (state.selection.main.empty && this.decorations === Decoration.none) return;
        if (
          update.selectionSet ||
          update.docChanged ||
          update.viewportChanged ||
          syntaxTree(state) !== syntaxTree(startState) ||
          state.facet(markdownView) !== startState.facet(markdownView)
        ) {
          this.decorations = build(update.view);
        }
      }
    },
    { decorations: (plugin) => plugin.decorations },
  );
}
