// Placeholders such as {{title}} show their value in the formatted view, as one unit the caret
// steps over; a placeholder without a value stays as typed, marked missing.
import { syntaxTree } from "@codemirror/language";
import { RangeSetBuilder, type EditorState, type Extension } from "@codemirror/state";
import { Decoration, EditorView, ViewPlugin, WidgetType, type DecorationSet, type ViewUpdate } from "@codemirror/view";
import { frontmatterValues, placeholderPattern, placeholderValue, type PlaceholderValues } from "../../document";
import { fileAndDate } from "../core/facets";
import { frontmatterText } from "./variables";

// Where a placeholder is text of its own and stays as typed.
const literalNodes = new Set(["InlineCode", "FencedCode", "CodeBlock", "Frontmatter", "CommentBlock", "Comment", "HTMLBlock"]);

// The text of the first top-level level-1 heading, without its marks.
function firstTitle(state: EditorState): string | null {
  for (let node = syntaxTree(state).topNode.firstChild; node; node = node.nextSibling) {
    if (node.name !== "ATXHeading1") continue;
    const text = state.doc.sliceString(node.from, node.to);
    return text
      .replace(/^ {0,3}#[ \t]*/, "")
      .replace(/(?:[ \t]+#+)?[ \t]*$/, "")
      .replace(/^#+$/, "");
  }
  return null;
}

/// The values placeholders take in the editor: the frontmatter, its title or the first level-1
/// heading, and the file and date while an export gives them.
export function editorValues(state: EditorState): PlaceholderValues {
  const front = frontmatterValues(frontmatterText(state));
  const { file, date } = state.facet(fileAndDate)();
  return { title: front.title ?? firstTitle(state), author: front.author, meta: front.meta, file, date };
}

class ValueWidget extends WidgetType {
  constructor(readonly value: string) {
    super();
  }
  override eq(other: ValueWidget) {
    return other.value === this.value;
  }
  override toDOM() {
    const span = document.createElement("span");
    span.className = "cm-variable";
    // The value is the document's own text: never markup.
    span.textContent = this.value;
    return span;
  }
  override ignoreEvent() {
    return false;
  }
}

const missing = Decoration.mark({ class: "cm-variable missing" });

function isLiteral(state: EditorState, at: number): boolean {
  for (
    let node: ReturnType<ReturnType<typeof syntaxTree>["resolveInner"]> | null = syntaxTree(state).resolveInner(at, 1);
    node;
    node = node.parent
  )
    if (literalNodes.has(node.name)) return true;
  return false;
}

/// The placeholder decorations of the visible ranges: replaced by a value, or marked missing.
export function variableDecorations(
  state: EditorState,
  ranges: readonly { from: number; to: number }[],
): { all: DecorationSet; atomic: DecorationSet } {
  const all = new RangeSetBuilder<Decoration>();
  const atomic = new RangeSetBuilder<Decoration>();
  let values: PlaceholderValues | null = null;
  for (const { from, to } of ranges) {
    const text = state.doc.sliceString(from, to);
    if (!text.includes("{{")) continue;
    for (const match of text.matchAll(placeholderPattern)) {
      const start = from + match.index;
      const end = start + match[0].length;
      if (isLiteral(state, start)) continue;
      values ??= editorValues(state);
      const value = placeholderValue(match[1], values);
      if (value === null) {
        all.add(start, end, missing);
      } else {
        const replace = Decoration.replace({ widget: new ValueWidget(value) });
        all.add(start, end, replace);
        atomic.add(start, end, replace);
      }
    }
  }
  return { all: all.finish(), atomic: atomic.finish() };
}

const plugin = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    atomic: DecorationSet;
    constructor(view: EditorView) {
      ({ all: this.decorations, atomic: this.atomic } = variableDecorations(view.state, view.visibleRanges));
    }
    update(update: ViewUpdate) {
      const isNewTree = syntaxTree(update.startState) !== syntaxTree(update.state);
      if (update.docChanged || update.viewportChanged || isNewTree)
        ({ all: this.decorations, atomic: this.atomic } = variableDecorations(update.state, update.view.visibleRanges));
    }
  },
  {
    decorations: (plugin) => plugin.decorations,
    provide: (plugin) => EditorView.atomicRanges.of((view) => view.plugin(plugin)?.atomic ?? Decoration.none),
  },
);

/// The placeholders of the formatted view.
export function variablesView(): Extension {
  return plugin;
}
