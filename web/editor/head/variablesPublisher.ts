// Publishes the frontmatter's variables to the document store when the head of the text changes.
import type { EditorState } from "@codemirror/state";
import type { ViewUpdate } from "@codemirror/view";
import { headScanOf } from "./head";
import { variablesOf } from "./variables";

/// Where the variables are published to.
export interface VariablesTarget {
  readonly variables: readonly { name: string; value: string }[];
  setVariables(list: { name: string; value: string }[]): void;
}

// Whether an edit can change the variables: it opens, closes or moves the frontmatter, or touches it.
// The head scan follows an unclosed frontmatter without reading the text again on every key.
function touchesFrontmatter(update: ViewUpdate): boolean {
  const before = headScanOf(update.startState);
  const after = headScanOf(update.state);
  if (before.isOpened !== after.isOpened || before.close !== after.close) return true;
  if (before.close === 0) return false;
  const end = update.startState.doc.line(before.close).to;
  let isTouched = false;
  update.changes.iterChangedRanges((fromA) => {
    if (fromA <= end) isTouched = true;
  });
  return isTouched;
}

/// The variables publisher of an editor.
export class VariablesPublisher {
  #target: VariablesTarget;

  constructor(target: VariablesTarget, state: EditorState) {
    this.#target = target;
    this.publish(state);
  }

  /// Publishes the variables of a state (on creation and every load).
  publish(state: EditorState): void {
    const list = variablesOf(state);
    if (JSON.stringify(list) !== JSON.stringify(this.#target.variables)) this.#target.setVariables(list);
  }

  /// Publishes again after an edit that touches the head.
  update(update: ViewUpdate): void {
    if (update.docChanged && touchesFrontmatter(update)) this.publish(update.state);
  }
}
