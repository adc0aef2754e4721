// The browser's own caret keeps the height of the text it stood in when a change moves the text
// under it (a heading made, a list indented): two frames later it is nudged a character and back,
// so that the browser draws it anew.
import type { Extension } from "@codemirror/state";
import { EditorView, ViewPlugin, type ViewUpdate } from "@codemirror/view";
import { isEvent, userEvents } from "../core/tags";

function nudge(view: EditorView): void {
  if (!view.dom.isConnected) return;
  view.focus();
  const { main, ranges } = view.state.selection;
  if (ranges.length !== 1 || !main.empty) return;
  const line = view.state.doc.lineAt(main.head);
  if (line.length === 0) {
    // On an empty line there is no character to step over: the browser selection is put anew.
    const { node, offset } = view.domAtPos(main.head);
    document.getSelection()?.collapse(node, offset);
    return;
  }
  const beside = main.head < line.to ? main.head + 1 : main.head - 1;
  view.dispatch({ selection: { anchor: beside }, filter: false });
  view.dispatch({ selection: { anchor: main.head }, filter: false });
}

const redrawn = [userEvents.indent, userEvents.formatHeading, userEvents.formatList];

/// Redraws the native caret after the changes that move text under it.
export function caretRedraw(): Extension {
  return ViewPlugin.define((view) => ({
    update(update: ViewUpdate) {
      if (!update.transactions.some((tr) => isEvent(tr, ...redrawn))) return;
      requestAnimationFrame(() => requestAnimationFrame(() => nudge(view)));
    },
  }));
}
