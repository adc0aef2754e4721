// The background parse without CodeMirror's pause of 100 ms before each of its slices: one short
// slice after every frame until the parse reaches as far as CodeMirror's own would. A document's
// structure (the outline's headings, the looks past the screen) is then whole soon after opening
// instead of a second or more later, and each slice still leaves most of a frame free.
// A change re-reaches only what was parsed before it: new ground is the pump's, so that a key typed
// past an unfinished parse (at the end of a long document just opened) does not spend 20 ms of its
// frame parsing toward the screen, as the language's own state update would.
import { Language, ensureSyntaxTree, syntaxTree, syntaxTreeAvailable } from "@codemirror/language";
import type { EditorState, StateField, Transaction } from "@codemirror/state";
import { ViewPlugin, type EditorView, type ViewUpdate } from "@codemirror/view";
import { afterPaint } from "../../lib/idle";

const slice = 8;
// How far past what is parsed a slice aims. A stretch parsed to its end is kept; one cut short by a
// change is lost (a parse of nested languages cannot say how far it got), so stretches stay short.
const stretch = 32_768;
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
      const upto = Math.min(goal, (state.field(languageField) as LanguageState).context.treeLen + stretch);
      const tree = ensureSyntaxTree(state, upto, slice);
      // The goal reached comes to the state with its next transaction: give it one.
      if (tree && upto === goal && tree !== syntaxTree(state)) this.view.dispatch({});
      if (!tree || upto < goal || goal < reach) this.#schedule();
    }
  },
);

/// The language version `keepChangesOnParsedGround` was written for.
export const pinnedLanguageVersion = "6.13.1";

type ParseContext = {
  treeLen: number;
  tree: unknown;
  changes(changes: Transaction["changes"], state: EditorState): ParseContext;
  work(budget: number, upto?: number): boolean;
  takeTree(): void;
};
type LanguageState = { context: ParseContext; tree: unknown; apply(tr: Transaction): LanguageState };
type LanguageStateClass = { new (context: ParseContext): LanguageState; prototype: LanguageState };

/// The language's state field, which its typings keep to themselves.
export const languageField = (Language as unknown as { state: StateField<unknown> }).state;

// The language's own time budget for a change's parse.
const changeBudget = 20;
let kept = false;

/// Makes every change's parse stop where the parse before it had got to, instead of going on
/// toward the viewport's end. Installed once, on the class of a state's language field.
export function keepChangesOnParsedGround(state: EditorState): void {
  if (kept) return;
  const field = state.field(languageField, false) as LanguageState | undefined;
  if (!field) return;
  const Class = field.constructor as LanguageStateClass;
  if (typeof Class.prototype.apply !== "function" || typeof field.context?.changes !== "function")
    throw new Error("the language state has no change parse to replace");
  kept = true;
  Class.prototype.apply = function (this: LanguageState, tr: Transaction): LanguageState {
    if (!tr.docChanged && this.tree === this.context.tree) return this;
    const context = this.context.changes(tr.changes, tr.state);
    const upto = this.context.treeLen === tr.startState.doc.length ? undefined : tr.changes.mapPos(this.context.treeLen);
    if (!context.work(changeBudget, upto)) context.takeTree();
    return new Class(context);
  };
}
