// Publishes the frontmatter's variables to the document store when the head of the text changes.
import type { EditorState } from "@codemirror/state";
import type { ViewUpdate } from "@codemirror/view";
import { frontmatterText, variablesOf } from "./variables";

/// Where the variables are published to.
export interface VariablesTarget {
  readonly variables: readonly { name: string; value: string }[];
  setVariables(list: { name: string; value: string }[]): void;
}

// The end of the text that can hold variables: the frontmatter and one more, an unfinished one
// whole, else the first four characters (room for a "---" to begin one).
function headEnd(state: EditorState): number {
  const text = frontmatterText(state.doc);
  if (text) return text.length + 1;
  const head = state.doc.sliceString(0, Math.min(state.doc.length, 4));
  return head.startsWith("---") ? state.doc.length : 4;
}

/// The variables publisher of an editor.
export class VariablesPublisher {
  #end = 4;
  #target: VariablesTarget;

  constructor(target: VariablesTarget, state: EditorState) {
    this.#target = target;
    this.publish(state);
  }

  /// Publishes the variables of a state (on creation and every load).
  publish(state: EditorState): void {
    this.#end = headEnd(state);
    const list = variablesOf(state);
    if (JSON.stringify(list) !== JSON.stringify(this.#target.variables)) this.#target.setVariables(list);
  }

  /// Publishes again after an edit that touches the head.
  update(update: ViewUpdate): void {
    if (!update.docChanged) return;
    let isTouched = false;
    update.changes.iterChangedRanges((fromA) => {
      if (fromA <= this.#end) isTouched = true;
    });
    if (isTouched) this.publish(update.state);
  }
}
