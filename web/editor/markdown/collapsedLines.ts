// The Markdown view with comments hidden: the settings line and comment blocks take no room and
// the caret never stops inside them.
import { syntaxTree } from "@codemirror/language";
import { type EditorState, type Extension, type Range } from "@codemirror/state";
import { Decoration, EditorView, ViewPlugin, WidgetType, type DecorationSet, type ViewUpdate } from "@codemirror/view";
import { commentsShown } from "../core/facets";
import { collapsedLineTheme } from "../style/styleSheet";
import { settingsLineIn } from "../head/head";

class Nothing extends WidgetType {
  override toDOM(): HTMLElement {
    return document.createElement("span");
  }
  override eq(): boolean {
    return true;
  }
}

const lineMark = Decoration.line({ class: "cm-collapsed-line" });
const hidden = Decoration.replace({ widget: new Nothing() });
const atomic = Decoration.mark({});

type Collapsed = { decorations: DecorationSet; atomic: DecorationSet };

/// The numbers of the lines to collapse, seen from the visible ranges and the caret's line, with inline comments.
export function collapsedLines(
  state: EditorState,
  ranges: readonly { from: number; to: number }[],
): { lines: Set<number>; inline: { from: number; to: number }[] } {
  const doc = state.doc;
  const lines = new Set<number>();
  const inline: { from: number; to: number }[] = [];
  const collapse = (a: number, b: number) => {
    for (let n = a; n <= b; n++) lines.add(n);
    const isBlank = (n: number) => doc.line(n).text.trim() === "";
    const before = a - 1;
    if (b < doc.lines) {
      if (isBlank(b + 1) && (before < 1 || lines.has(before) || isBlank(before))) lines.add(b + 1);
    } else if (before >= 1 && isBlank(before) && !lines.has(before)) {
      lines.add(before);
    }
  };
  const settings = settingsLineIn(state);
  if (settings) collapse(settings.first, settings.last);
  const tree = syntaxTree(state);
  const caret = doc.lineAt(state.selection.main.head);
  for (const range of [...ranges, { from: caret.from, to: caret.to }]) {
    tree.iterate({
      from: range.from,
      to: range.to,
      enter(node) {
        if (node.name === "CommentBlock") {
          const first = doc.lineAt(node.from).number;
          if (first !== settings?.first) collapse(first, doc.lineAt(Math.max(node.from, node.to - 1)).number);
          return false;
        }
        if (node.name === "Comment") inline.push({ from: node.from, to: node.to });
        return undefined;
      },
    });
  }
  return { lines, inline };
}

function build(view: EditorView): Collapsed {
  const { state } = view;
  const doc = state.doc;
  const { lines, inline } = collapsedLines(state, view.visibleRanges);
  const decorations: Range<Decoration>[] = [];
  const ranges: Range<Decoration>[] = [];
  for (const n of lines) {
    const line = doc.line(n);
    decorations.push(lineMark.range(line.from));
    if (line.to > line.from) decorations.push(hidden.range(line.from, line.to));
    const from = n > 1 ? doc.line(n - 1).to : line.from;
    const to = n < doc.lines ? doc.line(n + 1).from : line.to;
    if (to > from) ranges.push(atomic.range(from, to));
  }
  for (const comment of inline) {
    if (lines.has(doc.lineAt(comment.from).number)) continue;
    decorations.push(hidden.range(comment.from, comment.to));
    ranges.push(atomic.range(comment.from, comment.to));
  }
  // A line class sorts before a replacement at the same place.
  return { decorations: Decoration.set(decorations, true), atomic: Decoration.set(ranges, true) };
}

/// Collapses the settings line and comment blocks in the Markdown view while comments are hidden.
export function collapsedLinesView(): Extension {
  const plugin = ViewPlugin.fromClass(
    class {
      collapsed: Collapsed;
      constructor(view: EditorView) {
        this.collapsed = view.state.facet(commentsShown) ? empty() : build(view);
      }
      update(update: ViewUpdate) {
        const isShown = update.state.facet(commentsShown);
        const caretLine = (s: EditorState) => s.doc.lineAt(s.selection.main.head).number;
        const isOutside = (view: EditorView, pos: number) => !view.visibleRanges.some((r) => r.from <= pos && pos <= r.to);
        const movedAway =
          update.selectionSet &&
          caretLine(update.startState) !== caretLine(update.state) &&
          (isOutside(update.view, update.startState.selection.main.head) || isOutside(update.view, update.state.selection.main.head));
        if (
          isShown !== update.startState.facet(commentsShown) ||
          update.docChanged ||
          update.viewportChanged ||
          syntaxTree(update.state) !== syntaxTree(update.startState) ||
          movedAway
        ) {
          this.collapsed = isShown ? empty() : build(update.view);
        }
      }
    },
    { decorations: (p) => p.collapsed.decorations },
  );
  return [plugin, collapsedLineTheme, EditorView.atomicRanges.of((view) => view.plugin(plugin)?.collapsed.atomic ?? Decoration.none)];
}

function empty(): Collapsed {
  return { decorations: Decoration.none, atomic: Decoration.none };
}
