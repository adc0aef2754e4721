// Where a dragged node would land in target mode, from the rows on screen and the pointer.

/// A drop place: before or after a node, or onto it as its child.
export type DropSlot = { id: string; position: "before" | "after" | "onto" };

/// A visible row: its node, its top and bottom, its depth and whether it is open with children.
export type RowBox = { id: string; top: number; bottom: number; depth: number; isOpenParent: boolean };

/// Pointer travel before a press becomes a drag.
export const dragThreshold = 4;

/// Whether a press has moved far enough to start a drag.
export function isDragStart(dx: number, dy: number): boolean {
  return Math.hypot(dx, dy) >= dragThreshold;
}

/// The slot under the pointer at `y`, for the dragged node whose rows (its own and its
/// descendants') are `own`; null when there is none or `allows` refuses it.
export function targetSlot(
  rows: readonly RowBox[],
  y: number,
  own: ReadonlySet<string>,
  allows: (slot: DropSlot) => boolean,
): DropSlot | null {
  if (rows.length === 0) return null;
  const last = rows[rows.length - 1];
  const offer = (slot: DropSlot | null) => (slot && allows(slot) ? slot : null);
  if (y >= last.bottom) {
    // Below the last row: after the last row or one of its ancestors, the deepest when closest.
    const tail: RowBox[] = [];
    for (let i = rows.length - 1; i >= 0; i--) {
      const row = rows[i];
      if (tail.length === 0 || row.depth < tail[tail.length - 1].depth) tail.push(row);
      if (row.depth === 0) break;
    }
    const height = last.bottom - last.top || 20;
    const steps = Math.floor((y - last.bottom) / (0.3 * height));
    const pick = tail[Math.min(tail.length - 1, steps)];
    return offer(pick && !own.has(pick.id) ? { id: pick.id, position: "after" } : null);
  }
  const row = rows.find((box) => y >= box.top && y < box.bottom) ?? (y < rows[0].top ? rows[0] : null);
  if (!row || own.has(row.id)) return null;
  const height = row.bottom - row.top;
  const edge = Math.max(0.2 * height, 5);
  if (y < row.top + edge) return offer({ id: row.id, position: "before" });
  if (y >= row.bottom - edge && !row.isOpenParent) return offer({ id: row.id, position: "after" });
  return offer({ id: row.id, position: "onto" });
}

/// A row left in the list while a node is dragged in displace mode: its id, depth and ancestors'
/// ids (nearest first).
export type PlacedRow = { id: string; depth: number; ancestors: readonly string[] };

/// Where the gap opens in displace mode: before the row `beforeId` (null: at the end) at a depth.
export type DropGap = { beforeId: string | null; depth: number };

/// The gap and the drop target in displace mode, for the pointer `rows` below the list's top (in
/// row heights, fractional) and `steps` indentation steps sideways of where the drag started.
export function displaceSlot(
  rows: readonly PlacedRow[],
  ownDepth: number,
  rowsDown: number,
  steps: number,
  allows: (slot: DropSlot) => boolean,
): { gap: DropGap; slot: DropSlot | null } {
  const index = Math.max(0, Math.min(rows.length, Math.floor(rowsDown)));
  const before = rows[index - 1];
  const after = rows[index];
  const least = after ? after.depth : 0;
  const most = before ? before.depth + 1 : 0;
  const depth = Math.max(least, Math.min(most, ownDepth + steps));
  const gap = { beforeId: after?.id ?? null, depth };
  let slot: DropSlot | null = null;
  if (!before) slot = after ? { id: after.id, position: "before" } : null;
  else if (depth > before.depth) slot = { id: before.id, position: "onto" };
  else {
    const chain = [before.id, ...before.ancestors];
    slot = { id: chain[before.depth - depth], position: "after" };
  }
  return { gap, slot: slot && allows(slot) ? slot : null };
}
