// Presses beside the text act on the text; a press into the unfocused editor does not scroll it.
import type { EditorView } from "@codemirror/view";

/// Starts the press handling of an editor inside its scroller; returns the function that stops it.
export function watchPresses(view: EditorView, scroller: HTMLElement, isWide: () => boolean): () => void {
  const beside = (event: MouseEvent) => {
    const isScroller = event.target === scroller || event.target === view.scrollDOM || event.target === view.dom;
    if (event.button !== 0 || !isScroller || !event.isTrusted) return;
    const content = view.contentDOM.getBoundingClientRect();
    if (event.clientY > content.bottom) return;
    event.preventDefault();
    if (!isWide()) return;
    const x = Math.min(Math.max(event.clientX, content.left + 1), content.right - 1);
    const y = Math.max(event.clientY, content.top + 1);
    const init: MouseEventInit = {
      bubbles: true,
      cancelable: true,
      clientX: x,
      clientY: y,
      detail: event.detail,
      button: 0,
      buttons: 1,
      shiftKey: event.shiftKey,
      altKey: event.altKey,
      ctrlKey: event.ctrlKey,
      metaKey: event.metaKey,
    };
    view.contentDOM.dispatchEvent(new MouseEvent("mousedown", init));
    view.focus();
  };
  const focusInPlace = (event: MouseEvent) => {
    if (event.button !== 0 || view.hasFocus || !view.contentDOM.contains(event.target as Node)) return;
    if ((event.target as Element).closest?.(".running-editor")) return;
    const { scrollTop, scrollLeft } = view.scrollDOM;
    const outer = { top: scroller.scrollTop, left: scroller.scrollLeft };
    view.contentDOM.focus({ preventScroll: true });
    view.scrollDOM.scrollTop = scrollTop;
    view.scrollDOM.scrollLeft = scrollLeft;
    scroller.scrollTop = outer.top;
    scroller.scrollLeft = outer.left;
  };
  scroller.addEventListener("mousedown", beside);
  view.contentDOM.addEventListener("mousedown", focusInPlace, true);
  return () => {
    scroller.removeEventListener("mousedown", beside);
    view.contentDOM.removeEventListener("mousedown", focusInPlace, true);
  };
}
