// Dragging a picture within the text: a ghost follows the pointer, the drop caret shows where it
// goes, and the release moves it there (or copies it with Alt).
import { EditorSelection } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { placeAtPoint, setDropCaret } from "./drop";
import { pictureAt, type PictureAt } from "./model";
import { dropPicture, removalRange } from "./edit";

function follow(view: EditorView, element: HTMLElement, picture: PictureAt, start: MouseEvent): void {
  let ghost: HTMLElement | null = null;
  let isCancelled = false;
  const shown = element.querySelector("img, .cm-image-missing") ?? element;
  const removal = removalRange(view.state, picture);
  const placeOf = (event: MouseEvent) => {
    const place = placeAtPoint(view, event.clientX, event.clientY);
    if (!place || (!event.altKey && place.pos >= removal.from && place.pos <= removal.to)) return null;
    return place;
  };
  const move = (event: MouseEvent) => {
    if (!ghost) {
      if (Math.hypot(event.clientX - start.clientX, event.clientY - start.clientY) < 4) return;
      ghost = shown.cloneNode(true) as HTMLElement;
      const width = Math.min(160, shown.getBoundingClientRect().width);
      Object.assign(ghost.style, {
        position: "fixed",
        zIndex: "1000",
        pointerEvents: "none",
        opacity: "0.7",
        width: `${width}px`,
        height: "auto",
      });
      document.body.append(ghost);
      element.classList.add("cm-picture-dragged");
      view.dom.classList.add("cm-picture-dragging");
    }
    ghost.style.left = `${event.clientX + 12}px`;
    ghost.style.top = `${event.clientY + 12}px`;
    const scroller = view.scrollDOM.getBoundingClientRect();
    if (event.clientY < scroller.top + 32) view.scrollDOM.scrollTop -= 16;
    else if (event.clientY > scroller.bottom - 32) view.scrollDOM.scrollTop += 16;
    view.dispatch({ effects: setDropCaret.of(placeOf(event)) });
  };
  const finish = () => {
    window.removeEventListener("mousemove", move, true);
    window.removeEventListener("mouseup", up, true);
    window.removeEventListener("keydown", key, true);
    ghost?.remove();
    element.classList.remove("cm-picture-dragged");
    view.dom.classList.remove("cm-picture-dragging");
    view.dispatch({ effects: setDropCaret.of(null) });
    view.focus();
  };
  const up = (event: MouseEvent) => {
    const wasDragged = ghost !== null;
    finish();
    if (isCancelled) return;
    if (!wasDragged) {
      const position = view.posAtCoords({ x: event.clientX, y: event.clientY }) ?? picture.from;
      view.dispatch({ selection: EditorSelection.cursor(position) });
      return;
    }
    const place = placeOf(event);
    if (place) dropPicture(view, pictureAt(view.state, picture.from + 1) ?? picture, place, event.altKey);
  };
  const key = (event: KeyboardEvent) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    event.stopPropagation();
    isCancelled = true;
    finish();
  };
  window.addEventListener("mousemove", move, true);
  window.addEventListener("mouseup", up, true);
  window.addEventListener("keydown", key, true);
}

/// The mouse handler that starts dragging a picture.
export const pictureDragging = EditorView.domEventHandlers({
  mousedown(event, view) {
    if (event.button !== 0 || event.detail > 1 || event.shiftKey || event.ctrlKey || event.metaKey) return false;
    const target = event.target instanceof HTMLElement ? event.target : null;
    if (!target || target.closest(".cm-image-handle")) return false;
    const element = target.closest(".cm-image-picture, .cm-inline-image, .cm-image-lost") as HTMLElement | null;
    if (!element) return false;
    const picture = pictureAt(view.state, view.posAtDOM(element) + 1) ?? pictureAt(view.state, view.posAtDOM(element));
    if (!picture) return false;
    event.preventDefault();
    follow(view, element, picture, event);
    return true;
  },
});
