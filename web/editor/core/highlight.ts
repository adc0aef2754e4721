// The classes syntax tags get in the formatted and in the Markdown view.
import { syntaxTree } from "@codemirror/language";
import { Prec, RangeSetBuilder, type Extension } from "@codemirror/state";
import { Decoration, ViewPlugin, type DecorationSet, type EditorView, type ViewUpdate } from "@codemirror/view";
import type { SyntaxNode, Tree } from "@lezer/common";
import { highlightTree, tagHighlighter, tags as t, type Highlighter } from "@lezer/highlight";
import { underlineTag } from "../../document";

/// Highlights each top-level block a stretch touches on its own: the library's highlighter steps
/// through every block before the stretch, at each key, which grows with the document.
export function highlightVisible(
  tree: Tree,
  highlighter: Highlighter,
  from: number,
  to: number,
  put: (from: number, to: number, style: string) => void,
) {
  for (let node: SyntaxNode | null = tree.topNode.childAfter(from); node && node.from < to; node = node.nextSibling) {
    const start = node.from;
    highlightTree(
      node.toTree(),
      highlighter,
      (a, b, style) => put(a + start, b + start, style),
      Math.max(0, from - start),
      Math.min(node.to, to) - start,
    );
  }
}

class TreeHighlighter {
  decorations: DecorationSet;
  #tree: Tree;
  #decoratedTo: number;
  #marks = new Map<string, Decoration>();

  constructor(
    view: EditorView,
    private readonly highlighter: Highlighter,
  ) {
    this.#tree = syntaxTree(view.state);
    this.decorations = this.#build(view);
    this.#decoratedTo = view.viewport.to;
  }

  update(update: ViewUpdate) {
    const tree = syntaxTree(update.state);
    const { viewport } = update.view;
    const mapped = update.changes.mapPos(this.#decoratedTo, 1);
    // While the parse has not reached the viewport's end, the marks are mapped, as the library does.
    if (tree.length < viewport.to && tree.type === this.#tree.type && mapped >= viewport.to) {
      this.decorations = this.decorations.map(update.changes);
      this.#decoratedTo = mapped;
    } else if (tree !== this.#tree || update.viewportChanged) {
      this.#tree = tree;
      this.decorations = this.#build(update.view);
      this.#decoratedTo = viewport.to;
    }
  }

  #build(view: EditorView): DecorationSet {
    if (!this.#tree.length) return Decoration.none;
    const builder = new RangeSetBuilder<Decoration>();
    const mark = (style: string) => this.#marks.get(style) ?? this.#marks.set(style, Decoration.mark({ class: style })).get(style)!;
    for (const { from, to } of view.visibleRanges)
      highlightVisible(this.#tree, this.highlighter, from, to, (a, b, style) => builder.add(a, b, mark(style)));
    return builder.finish();
  }
}

const syntaxHighlighting = (highlighter: Highlighter): Extension =>
  Prec.high(ViewPlugin.define((view) => new TreeHighlighter(view, highlighter), { decorations: (plugin) => plugin.decorations }));

const headings = [t.heading1, t.heading2, t.heading3, t.heading4, t.heading5, t.heading6];

/// The formatted view's highlight classes; links get theirs from the drawing, which knows
/// whether a bracketed text is one.
export function formattedHighlight(): Extension {
  return syntaxHighlighting(
    tagHighlighter([
      ...headings.map((tag, i) => ({ tag, class: `cm-heading cm-heading--${i + 1}` })),
      { tag: t.strong, class: "cm-strong" },
      { tag: t.emphasis, class: "cm-emphasis" },
      { tag: t.strikethrough, class: "cm-strikethrough" },
      { tag: underlineTag, class: "cm-underline" },
      { tag: t.url, class: "cm-url" },
      { tag: t.monospace, class: "cm-monospace" },
      { tag: [t.processingInstruction, t.meta, t.contentSeparator], class: "cm-mark" },
      { tag: t.quote, class: "cm-quote" },
    ]),
  );
}

/// The Markdown view's highlight classes.
export function markdownHighlight(): Extension {
  return syntaxHighlighting(
    tagHighlighter([
      { tag: [t.heading, ...headings], class: "cm-md-heading" },
      { tag: t.strong, class: "cm-md-strong" },
      { tag: t.emphasis, class: "cm-md-emphasis" },
      { tag: t.strikethrough, class: "cm-md-strike" },
      { tag: underlineTag, class: "cm-md-underline" },
      { tag: [t.link, t.url], class: "cm-md-link" },
      { tag: [t.processingInstruction, t.meta, t.contentSeparator], class: "cm-md-mark" },
      { tag: t.quote, class: "cm-md-quote" },
      { tag: [t.comment, t.blockComment, t.lineComment], class: "cm-md-comment" },
    ]),
  );
}
