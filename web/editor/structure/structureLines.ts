// Block line classes: every line of a block tells the style sheet its block type and neighbours.
// Small edits only map the classes and rebuild them in idle time, so typing never waits for them.
import { syntaxTree } from "@codemirror/language";
import { StateEffect, type EditorState, type Extension, type Range } from "@codemirror/state";
import { Decoration, EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from "@codemirror/view";
import { whenIdle } from "../../lib/idle";
import { blockLineClasses, blockList } from "./structure";

// The longest a scheduled rebuild waits.
const idleLimit = 150;
const classCache = new Map<string, Decoration>();
const refreshed = StateEffect.define<null>();

function lineDecoration(className: string): Decoration {
  let deco = classCache.get(className);
  if (!deco) {
    const isCode = className.includes("cm-block--code");
    deco = Decoration.line(isCode ? { class: className, attributes: { spellcheck: "false" } } : { class: className });
    classCache.set(className, deco);
  }
  return deco;
}

/// The block line classes of some ranges of a state, as one decoration set.
export function buildBlockClasses(state: EditorState, ranges: readonly { from: number; to: number }[]): DecorationSet {
  const doc = state.doc;
  const lines = new Map<number, string>();
  for (const range of ranges) {
    const list = blockList(state, range.from, range.to, { withNeighbours: true });
    const first = doc.lineAt(range.from).number;
    const last = doc.lineAt(range.to).number;
    for (const [n, className] of blockLineClasses(doc, list)) {
      if (n >= first && n <= last && !lines.has(n)) lines.set(n, className);
    }
  }
  const decorations: Range<Decoration>[] = [];
  for (const [n, className] of lines) decorations.push(lineDecoration(className).range(doc.line(n).from));
  return Decoration.set(decorations, true);
}

function rangesOf(view: EditorView) {
  const ranges = view.visibleRanges.map((r) => ({ from: r.from, to: r.to }));
  const caret = view.state.doc.lineAt(view.state.selection.main.head);
  if (!ranges.some((r) => r.from <= caret.from && caret.to <= r.to)) ranges.push({ from: caret.from, to: caret.to });
  return ranges;
}

const isOutside = (view: EditorView, pos: number) => !view.visibleRanges.some((r) => r.from <= pos && pos <= r.to);

function needsNow(update: ViewUpdate): boolean {
  if (update.viewportChanged) return true;
  if (update.selectionSet) {
    const line = (s: EditorState) => s.doc.lineAt(s.selection.main.head).number;
    const before = update.startState.selection.main.head;
    const after = update.state.selection.main.head;
    if (line(update.startState) !== line(update.state) && (isOutside(update.view, before) || isOutside(update.view, after))) return true;
  }
  if (!update.docChanged) return false;
  if (update.startState.doc.lines !== update.state.doc.lines) return true;
  let isWide = false;
  update.changes.iterChangedRanges((fromA, toA) => {
    if (update.startState.doc.lineAt(fromA).number !== update.startState.doc.lineAt(toA).number) isWide = true;
  });
  return isWide;
}

const classesPlugin = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    cancel: (() => void) | null = null;
    constructor(readonly view: EditorView) {
      this.decorations = buildBlockClasses(view.state, rangesOf(view));
    }
    update(update: ViewUpdate) {
      if (needsNow(update)) {
        this.cancel?.();
        this.cancel = null;
        this.decorations = buildBlockClasses(update.state, rangesOf(update.view));
        return;
      }
      if (update.docChanged) this.decorations = this.decorations.map(update.changes);
      if (update.docChanged || syntaxTree(update.state) !== syntaxTree(update.startState)) this.schedule();
    }
    schedule() {
      if (this.cancel) return;
      this.cancel = whenIdle(() => {
        this.cancel = null;
        const next = buildBlockClasses(this.view.state, rangesOf(this.view));
        if (sameClasses(next, this.decorations)) return;
        this.decorations = next;
        this.view.dispatch({ effects: refreshed.of(null) });
      }, idleLimit);
    }
    destroy() {
      this.cancel?.();
    }
  },
  { decorations: (plugin) => plugin.decorations },
);

function sameClasses(a: DecorationSet, b: DecorationSet): boolean {
  if (a.size !== b.size) return false;
  const left = a.iter();
  const right = b.iter();
  for (; left.value && right.value; left.next(), right.next()) {
    if (left.from !== right.from || left.value !== right.value) return false;
  }
  return !left.value && !right.value;
}

/// Gives every line of a block its block classes, rebuilt at once for wide edits and in idle time for small ones.
export function blockLineClassesView(): Extension {
  return classesPlugin;
}
