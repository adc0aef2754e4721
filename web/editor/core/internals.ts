// The places where the editor reaches inside the text-editor component: its text size
// measurement, its record of the last wheel event and its record of the browser selection. All
// are pinned to the installed version and checked by `internalsOf`, so a version that changes
// them fails loudly instead of quietly.
import type { EditorView } from "@codemirror/view";

/// The component version these replacements were written for.
export const pinnedViewVersion = "6.44.3";

type TextSize = { lineHeight: number; charWidth: number; textHeight: number };

type Internals = {
  docView: { measureTextSize(): TextSize };
  observer: {
    ignore<T>(run: () => T): T;
    setSelectionRange(anchor: { node: Node; offset: number }, head: { node: Node; offset: number }): void;
  };
  inputState: { lastWheelEvent: number };
};

/// The internals of a view, or an error naming what is missing.
export function internalsOf(view: EditorView): Internals {
  const inner = view as unknown as Partial<Internals>;
  if (typeof inner.docView?.measureTextSize !== "function") throw new Error("the editor view has no text size measurement to replace");
  if (typeof inner.observer?.ignore !== "function") throw new Error("the editor view has no way to ignore its own changes");
  if (typeof inner.observer?.setSelectionRange !== "function") throw new Error("the editor view keeps no record of the browser selection");
  if (typeof inner.inputState?.lastWheelEvent !== "number") throw new Error("the editor view keeps no last wheel event");
  return inner as Internals;
}

const probeText = "abc def ghi jkl mno pqr stu";

/// Measures the text size with one wide probe line, never with a line of the document (whose
/// decorations, headings or hidden marks would give a wrong size).
export function replaceTextMeasurement(view: EditorView): void {
  const { docView, observer } = internalsOf(view);
  docView.measureTextSize = () =>
    observer.ignore(() => {
      const probe = document.createElement("div");
      probe.className = "cm-line";
      probe.style.width = "99999px";
      probe.style.position = "absolute";
      probe.textContent = probeText;
      view.contentDOM.appendChild(probe);
      const rect = probe.firstChild ? rectOf(probe.firstChild) : null;
      const lineHeight = probe.getBoundingClientRect().height;
      const size = {
        lineHeight,
        charWidth: rect && rect.width ? rect.width / probeText.length : 7,
        textHeight: rect && rect.height ? rect.height : lineHeight,
      };
      probe.remove();
      return size;
    });
}

function rectOf(node: Node): DOMRect | null {
  const range = document.createRange();
  range.selectNodeContents(node);
  return range.getClientRects()[0] ?? null;
}

/// Makes the view's last wheel event read as now while `isOuterScrolling` says an outer scroller
/// (the page view's) does the scrolling, so the view keeps its scroll anchor as it does for wheels.
export function reportOuterWheels(view: EditorView, isOuterScrolling: () => boolean): void {
  const { inputState } = internalsOf(view);
  let last = inputState.lastWheelEvent;
  Object.defineProperty(inputState, "lastWheelEvent", {
    configurable: true,
    get: () => (isOuterScrolling() ? Date.now() : last),
    set: (value: number) => {
      last = value;
    },
  });
}

/// Puts the browser's caret at a text position that shows the editor's caret, without the view
/// reading it back as a caret move: a place the view would not choose itself, such as inside the
/// text after hidden marks.
export function placeNativeCaret(view: EditorView, node: Node, offset: number): void {
  const { observer } = internalsOf(view);
  document.getSelection()?.collapse(node, offset);
  observer.setSelectionRange({ node, offset }, { node, offset });
}
