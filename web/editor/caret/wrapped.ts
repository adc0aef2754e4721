// Pictures that text flows around (wrapped left or right): the blocks that must not flow beside
// them start below them, and Up and Down stop at them rather than jumping past the text beside.
import { syntaxTree } from "@codemirror/language";
import { EditorSelection, Prec, StateField, type EditorState, type Extension, type Range, type Transaction } from "@codemirror/state";
import { Decoration, EditorView, WidgetType, keymap, type Command, type DecorationSet } from "@codemirror/view";
import type { SyntaxNode } from "@lezer/common";
import { imageDefaults } from "../core/facets";
import { userEvents } from "../core/tags";
import { blockAt } from "../structure/blockSettings";
import { aroundStretch, changedStretches } from "../structure/reparsed";

const clearing = new Set(["Table", "FencedCode", "CodeBlock", "Blockquote", "HorizontalRule"]);

/// Whether a top-level block is a picture that text flows around.
export function isWrappedPicture(state: EditorState, node: SyntaxNode): boolean {
  if (node.name !== "Paragraph") return false;
  // A paragraph starts at its line's first character: most are told apart without looking their line up.
  const first = state.doc.sliceString(node.from, node.from + 1);
  if (first !== "!" && first.trim() !== "") return false;
  // Only a picture's line with a settings comment above it can say so; the text tells at once.
  const line = state.doc.lineAt(node.from);
  if (line.number === 1 || !line.text.trimStart().startsWith("![") || !state.doc.line(line.number - 1).text.includes("wrap")) return false;
  const block = blockAt(state, node.from);
  if (!block || block.key !== "image" || block.settings.wrap !== "text") return false;
  const align = typeof block.settings.align === "string" ? block.settings.align : state.facet(imageDefaults).align;
  return align === "left" || align === "right";
}

class ClearWidget extends WidgetType {
  override eq() {
    return true;
  }
  override toDOM() {
    const div = document.createElement("div");
    div.className = "cm-image-clear";
    return div;
  }
}

const clear = Decoration.widget({ widget: new ClearWidget(), block: true, side: -1 });

// The clearing widgets of the blocks that start within from..to, and the first wrapped picture there
// when none was before.
function search(state: EditorState, from: number, to: number, isAfterPicture: boolean) {
  const widgets: Range<Decoration>[] = [];
  let first: number | null = null;
  for (let node = syntaxTree(state).topNode.childAfter(from); node && node.from <= to; node = node.nextSibling) {
    if (node.from < from) continue;
    if (!isAfterPicture) {
      if ((isAfterPicture = isWrappedPicture(state, node))) first = node.from;
    } else if (clearing.has(node.name)) widgets.push(clear.range(state.doc.lineAt(node.from).from));
  }
  return { widgets, first };
}

type Clears = { widgets: DecorationSet; first: number | null };

function searchAll(state: EditorState): Clears {
  const { widgets, first } = search(state, 0, state.doc.length, false);
  return { widgets: Decoration.set(widgets), first };
}

/// The clearing widgets: before every table, code block, quote and rule after the first wrapped picture.
export function clearDecorations(state: EditorState): DecorationSet {
  return searchAll(state).widgets;
}

// Only the blocks around what changed are searched again; a change at or before the first wrapped
// picture that moves it searches the whole document. Block widgets come from a field.
function follow(value: Clears, tr: Transaction): Clears {
  if (tr.startState.facet(imageDefaults) !== tr.state.facet(imageDefaults)) return searchAll(tr.state);
  const ranges = changedStretches(tr);
  let widgets = tr.docChanged ? value.widgets.map(tr.changes) : value.widgets;
  const first = value.first === null || !tr.docChanged ? value.first : tr.changes.mapPos(value.first);
  const state = tr.state;
  for (const range of ranges) {
    const { from, to } = aroundStretch(state, range);
    if (first === null || to < first) {
      if (search(state, from, to, false).first !== null) return searchAll(state);
      continue;
    }
    if (from <= first) return searchAll(state);
    const lineFrom = state.doc.lineAt(from).from;
    widgets = widgets.update({
      filterFrom: lineFrom,
      filterTo: to,
      filter: (at) => at < lineFrom || at > to,
      add: search(state, from, to, true).widgets,
    });
  }
  return { widgets, first };
}

const clears = StateField.define<Clears>({
  create: searchAll,
  update: follow,
  provide: (field) => EditorView.decorations.from(field, (value) => value.widgets),
});

/// Where Up (`dir` -1) or Down (1) from `head` stops instead of `reached`, the place the line move
/// would go: at the end (Up) or start (Down) of a wrapped picture on a line between the two, the
/// nearest first; from a wrapped picture, Down goes to the next line with text. Null: move as usual.
export function stopAtPicture(state: EditorState, head: number, reached: number, dir: -1 | 1): number | null {
  const doc = state.doc;
  const from = doc.lineAt(head);
  const to = doc.lineAt(reached).number;
  const top = syntaxTree(state).topNode;
  if (dir > 0) {
    const own = top.childAfter(from.from);
    if (own && own.from <= head && head <= own.to && isWrappedPicture(state, own)) {
      const after = doc.lineAt(own.to).number;
      for (let n = after + 1; n <= doc.lines; n++) if (doc.line(n).text.trim() !== "") return doc.line(n).from;
      return null;
    }
  }
  const between: SyntaxNode[] = [];
  const [low, high] = dir > 0 ? [from.number + 1, to - 1] : [to + 1, from.number - 1];
  if (low > high) return null;
  for (let node = top.childAfter(doc.line(low).from); node && node.from <= doc.line(high).to; node = node.nextSibling) {
    if (doc.lineAt(node.from).number >= low && isWrappedPicture(state, node)) between.push(node);
  }
  const nearest = dir > 0 ? between[0] : between[between.length - 1];
  return nearest ? (dir > 0 ? nearest.from : nearest.to) : null;
}

const vertical =
  (dir: -1 | 1): Command =>
  (view) => {
    const { selection } = view.state;
    if (selection.ranges.length !== 1 || !selection.main.empty) return false;
    const reached = view.moveVertically(selection.main, dir > 0).head;
    const stop = stopAtPicture(view.state, selection.main.head, reached, dir);
    if (stop === null) return false;
    view.dispatch({ selection: EditorSelection.cursor(stop), userEvent: userEvents.select, scrollIntoView: true });
    return true;
  };

const clearTheme = EditorView.baseTheme({ ".cm-image-clear": { clear: "both", height: "0" } });

/// The clearing widgets after wrapped pictures and the arrows that stop at them, in the formatted view.
export function wrappedPictures(): Extension {
  return [
    clears,
    Prec.high(
      keymap.of([
        { key: "ArrowUp", run: vertical(-1) },
        { key: "ArrowDown", run: vertical(1) },
      ]),
    ),
    clearTheme,
  ];
}
