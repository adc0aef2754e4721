// The web view checks spelling; the editor only says where: the content while the setting is on,
// never the lines of code blocks.
import { syntaxTree } from "@codemirror/language";
import type { Extension, Range } from "@codemirror/state";
import { Decoration, EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from "@codemirror/view";

/// The two spelling settings.
export type Spelling = { isChecked: boolean; isCorrected: boolean };

/// The content attributes for the spelling settings.
export function spellingAttributes(spelling: Spelling): Record<string, string> {
  return { spellcheck: spelling.isChecked ? "true" : "false", autocorrect: spelling.isCorrected ? "on" : "off" };
}

const unchecked = Decoration.line({ attributes: { spellcheck: "false" } });

function codeLines(view: EditorView): DecorationSet {
  const { doc } = view.state;
  const marks: Range<Decoration>[] = [];
  const tree = syntaxTree(view.state);
  for (const { from, to } of view.visibleRanges) {
    tree.iterate({
      from,
      to,
      enter(node) {
        if (node.name !== "FencedCode" && node.name !== "CodeBlock") return undefined;
        const last = doc.lineAt(
          Math.max(node.from, node.to - (node.to > node.from && doc.lineAt(node.to).from === node.to ? 1 : 0)),
        ).number;
        for (let n = doc.lineAt(node.from).number; n <= last; n++) marks.push(unchecked.range(doc.line(n).from));
        return false;
      },
    });
  }
  return Decoration.set(marks, true);
}

const codeUnchecked = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    constructor(view: EditorView) {
      this.decorations = codeLines(view);
    }
    update(update: ViewUpdate) {
      if (update.docChanged || update.viewportChanged || syntaxTree(update.state) !== syntaxTree(update.startState)) {
        this.decorations = codeLines(update.view);
      }
    }
  },
  { decorations: (p) => p.decorations },
);

// WebKit keeps drawing the marks of words checked before checking was turned off until their
// text nodes are replaced; a mark over the visible text for one update makes the view draw them anew.
const redrawn = Decoration.mark({ class: "cm-redrawn" });
const redrawOnce = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    constructor(view: EditorView) {
      this.decorations = Decoration.set(
        view.visibleRanges.filter(({ from, to }) => to > from).map(({ from, to }) => redrawn.range(from, to)),
      );
    }
    update() {
      this.decorations = Decoration.none;
    }
  },
  { decorations: (p) => p.decorations },
);

/// The spelling group: the content's attributes, and code lines kept out of checking; turning
/// checking off draws the visible text anew, without the marks.
export function spellingGroup(spelling: Spelling): Extension {
  return [EditorView.contentAttributes.of(spellingAttributes(spelling)), codeUnchecked, spelling.isChecked ? [] : redrawOnce];
}
