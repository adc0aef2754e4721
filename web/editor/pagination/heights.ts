// What the page measurer remembers between passes: the text heights of line blocks and the
// content heights of pages it has measured, and the layout worker's line heights, so that pages
// far off screen keep their size while the editor only estimates them.
import type { ChangeDesc } from "@codemirror/state";

/// A height of the extent from its key to `to`, in zoom-1 pixels.
export interface Extent {
  to: number;
  height: number;
}

// Entries that the changes touch go; the others follow the text (start forward, end backward).
function followChanges(cache: Map<number, Extent>, changes: ChangeDesc): Map<number, Extent> {
  const next = new Map<number, Extent>();
  for (const [from, extent] of cache) {
    if (changes.touchesRange(from, extent.to)) continue;
    const start = changes.mapPos(from, 1);
    const to = changes.mapPos(extent.to, -1);
    if (to >= start) next.set(start, { to, height: extent.height });
  }
  return next;
}

/// The measurer's height caches.
export class HeightCaches {
  blocks = new Map<number, Extent>();
  pages = new Map<number, Extent>();
  /// The worker's [line start, next line start, height] entries and the changes made since.
  worker: { entries: [number, number, number][]; changes: ChangeDesc | null } = { entries: [], changes: null };
  #record: unknown = null;
  #width: number | null = null;

  /// Moves the caches through the document changes made since the last pass.
  follow(changes: ChangeDesc | null): void {
    if (!changes || changes.empty) return;
    this.blocks = followChanges(this.blocks, changes);
    this.pages = followChanges(this.pages, changes);
    this.worker.changes = this.worker.changes ? this.worker.changes.composeDesc(changes) : changes;
  }

  /// Takes the worker's line heights of a pages record not seen before.
  take(record: object | null, heights: [number, number, number][] | undefined): void {
    if (!record || !heights || record === this.#record) return;
    this.#record = record;
    this.worker = { entries: [...heights].sort((a, b) => a[0] - b[0]), changes: null };
  }

  /// Clears everything when the width changed or a drawn block's height no longer matches its
  /// cached one (by more than 1 screen px); then stores the drawn blocks' heights.
  check(width: number, scale: number, drawn: readonly { from: number; to: number; height: number }[]): void {
    const isStale = drawn.some((block) => {
      const cached = this.blocks.get(block.from);
      return cached !== undefined && cached.to === block.to && Math.abs(cached.height * scale - block.height) > 1;
    });
    if (width !== this.#width || isStale) {
      this.blocks.clear();
      this.pages.clear();
      this.#width = width;
    }
    for (const block of drawn) this.blocks.set(block.from, { to: block.to, height: block.height / scale });
  }

  /// The cached height of exactly this extent, or null.
  extent(cache: Map<number, Extent>, from: number, to: number): number | null {
    const found = cache.get(from);
    return found && found.to === to ? found.height : null;
  }

  /// The worker's height of the lines from a line start, mapped to today's text, or null.
  workerAt(from: number): Extent | null {
    const changes = this.worker.changes;
    const entries = this.worker.entries;
    // The worker's entries are in the text they were taken from.
    const source = changes ? changes.invertedDesc.mapPos(from, 1) : from;
    let low = 0;
    let high = entries.length - 1;
    while (low <= high) {
      const middle = (low + high) >> 1;
      const [start, to, height] = entries[middle];
      if (start < source) low = middle + 1;
      else if (start > source) high = middle - 1;
      else {
        if (changes?.touchesRange(start, to)) return null;
        const mapped = changes ? changes.mapPos(to, -1) : to;
        return { to: mapped, height };
      }
    }
    return null;
  }
}
