// The background parse without CodeMirror's pause of 100 ms before each of its slices: one short
// slice after every frame until the parse reaches as far as CodeMirror's own would. A document's
// structure (the outline's headings, the looks past the screen) is then whole soon after opening
// instead of a second or more later, and each slice still leaves most of a frame free.
import { ensureSyntaxTree, syntaxTree, syntaxTreeAvailable } from "@codemirror/language";
import { ViewPlugin, type EditorView, type ViewUpdate } from "@codemirror/view";
import { afterPaint } from "../../lib/idle";

const slice = 8;
// How far past the viewport CodeMirror's own background parse goes.
const parseAhead = 100_000;

/// Keeps the background parse going one slice a frame.
export const parsePump = ViewPlugin.fromClass(
  class {
    #cancel: (() => void) | null = null;

    constructor(readonly view: EditorView) {
      this.#schedule();
    }

    update(update: ViewUpdate) {
      if (update.docChanged || update.viewportChanged) this.#schedule();
    }

    destroy() {
      this.#cancel?.();
    }

    #schedule() {
      this.#cancel ??= afterPaint(() => this.#step());
    }

    #step() {
      this.#cancel = null;
      const { state, viewport } = this.view;
      const reach = Math.min(state.doc.length, viewport.to + parseAhead);
      // What the screen shows first, so that its looks come at once, then the rest.
      const goal = syntaxTreeAvailable(state, viewport.to) ? reach : viewport.to;
      const tree = ensureSyntaxTree(state, goal, slice);
      // A finished stretch reaches the state with its next transaction: give it one.
      if (tree && tree !== syntaxTree(state)) this.view.dispatch({});
      if (!tree || goal < reach) this.#schedule();
    }
  },
);
