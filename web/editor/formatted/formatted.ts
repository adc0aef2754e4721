// Everything the formatted view adds to the editor's view group: hidden markup with its caret rules,
// hidden blank lines and the caret rules around line marks.
import type { Extension } from "@codemirror/state";
import { hiddenBlankLines } from "./blankLines";
import { markdownDecorations } from "./decorations";
import { lineMarkCaret } from "./lineMarks";

export { blockLineClassesView } from "../structure/structureLines";
export { markupRefresh } from "./decorations";

/// The formatted view's hidden-markup set: the line-mark caret rules first, so their keys are tried
/// before the inline ones, then the decorations with their atomic ranges.
export function hiddenMarkupSet(): Extension {
  return [lineMarkCaret(), markdownDecorations()];
}

/// Extra blank lines shown as empty paragraphs, the caret skipping the hidden ones.
export { hiddenBlankLines };
