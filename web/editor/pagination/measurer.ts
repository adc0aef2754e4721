// The page measurer: after every change of geometry it measures how tall each page's text is on
// screen, turns that into the fills of the pagination state, completes a waiting layout, and
// moves one page start per pass where the drawn text and the paper disagree.
import { BlockType, ViewPlugin, type BlockInfo, type EditorView, type ViewUpdate } from "@codemirror/view";
import type { ChangeDesc, StateEffect } from "@codemirror/state";
import { forceBreaks, moveBreaks, setBases, setFills, setPages, type PagesRecord } from "./effects";
import { breakPoint, carryFills } from "./breaks";
import { isDirty, isShown, keptStarts, paginationField, type Pagination } from "./state";
import { anchorField, snapshotEffects } from "./scroll";
import { refine, viewGeometry, type PageBox } from "./refine";
import { fillTableHeaders } from "./widgets";
import { HeightCaches } from "./heights";

// A block's text height, without the block widgets it carries.
const textHeight = (block: BlockInfo) =>
  Array.isArray(block.type) ? block.type.reduce((sum, part) => (part.type === BlockType.Text ? sum + part.height : sum), 0) : block.height;

interface Measured {
  value: Pagination;
  starts: number[];
  boxes: PageBox[];
  fills: number[];
  pending: { record: PagesRecord; fills: number[] } | null;
  step: ReturnType<typeof refine>;
  bases: (number | null)[] | null;
  outs: [HTMLElement, number, number][];
  isTopMoved: boolean;
}

// The break element drawn at a break point, by its offset.
function breakElements(view: EditorView): Map<number, HTMLElement> {
  const found = new Map<number, HTMLElement>();
  for (const element of view.contentDOM.querySelectorAll<HTMLElement>(".cm-page-break:not(.first)")) {
    try {
      found.set(element.classList.contains("end") ? -1 : view.posAtDOM(element), element);
    } catch {
      // An element being replaced has no position.
    }
  }
  return found;
}

class Measurer {
  settles = 0;
  perFrame = 0;
  frame = 0;
  queued: StateEffect<unknown>[] | null = null;
  caches = new HeightCaches();
  changes: ChangeDesc | null = null;

  constructor(readonly view: EditorView) {
    view.state.field(paginationField).screen.view = view;
    this.schedule();
  }

  update(update: ViewUpdate): void {
    const value = update.state.field(paginationField);
    value.screen.view = this.view;
    if (update.docChanged) this.changes = this.changes ? this.changes.composeDesc(update.changes.desc) : update.changes.desc;
    if (!isShown(value)) return;
    const isAsked =
      update.geometryChanged ||
      update.docChanged ||
      update.viewportChanged ||
      update.transactions.some((tr) => tr.effects.some((e) => e.is(setPages) || e.is(moveBreaks) || e.is(forceBreaks)));
    if (isAsked) this.schedule();
  }

  schedule(): void {
    if (!isShown(this.view.state.field(paginationField))) return;
    this.view.requestMeasure({ key: this, read: () => this.read(), write: (measured) => this.write(measured) });
  }

  read(): Measured | null {
    const view = this.view;
    const value = view.state.field(paginationField);
    const pages = value.pages;
    if (!pages || pages.separator === "none") return null;
    const scale = view.scaleY || 1;
    const doc = view.state.doc;
    const starts = keptStarts(value.starts, doc.length);
    const elements = breakElements(view);
    const visible = { top: view.viewport.from, bottom: view.viewport.to };
    const visibleTop = view.lineBlockAt(visible.top).top;
    const visibleBottom = view.lineBlockAt(visible.bottom).bottom;
    const documentTop = view.documentTop;
    const contentRect = view.contentDOM.getBoundingClientRect();
    // Each break's top and bottom in document heights (screen pixels).
    const breakBox = (offset: number, fill: number) => {
      const point = breakPoint(view.state, offset);
      const element = elements.get(point.at);
      if (element) {
        const rect = element.getBoundingClientRect();
        return { top: rect.top - documentTop, bottom: rect.bottom - documentTop, isDrawn: true, isInline: point.isInline };
      }
      const sizes = pages.sizes;
      const height = (fill + sizes.bottom + (pages.separator === "full" ? sizes.gap : 0) + sizes.top) * scale;
      const block = view.lineBlockAt(point.at);
      const top = point.isInline ? block.top + ((offset - block.from) / Math.max(1, block.length)) * (block.height - height) : block.top;
      return { top, bottom: top + height, isDrawn: false, isInline: point.isInline };
    };
    const breaks = starts.map((start, i) => breakBox(start, value.fills[i] ?? 0));
    const endElement = elements.get(-1);
    const endTop = endElement
      ? endElement.getBoundingClientRect().top - documentTop
      : view.lineBlockAt(doc.length).bottom - ((value.fills[starts.length] ?? 0) + pages.sizes.bottom) * scale;
    const P = pages.sizes.page * scale;
    const caches = this.caches;
    caches.follow(this.changes);
    this.changes = null;
    caches.take(pages, pages.heights);
    const inlineStarts = starts.filter((start) => breakPoint(view.state, start).isInline);
    const hasInline = (block: BlockInfo) => inlineStarts.some((start) => start > block.from && start <= block.to);
    const drawn = view.viewportLineBlocks.filter((block) => !hasInline(block));
    caches.check(
      view.contentDOM.clientWidth,
      scale,
      drawn.map((block) => ({ from: block.from, to: block.to, height: textHeight(block) })),
    );
    const extents = [0, ...starts].map((from, k) => ({ from, to: k < starts.length ? starts[k] : doc.length }));
    const reaches = extents.map(({ from, to }) => from <= visible.bottom && to >= visible.top);
    const isAnyOnScreen = reaches.some(Boolean);
    // How much taller the blocks of a page outside the drawn range really are than the editor estimates.
    const corrections = (from: number, to: number) => {
      let above = 0;
      let below = 0;
      for (let pos = from; pos <= to && pos <= doc.length;) {
        const block = view.lineBlockAt(pos);
        const isAbove = block.to < visible.top;
        const isBelow = block.from > visible.bottom;
        let next = block.to + 1;
        if ((isAbove || isBelow) && !hasInline(block)) {
          const cached = caches.extent(caches.blocks, block.from, block.to);
          let delta = 0;
          if (cached !== null) delta = cached * scale - textHeight(block);
          else {
            const entry = caches.workerAt(block.from);
            if (entry && entry.to <= to) {
              let sum = 0;
              let isClean = true;
              let at = block.from;
              while (at < entry.to && at <= doc.length) {
                const run = view.lineBlockAt(at);
                if (run.to >= visible.top && run.from <= visible.bottom) isClean = false;
                if (caches.blocks.has(run.from) || hasInline(run)) isClean = false;
                sum += textHeight(run);
                at = run.to + 1;
              }
              if (isClean) {
                delta = entry.height * scale - sum;
                next = at;
              }
            }
          }
          if (isAbove) above += delta;
          else below += delta;
        }
        pos = next;
      }
      return { above, below };
    };
    const boxes: PageBox[] = extents.map(({ from, to }, k) => {
      const cached = caches.extent(caches.pages, from, to);
      const isEndInline = k < starts.length && breaks[k].isInline;
      let top = k === 0 ? 0 : breaks[k - 1].bottom;
      let bottom = k < starts.length ? breaks[k].top : endTop;
      const isOnScreen = reaches[k];
      // A page whose neighbours are off screen too keeps the height it was measured at.
      const isSettled = !value.pending && isAnyOnScreen && !reaches[k] && !reaches[k - 1] && !reaches[k + 1] && cached !== null;
      if (isOnScreen) {
        const { above, below } = corrections(from, to);
        top -= above;
        bottom += below;
      }
      const useCached = cached !== null && (isSettled || !isOnScreen || isEndInline);
      const content = useCached ? cached * scale : bottom - top;
      if (isOnScreen && cached === null) caches.pages.set(from, { to, height: content / scale });
      return { from, to, top, bottom: useCached ? top + content : bottom, content, isOnScreen, isEndInline };
    });
    const fills = boxes.map((box, k) =>
      box.isOnScreen || caches.extent(caches.pages, box.from, box.to) !== null
        ? Math.max(0, Math.round((P - box.content) / scale))
        : (value.fills[k] ?? 0),
    );
    const outs: [HTMLElement, number, number][] = [];
    for (const element of elements.values()) {
      const rect = element.getBoundingClientRect();
      const left = Math.round(((rect.left - contentRect.left) / (view.scaleX || 1)) * 100) / 100;
      const right = Math.round(((contentRect.right - rect.right) / (view.scaleX || 1)) * 100) / 100;
      outs.push([element, left, right]);
    }
    let pending: Measured["pending"] = null;
    let step: Measured["step"] = null;
    let bases: (number | null)[] | null = null;
    if (value.pending) {
      const record = value.pending;
      const next = keptStarts(record.starts ?? [], doc.length);
      const carried = carryFills(fills, starts, next) ?? [];
      const breakAt = new Map(starts.map((start, i) => [breakPoint(view.state, start).at, breaks[i]]));
      const byExtent = new Map(boxes.map((box, k) => [`${box.from}:${box.to}`, fills[k]]));
      const topOf = (offset: number) => {
        const point = breakPoint(view.state, offset);
        const drawn = breakAt.get(point.at);
        if (drawn) return drawn.bottom;
        if (!point.isInline) return view.lineBlockAt(point.at).top;
        const rect = view.coordsAtPos(offset, 1);
        return rect ? rect.top - documentTop : null;
      };
      const bottomOf = (offset: number | null) => {
        if (offset === null) return endTop;
        const point = breakPoint(view.state, offset);
        const drawn = breakAt.get(point.at);
        if (drawn) return drawn.top;
        return topOf(offset);
      };
      const pendingFills = [0, ...next].map((from, k) => {
        const to = k < next.length ? next[k] : doc.length;
        const same = byExtent.get(`${from}:${to}`);
        if (same !== undefined) return same;
        const top = from === 0 ? 0 : topOf(from);
        const bottom = bottomOf(k < next.length ? next[k] : null);
        const isSeen = (height: number | null) => height !== null && height >= visibleTop && height <= visibleBottom;
        if (top === null || bottom === null || (!isSeen(top) && !isSeen(bottom))) return carried[k] ?? 0;
        // Breaks drawn now inside the pending page are not its content.
        const inside = starts.reduce((sum, start, i) => (start > from && start < to ? sum + (breaks[i].bottom - breaks[i].top) : sum), 0);
        return Math.max(0, Math.round(pages.sizes.page - (bottom - top - inside) / scale));
      });
      pending = { record, fills: pendingFills };
    } else if (!view.state.field(anchorField, false)?.isWaiting) {
      const known = value.bases.length === boxes.length ? [...value.bases] : boxes.map(() => null);
      let isAdded = false;
      boxes.forEach((box, k) => {
        if (known[k] !== null || isDirty(value, box.from, box.to) || !box.isOnScreen) return;
        if (box.from < visible.top || box.to > visible.bottom) return;
        known[k] = Math.round(box.content / scale);
        isAdded = true;
      });
      if (isAdded) bases = known;
      step = refine(view.state, viewGeometry(view), value, starts, boxes, fills, bases ?? known);
    }
    const top = view.scrollDOM.scrollTop;
    const isTopMoved = boxes.some(
      (box, k) => Math.abs((value.fills[k] ?? 0) - fills[k]) >= 1 && Math.abs(box.bottom - (top - view.documentPadding.top)) < 8 * scale,
    );
    return { value, starts, boxes, fills, pending, step, bases, outs, isTopMoved };
  }

  write(measured: Measured | null): void {
    const view = this.view;
    fillTableHeaders(view);
    if (!measured) return;
    for (const [element, left, right] of measured.outs) {
      element.style.setProperty("--out-left", `${left}px`);
      element.style.setProperty("--out-right", `${right}px`);
    }
    const value = view.state.field(paginationField);
    if (value !== measured.value) return;
    const effects: StateEffect<unknown>[] = [];
    let isSnapshot = false;
    if (measured.pending) {
      effects.push(setPages.of({ ...measured.pending.record, fills: measured.pending.fills }));
      isSnapshot = true;
    } else {
      // While an anchor waits for a layout, the fills stay as they are.
      if (view.state.field(anchorField, false)?.isWaiting) return;
      const same =
        measured.fills.length === value.fills.length && measured.fills.every((fill, k) => Math.abs(fill - (value.fills[k] ?? 0)) <= 1);
      if (measured.step) {
        effects.push(setFills.of(measured.step.fills));
        effects.push(moveBreaks.of({ ...measured.step, doc: view.state.doc, pages: value.pages! }));
        isSnapshot = true;
      } else if (!same || measured.bases) {
        if (!same) effects.push(setFills.of(measured.fills));
        if (measured.bases) effects.push(setBases.of({ bases: measured.bases, doc: view.state.doc, pages: value.pages! }));
      }
      isSnapshot ||= measured.isTopMoved;
    }
    if (effects.length === 0) return;
    if (isSnapshot) effects.push(...snapshotEffects(view));
    this.send(effects, view.state.doc);
  }

  // Only the last effects queued in one turn are sent, and only for the document they were made for.
  send(effects: StateEffect<unknown>[], doc: unknown): void {
    const isFirst = this.queued === null;
    this.queued = effects;
    if (!isFirst) return;
    queueMicrotask(() => {
      const queued = this.queued;
      this.queued = null;
      const view = this.view;
      if (!queued || view.state.doc !== doc || !view.state.field(paginationField, false)) return;
      view.dispatch({ effects: queued });
      if (view.state.field(anchorField, false)) {
        const now = performance.now();
        if (now - this.frame > 16) {
          this.frame = now;
          this.perFrame = 0;
        }
        if (this.perFrame++ < 3) this.schedule();
      }
    });
  }

  destroy(): void {
    const value = this.view.state.field(paginationField, false);
    if (value?.screen.view === this.view) value.screen.view = null;
  }
}

/// The page measurer.
export const pageMeasurer = ViewPlugin.fromClass(Measurer);
