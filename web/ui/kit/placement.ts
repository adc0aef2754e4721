// Where a popover goes: at a point or under an anchor, always 4 px inside the viewport, above
// the anchor when there is no room below it.

/// The margin a popover keeps from the viewport's edges.
export const popoverMargin = 4;

/// A rectangle in client coordinates.
export type Rect = { left: number; top: number; right: number; bottom: number };

/// A popover's place and the height it may take.
export type Placement = { x: number; y: number; maxHeight: number };

type Viewport = { width: number; height: number; ratio?: number };
type Size = { width: number; height: number };

const snap = (value: number, ratio: number) => Math.round(value * ratio) / ratio;
const inside = (value: number, size: number, room: number) => Math.max(popoverMargin, Math.min(value, room - popoverMargin - size));

/// The place of a popover at a point.
export function placeAtPoint(point: { x: number; y: number }, size: Size, viewport: Viewport): Placement {
  const ratio = viewport.ratio ?? 1;
  return {
    x: snap(inside(point.x, size.width, viewport.width), ratio),
    y: snap(inside(point.y, size.height, viewport.height), ratio),
    maxHeight: viewport.height - 2 * popoverMargin,
  };
}

/// The place of a popover under (or above) an anchor.
export function placeUnder(
  anchor: Rect,
  size: Size,
  viewport: Viewport,
  options: { align?: "left" | "right"; offset?: { x: number; y: number } } = {},
): Placement {
  const ratio = viewport.ratio ?? 1;
  const offset = options.offset ?? { x: 0, y: 0 };
  const left = options.align === "right" ? anchor.right - size.width : anchor.left;
  const x = inside(left + offset.x, size.width, viewport.width);
  let y = anchor.bottom + popoverMargin + offset.y;
  if (y + size.height > viewport.height - popoverMargin) y = Math.max(popoverMargin, anchor.top - popoverMargin - size.height);
  const below = viewport.height - anchor.bottom;
  const above = anchor.top;
  return { x: snap(x, ratio), y: snap(y, ratio), maxHeight: Math.max(below, above) - 2 * popoverMargin };
}
