// The centred layout's arithmetic: the text column's width under a guideline drag, and the
// automatic switch between the centred and the flush layout as the room changes.

/// The centred width's step and bounds, in pixels.
export const widthStep = 10;
export const narrowest = 400;
export const widest = 5000;

const snapped = (width: number) => Math.round(width / widthStep) * widthStep;

/// The column's width after dragging a guideline `moved` px outward from `start`: twice the move,
/// in steps of 10 px within the bounds, and never wider than the room allows.
export function draggedWidth(start: number, moved: number, largest: number): number {
  return Math.min(Math.min(Math.max(snapped(start + 2 * moved), narrowest), widest), largest);
}

/// On release: a column dragged to within one step of the whole room leaves the centred layout,
/// its width set a little below the room so the layout can come back; otherwise null.
export function releasedWidth(width: number, start: number, largest: number): number | null {
  if (width === start || largest - width > widthStep) return null;
  return Math.min(Math.max(snapped(largest - 20), narrowest), widest);
}

/// What the automatic switch does when the room changes from `before` to `after`: the layout to
/// switch to when the room crossed the needed width, else null. Staying on one side never forces
/// the layout, so a layout chosen by hand holds until the next crossing.
export function crossedLayout(before: number, after: number, needed: number, current: "centered" | "flush"): "centered" | "flush" | null {
  const next = before < needed && after >= needed ? "centered" : before >= needed && after < needed ? "flush" : null;
  return next !== null && next !== current ? next : null;
}
