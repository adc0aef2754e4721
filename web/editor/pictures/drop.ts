// Where dropped pictures go, and the drop caret that shows it.
import { syntaxTree } from "@codemirror/language";
import { StateEffect, StateField, type EditorState } from "@codemirror/state";
import { EditorView, ViewPlugin, type ViewUpdate } from "@codemirror/view";
import type { SyntaxNode } from "@lezer/common";
import type { DropPlace } from "../component";
import { isBlockPicture } from "./model";

const rawBlocks = new Set(["FencedCode", "CodeBlock", "HTMLBlock", "CommentBlock", "InlineCode", "Frontmatter"]);
const isBlank = (text: string) => /^[ \t]*$/.test(text);

// Whether a picture may go in among the text at a position.
function isInlineAllowed(state: EditorState, position: number): boolean {
  const tree = syntaxTree(state);
  for (let node: SyntaxNode | null = tree.resolveInner(position, 1); node; node = node.parent) {
    if (rawBlocks.has(node.name)) return false;
    if (node.name === "TableHeader" || node.name === "TableRow") return true;
    if (node.name === "Table") return false;
  }
  const line = state.doc.lineAt(position);
  let hasBlockPicture = false;
  tree.iterate({
    from: line.from,
    to: line.to,
    enter(node) {
      if (node.name === "Image" && isBlockPicture(node.node, state.doc)) hasBlockPicture = true;
    },
  });
  return !hasBlockPicture;
}

/// The place a picture dropped at a position goes.
export function placeAt(state: EditorState, position: number): DropPlace {
  const line = state.doc.lineAt(position);
  if (isBlank(line.text)) return { kind: "line", pos: line.from };
  if (isInlineAllowed(state, position)) return { kind: "inline", pos: position };
  const top = syntaxTree(state).topNode;
  const block =
    top.childAfter(position) && top.childAfter(position)!.from <= position ? top.childAfter(position) : top.childBefore(position);
  if (!block) return { kind: "inline", pos: position };
  const first = state.doc.lineAt(block.from);
  const start = first.from + (first.text.length - first.text.trimStart().length);
  if (position <= start) return { kind: "before", pos: first.from };
  const end = Math.max(state.doc.lineAt(Math.max(block.from, block.to - 1)).to, line.to);
  return { kind: "after", pos: end };
}

/// Shows or hides the drop caret.
export const setDropCaret = StateEffect.define<DropPlace | null>();

const same = (a: DropPlace | null, b: DropPlace | null) => a === b || (a !== null && b !== null && a.kind === b.kind && a.pos === b.pos);

/// The drop caret's place; any change of the text hides it.
export const dropCaret = StateField.define<DropPlace | null>({
  create: () => null,
  update(value, tr) {
    for (const effect of tr.effects) if (effect.is(setDropCaret) && !same(effect.value, value)) value = effect.value;
    return tr.docChanged ? null : value;
  },
});

const caretView = ViewPlugin.fromClass(
  class {
    element: HTMLElement;
    constructor(readonly view: EditorView) {
      this.element = view.scrollDOM.appendChild(document.createElement("div"));
      this.element.className = "cm-drop-caret";
      this.element.style.display = "none";
    }
    update(update: ViewUpdate) {
      if (update.state.field(dropCaret) !== update.startState.field(dropCaret) || update.geometryChanged) this.place();
    }
    place() {
      const place = this.view.state.field(dropCaret);
      if (!place) {
        this.element.style.display = "none";
        return;
      }
      this.view.requestMeasure({
        read: (view) => {
          const coords = view.coordsAtPos(place.pos, place.kind === "after" ? -1 : 1);
          const scroller = view.scrollDOM.getBoundingClientRect();
          const line = view.domAtPos(place.pos).node;
          const element = (line instanceof HTMLElement ? line : line.parentElement)?.closest(".cm-line");
          return { coords, scroller, line: element?.getBoundingClientRect() ?? null };
        },
        write: ({ coords, scroller, line }, view) => {
          if (!coords) {
            this.element.style.display = "none";
            return;
          }
          const left = view.scrollDOM.scrollLeft - scroller.left;
          const top = view.scrollDOM.scrollTop - scroller.top;
          const isBlock = place.kind === "before" || place.kind === "after";
          this.element.classList.toggle("cm-drop-caret-block", isBlock);
          Object.assign(this.element.style, { display: "block" });
          if (isBlock && line) {
            const y = place.kind === "before" ? line.top - 1 : line.bottom - 1;
            Object.assign(this.element.style, {
              left: `${line.left + left}px`,
              top: `${y + top}px`,
              width: `${line.width}px`,
              height: "2px",
            });
          } else {
            const height = Math.max(8, coords.bottom - coords.top);
            Object.assign(this.element.style, {
              left: `${coords.left - 1 + left}px`,
              top: `${coords.top + top}px`,
              width: "2px",
              height: `${height}px`,
            });
          }
        },
      });
    }
    destroy() {
      this.element.remove();
    }
  },
);

const theme = EditorView.baseTheme({
  ".cm-drop-caret": { position: "absolute", pointerEvents: "none", background: "var(--accent, Highlight)", zIndex: "10" },
});

/// The drop caret and its field.
export function dropPlaces() {
  return [dropCaret, caretView, theme];
}

/// The place at a client point, or null when it maps to no position.
export function placeAtPoint(view: EditorView, x: number, y: number): DropPlace | null {
  const position = view.posAtCoords({ x, y });
  return position === null ? null : placeAt(view.state, position);
}
