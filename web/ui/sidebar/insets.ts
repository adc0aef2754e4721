// Where the text column goes while sidebars lie over the editor, and the widths a dragged
// sidebar edge may give.

/// The insets of the centre: room kept free at the left and right, and the text column's shift.
export type Insets = { left: number; right: number; shift: number };

/// The widths of the shown sidebars, the centred layout's offset, the body's width and the
/// anchor's width.
export type InsetRoom = { left: number; right: number; offset: number; width: number; anchor: number };

/// The insets that keep the text centred in the window when there is room, and clear of the
/// sidebars when there is not.
export function insetsOf({ left: l, right: r, offset: t, width: w, anchor }: InsetRoom): Insets {
  if (l === 0 && r === 0 && t === 0) return { left: 0, right: 0, shift: 0 };
  const a = Math.min(anchor, w);
  if (w - l - r < a) return { left: l, right: r, shift: 0 };
  const centre = Math.min(Math.max(w / 2 + t, l + a / 2), w - r - a / 2);
  return { left: l, right: r, shift: Math.round(centre - (l + (w - l - r) / 2)) };
}

/// The narrowest and widest a sidebar is made by hand.
export const sidebarWidths = { min: 160, max: 560 };

/// A sidebar's width for the pointer at `x`, its panel spanning `left`..`right`.
export function resizedWidth(side: "left" | "right", x: number, panel: { left: number; right: number }): number {
  const width = side === "left" ? x - panel.left + 2 : panel.right - x + 1;
  return Math.min(sidebarWidths.max, Math.max(sidebarWidths.min, Math.round(width)));
}
