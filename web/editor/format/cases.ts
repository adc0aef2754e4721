// Editor cases written as text: `‸` marks a caret, `«` and `»` a selection's start and end.
import { EditorSelection } from "@codemirror/state";
import { EditorView, type Command } from "@codemirror/view";
import { bareView } from "../core/testing";
import type { StateOptions } from "../core/setup";

/// A bare view on a marked text, its selection set.
export function viewOf(marked: string, options?: StateOptions): EditorView {
  const text = marked.replace(/[‸«»]/g, "");
  const view = bareView(text, options);
  view.dispatch({ selection: selectionOf(marked) });
  return view;
}

/// The selection a marked text gives.
export function selectionOf(marked: string): EditorSelection {
  const ranges = [];
  let offset = 0;
  let start = -1;
  for (let i = 0; i < marked.length; i++) {
    const c = marked[i];
    const pos = i - offset;
    if (c === "‸") ranges.push(EditorSelection.cursor(pos));
    else if (c === "«") start = pos;
    else if (c === "»") ranges.push(EditorSelection.range(start, pos));
    else continue;
    offset++;
  }
  return ranges.length ? EditorSelection.create(ranges) : EditorSelection.single(0);
}

/// A view's text with its selection marked.
export function marked(view: EditorView): string {
  const { doc, selection } = view.state;
  const points: [number, string][] = [];
  for (const range of selection.ranges) {
    if (range.empty) points.push([range.head, "‸"]);
    else points.push([range.from, "«"], [range.to, "»"]);
  }
  let text = doc.toString();
  for (const [pos, mark] of points.sort((a, b) => b[0] - a[0] || (a[1] === "»" ? -1 : 1)))
    text = text.slice(0, pos) + mark + text.slice(pos);
  return text;
}

/// Runs a command on a marked text and gives the marked result.
export function run(before: string, command: Command, options?: StateOptions): string {
  const view = viewOf(before, options);
  command(view);
  return marked(view);
}

/// Types text at the selection as the view would: through the input handlers, else inserted plainly.
export function typeInto(view: EditorView, text: string): void {
  for (const char of text) {
    const { from, to } = view.state.selection.main;
    const insert = () =>
      view.state.update({ changes: { from, to, insert: char }, selection: { anchor: from + char.length }, userEvent: "input.type" });
    const handlers = view.state.facet(EditorView.inputHandler);
    if (!handlers.some((handler) => handler(view, from, to, char, insert))) view.dispatch(insert());
  }
}

/// Replaces the selection as typing over it would, or deletes it as Backspace would.
export function replaceSelection(view: EditorView, text = ""): void {
  const { from, to } = view.state.selection.main;
  view.dispatch({
    changes: { from, to, insert: text },
    selection: { anchor: from + text.length },
    userEvent: text ? "input.type" : "delete.backward",
  });
}
