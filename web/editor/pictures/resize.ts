// Resizing block pictures by their handles, and the picture context menu's event.
import type { EditorState } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { withBlockParam } from "../../document";
import { userEvents } from "../core/tags";
import { blockAt, settingsWrite } from "../structure/blockSettings";
import { pictureAt } from "./model";

/// Sets dotted settings of the picture block at a position (removed for null); whether it changed.
export function setPictureSettings(view: EditorView, position: number, changes: Record<string, string | number | null>): boolean {
  const block = blockAt(view.state, position);
  if (!block || block.key !== "image") return false;
  let settings = block.settings;
  for (const [path, value] of Object.entries(changes)) settings = withBlockParam(settings, path, value);
  const spec = settingsWrite(view.state, block, settings);
  if (!spec) return false;
  const change = view.state.changes(spec);
  view.dispatch({ changes: change, selection: view.state.selection.map(change, 1), userEvent: userEvents.formatImage });
  return true;
}

// The width a pointer distance gives, in CSS pixels, within the line's content.
export function resizedWidth(start: number, distance: number, direction: number, limit: number): number {
  return Math.round(Math.min(limit, Math.max(16, start + distance * direction)));
}

/// The width setting in points for a shown width in CSS pixels.
export const pointsOf = (width: number) => Math.max(8, Math.round(width * 0.75));

/// Follows the pointer from a handle until it is released; the widget owns its handles' events.
export function startResize(view: EditorView, handle: HTMLElement, event: PointerEvent): void {
  if (event.button !== 0) return;
  const root = handle.closest(".cm-image") as HTMLElement | null;
  const img = root?.querySelector("img");
  const line = root?.closest(".cm-line") as HTMLElement | null;
  if (!root || !img || !line) return;
  event.preventDefault();
  handle.setPointerCapture?.(event.pointerId);
  const position = view.posAtDOM(root);
  const style = getComputedStyle(line);
  const limit = line.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  const start = img.getBoundingClientRect().width / (view.scaleX || 1);
  const direction = (handle.classList.contains("cm-image-handle-left") ? -1 : 1) * (style.textAlign === "center" ? 2 : 1);
  const from = event.clientX;
  let width = start;
  root.classList.add("cm-image-resizing");
  const move = (moved: PointerEvent) => {
    width = resizedWidth(start, (moved.clientX - from) / (view.scaleX || 1), direction, limit);
    img.style.width = `${width}px`;
  };
  const end = () => {
    handle.removeEventListener("pointermove", move);
    handle.removeEventListener("pointerup", end);
    handle.removeEventListener("pointercancel", end);
    root.classList.remove("cm-image-resizing");
    img.style.width = "";
    if (Math.round(width) !== Math.round(start)) setPictureSettings(view, position, { width: pointsOf(width) });
  };
  handle.addEventListener("pointermove", move);
  handle.addEventListener("pointerup", end);
  handle.addEventListener("pointercancel", end);
}

function menuDetail(state: EditorState, position: number, event: MouseEvent) {
  const picture = pictureAt(state, position);
  if (!picture) return null;
  const block = picture.isInline ? null : blockAt(state, picture.from);
  const settings = block?.settings ?? {};
  return {
    pos: picture.from,
    x: event.clientX,
    y: event.clientY,
    path: picture.path,
    isOwn: block !== null && block.key === "image",
    align: typeof settings.align === "string" ? settings.align : null,
    wrap: settings.wrap === "text",
    hasWidth: settings.width !== undefined,
  };
}

/// The picture context menu's handler.
export const pictureHandlers = EditorView.domEventHandlers({
  contextmenu(event, view) {
    const element = event.target instanceof HTMLElement ? event.target.closest(".cm-image, .cm-inline-image") : null;
    if (!element) return false;
    const detail = menuDetail(view.state, view.posAtDOM(element), event);
    if (!detail) return false;
    event.preventDefault();
    view.dispatch({ selection: { anchor: detail.pos } });
    view.dom.dispatchEvent(new CustomEvent("imagemenu", { detail }));
    return true;
  },
});
