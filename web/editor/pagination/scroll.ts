// Keeping the reader's place while pages move: the scroll snapshot of one transaction, the
// anchor that holds a line until a new page layout has arrived, and smooth scrolling.
import { StateEffect, StateField, Transaction, type ChangeSet, type EditorState, type StateEffect as Effect } from "@codemirror/state";
import { BlockType, ViewPlugin, type BlockInfo, type EditorView, type ViewUpdate } from "@codemirror/view";
import { breakPoint } from "./breaks";
import { setPages } from "./effects";
import { paginationField } from "./state";

const smoothTime = 750;
const settleFrames = 6;
const readyFrames = 60;
const followLimit = 10_000;
const anchorLimit = 10_000;
const releaseDelay = 250;

/// A place held at the top of the view across a reflow.
export interface ScrollAnchor {
  pos: number;
  margin: number;
  left: number;
  isWaiting: boolean;
}

/// Sets (or clears) the scroll anchor.
export const setAnchor = StateEffect.define<ScrollAnchor | null>({
  map: (value, changes) => value && { ...value, pos: changes.mapPos(value.pos, 1) },
});

/// The scroll anchor of a state.
export const anchorField = StateField.define<ScrollAnchor | null>({
  create: () => null,
  update(anchor, tr) {
    for (const effect of tr.effects) if (effect.is(setAnchor)) return effect.value;
    const event = tr.annotation(Transaction.userEvent);
    if (anchor && event !== undefined && !event.startsWith("format")) return null;
    if (anchor && tr.docChanged) anchor = { ...anchor, pos: tr.changes.mapPos(anchor.pos, 1) };
    if (anchor?.isWaiting && tr.effects.some((effect) => effect.is(setPages) && effect.value?.starts)) {
      const value = tr.state.field(paginationField, false);
      if (value && !value.pending) anchor = { ...anchor, isWaiting: false };
    }
    return anchor;
  },
});

/// The element that scrolls the page view: the editor's parent when it scrolls inside a page
/// frame, else the editor's own scroller.
export function scrollerOf(view: EditorView): HTMLElement {
  const parent = view.dom.parentElement;
  if (parent && parent.parentElement?.classList.contains("page")) {
    const overflow = getComputedStyle(parent).overflowY;
    if (overflow === "auto" || overflow === "scroll") return parent;
  }
  return view.scrollDOM;
}

// The first text part of a block that holds widgets.
function textPart(block: BlockInfo): BlockInfo {
  if (!Array.isArray(block.type)) return block;
  return block.type.find((part) => part.type === BlockType.Text) ?? block;
}

/// The top of an offset's line block in the scroller's scroll coordinates (the editor's own
/// scroller is drawn scaled, so its coordinates are unscaled pixels).
export function documentTopOf(view: EditorView, pos: number): number {
  const scroller = scrollerOf(view);
  const block = textPart(view.lineBlockAt(Math.max(0, Math.min(pos, view.state.doc.length))));
  const scale = scroller === view.scrollDOM ? view.scaleY || 1 : 1;
  return scroller.scrollTop + (view.documentTop - scroller.getBoundingClientRect().top + block.top) / scale;
}

// How far the document's text top lies above the scroller's top (block tops count from there).
function viewTop(view: EditorView): number {
  return scrollerOf(view).getBoundingClientRect().top - view.documentTop;
}

// A line's drawn top below the scroller's top: from its text where it is drawn, else from its block.
function drawnMargin(view: EditorView, pos: number): number {
  const rect = view.coordsAtPos(pos, 1);
  const top = rect ? rect.top : view.documentTop + textPart(view.lineBlockAt(pos)).top;
  return top - scrollerOf(view).getBoundingClientRect().top;
}

/// The effects that keep the line at the top of the view in place across a transaction; none at
/// the very top.
export function snapshotEffects(view: EditorView): Effect<unknown>[] {
  const scroller = scrollerOf(view);
  if (scroller.scrollTop <= 0) return [];
  if (scroller === view.scrollDOM) return [view.scrollSnapshot()];
  return [];
}

/// Anchors the first line at the top that holds no page start, is not blank and has a shift (a
/// line the shift function gives nothing for is passed), mapped through coming changes.
export function scrollAnchorEffects(
  view: EditorView,
  changes?: ChangeSet | null,
  shift?: (lineStart: number) => number | null,
): Effect<unknown>[] {
  const state = view.state;
  const top = Math.max(0, viewTop(view));
  const height = scrollerOf(view).clientHeight;
  let block = view.lineBlockAtHeight(top);
  if (block.top < top - 1 && block.to < state.doc.length && block.bottom - top < height / 2) block = view.lineBlockAt(block.to + 1);
  const pagination = state.field(paginationField, false);
  const starts = new Set(pagination?.starts ?? []);
  for (;;) {
    const extra = shift ? shift(block.from) : 0;
    const text = state.doc.sliceString(block.from, block.to);
    const isPassed = starts.has(block.from) || block.height < 1 || text.trim() === "" || extra === null;
    if (!isPassed || block.to >= state.doc.length) {
      const margin = drawnMargin(view, block.from) + (extra ?? 0);
      const pos = changes ? changes.mapPos(block.from, 1) : block.from;
      const isWaiting = pagination?.pages != null && pagination.pages.separator !== "none";
      return [setAnchor.of({ pos, margin, left: scrollerOf(view).scrollLeft, isWaiting })];
    }
    block = view.lineBlockAt(block.to + 1);
  }
}

// Keeps an anchored line in place after every update and lets go of it on input or in time.
const anchorKeeper = ViewPlugin.fromClass(
  class {
    timer: ReturnType<typeof setTimeout> | null = null;
    isPlacing = false;
    isDestroyed = false;
    constructor(readonly view: EditorView) {
      for (const type of ["wheel", "touchstart", "mousedown", "keydown"]) view.dom.addEventListener(type, this.release, { passive: true });
      // The editor's own scroll keeping may move the place after a reflow; it is put back.
      view.scrollDOM.addEventListener("scroll", this.keep, { passive: true });
    }
    release = () => {
      if (this.view.state.field(anchorField, false)) this.view.dispatch({ effects: setAnchor.of(null) });
    };
    update(update: ViewUpdate) {
      const anchor = update.state.field(anchorField);
      const before = update.startState.field(anchorField);
      if (!anchor) {
        if (before && this.timer) clearTimeout(this.timer);
        return;
      }
      const isNew = update.transactions.some((tr) => tr.effects.some((effect) => effect.is(setAnchor)));
      if (isNew || (before?.isWaiting && !anchor.isWaiting)) {
        if (this.timer) clearTimeout(this.timer);
        this.timer = setTimeout(this.release, anchor.isWaiting ? anchorLimit : releaseDelay);
      }
      this.keep();
    }
    // Puts the anchored line back at its margin once the editor has measured. The editor moves the
    // scroll to keep a line of its own in place at the end of its measuring, after the writes made
    // in it, so a correction written there was added to its own: it is made once the measuring is
    // done, still before the frame is drawn.
    keep = () => {
      if (!this.view.state.field(anchorField, false)) return;
      this.view.requestMeasure({ key: this, read: () => null, write: () => this.placeAfter() });
    };
    placeAfter() {
      if (this.isPlacing) return;
      this.isPlacing = true;
      queueMicrotask(() => {
        this.isPlacing = false;
        const view = this.view;
        const anchor = view.state.field(anchorField, false);
        if (!anchor || this.isDestroyed) return;
        const margin = drawnMargin(view, Math.min(anchor.pos, view.state.doc.length));
        const scroller = scrollerOf(view);
        if (Math.abs(margin - anchor.margin) > 1)
          scroller.scrollTop += (margin - anchor.margin) / (scroller === view.scrollDOM ? view.scaleY : 1);
        scroller.scrollLeft = anchor.left;
      });
    }
    destroy() {
      this.isDestroyed = true;
      if (this.timer) clearTimeout(this.timer);
      for (const type of ["wheel", "touchstart", "mousedown", "keydown"]) this.view.dom.removeEventListener(type, this.release);
      this.view.scrollDOM.removeEventListener("scroll", this.keep);
    }
  },
);

// Room kept between the caret and the scroller's edges, as the editor's own scrolling keeps.
const caretRoom = 5;

/// The scroll that keeps the caret inside the page scroller: unchanged while it is inside.
export function caretScrollTarget(view: EditorView): number {
  const scroller = scrollerOf(view);
  const caret = view.coordsAtPos(view.state.selection.main.head);
  if (!caret) return scroller.scrollTop;
  const frame = scroller.getBoundingClientRect();
  const scale = scroller === view.scrollDOM ? view.scaleY || 1 : 1;
  if (caret.bottom > frame.bottom - caretRoom) return scroller.scrollTop + (caret.bottom - frame.bottom + caretRoom) / scale;
  if (caret.top < frame.top + caretRoom) return scroller.scrollTop - (frame.top + caretRoom - caret.top) / scale;
  return scroller.scrollTop;
}

// A jump of the caret far off the drawn part (Ctrl+End, a search hit) lands among estimated page
// heights; the pages measured there move the text, so the caret is followed until they settle.
// Pages can go on moving after a follow has settled (a busy machine measures late), so every new
// page layout follows it again, until the reader acts or the caret or the text changes.
const followInput = ["wheel", "touchstart", "pointerdown", "keydown"];
const caretFollower = ViewPlugin.fromClass(
  class {
    viewport: { from: number; to: number };
    isFollowing = false;
    constructor(readonly view: EditorView) {
      this.viewport = view.viewport;
    }
    readonly release = () => this.stopFollowing();
    stopFollowing() {
      if (!this.isFollowing) return;
      this.isFollowing = false;
      for (const type of followInput) window.removeEventListener(type, this.release, true);
    }
    follow() {
      const view = this.view;
      // The measurer corrects the pages drawn there over many frames: the caret is ready only
      // once the page layout has stayed the same for a few frames.
      let seen = view.state.field(paginationField, false);
      let quiet = 0;
      const isReady = () => {
        const value = view.state.field(paginationField, false);
        if (value !== seen) {
          seen = value;
          quiet = 0;
        } else quiet++;
        return !value?.pending && quiet >= settleFrames;
      };
      keepScroll(view, () => caretScrollTarget(view), { isReady });
    }
    update(update: ViewUpdate) {
      const { from, to } = this.viewport;
      this.viewport = update.view.viewport;
      const pagination = update.state.field(paginationField, false);
      const isJump = update.selectionSet && update.transactions.some((tr) => tr.scrollIntoView);
      if (!isJump) {
        if (!this.isFollowing) return;
        if (update.docChanged || update.selectionSet || !pagination?.pages) return this.stopFollowing();
        const before = update.startState.field(paginationField, false);
        if (before?.starts !== pagination.starts || before?.fills !== pagination.fills || before?.pages !== pagination.pages) this.follow();
        return;
      }
      this.stopFollowing();
      if (!pagination?.pages || pagination.pages.separator === "none") return;
      const head = update.state.selection.main.head;
      if (head >= from && head <= to) return;
      this.isFollowing = true;
      for (const type of followInput) window.addEventListener(type, this.release, { capture: true, passive: true });
      this.follow();
    }
    destroy() {
      this.stopFollowing();
    }
  },
);

/// The anchor field and its keeper, and the caret follower.
export const scrollAnchoring = [anchorField, anchorKeeper, caretFollower];

// Running scrolls by view, so that a new one stops the old.
const running = new WeakMap<EditorView, () => void>();

const isReduced = () => typeof matchMedia === "function" && matchMedia("(prefers-reduced-motion: reduce)").matches;

function clampTarget(scroller: HTMLElement, target: number): number {
  return Math.round(Math.max(0, Math.min(target, scroller.scrollHeight - scroller.clientHeight)));
}

// Sets the scroll to the target each frame until it has stayed there, then calls `done`.
function settle(
  view: EditorView,
  scroller: HTMLElement,
  target: () => number,
  options: { isReady?: () => boolean; isOver?: () => boolean; limit?: number; measure?: boolean },
  stopped: () => boolean,
): void {
  let onTarget = 0;
  let ready = 0;
  const started = performance.now();
  const frame = () => {
    if (stopped()) return;
    if (options.isOver?.() || (options.limit !== undefined && performance.now() - started > options.limit)) return running.delete(view);
    if (options.measure) view.requestMeasure();
    const goal = clampTarget(scroller, target());
    if (Math.abs(scroller.scrollTop - goal) > 1) {
      scroller.scrollTop = goal;
      onTarget = 0;
    } else onTarget++;
    const isReady = options.isReady?.() ?? true;
    if (isReady) ready++;
    if ((isReady && onTarget >= settleFrames) || ready >= readyFrames) return void running.delete(view);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

function startScroll(
  view: EditorView,
  stopEvents: string[],
  anywhere: boolean,
): { scroller: HTMLElement; stopped: () => boolean; wasRunning: boolean } {
  const wasRunning = running.has(view);
  running.get(view)?.();
  const scroller = scrollerOf(view);
  let isStopped = false;
  const target: EventTarget = anywhere ? window : scroller;
  const stop = () => {
    isStopped = true;
    for (const type of stopEvents) target.removeEventListener(type, stop, true);
    if (running.get(view) === stop) running.delete(view);
  };
  for (const type of stopEvents) target.addEventListener(type, stop, { capture: true, passive: true });
  running.set(view, stop);
  return { scroller, stopped: () => isStopped, wasRunning };
}

const easeInOut = (t: number) => (t < 0.5 ? 16 * t ** 5 : 1 - (2 - 2 * t) ** 5 / 2);
const easeOut = (t: number) => 1 - (1 - t) ** 5;

/// Scrolls the page scroller towards a target that may move meanwhile; wheel, touch or pointer
/// input stops it, and under reduced motion it jumps (and settles there).
export function animatedScroll(view: EditorView, target: () => number): void {
  const { scroller, stopped, wasRunning } = startScroll(view, ["wheel", "touchstart", "pointerdown"], false);
  if (isReduced()) {
    scroller.scrollTop = clampTarget(scroller, target());
    // A far target lies among estimated heights: it is aimed again once the text there is drawn.
    settle(view, scroller, target, {}, stopped);
    return;
  }
  const from = scroller.scrollTop;
  const curve = wasRunning ? easeOut : easeInOut;
  const started = performance.now();
  const frame = (now: number) => {
    if (stopped()) return;
    const t = Math.min(1, (now - started) / smoothTime);
    const goal = clampTarget(scroller, target());
    scroller.scrollTop = Math.round(from + (goal - from) * curve(t));
    if (t < 1) requestAnimationFrame(frame);
    else settle(view, scroller, target, {}, stopped);
  };
  requestAnimationFrame(frame);
}

/// Keeps the scroll on a target every frame until it is stable and ready, until `isOver`, on
/// user input, or after its time limit.
export function keepScroll(
  view: EditorView,
  target: () => number,
  options: { isReady?: () => boolean; isOver?: () => boolean } = {},
): void {
  const { scroller, stopped } = startScroll(view, ["wheel", "touchstart", "pointerdown", "keydown"], true);
  settle(view, scroller, target, { ...options, limit: followLimit, measure: true }, stopped);
}

// The top of a page's text in the scroller's coordinates: a page starting inside a paragraph
// begins below its drawn break, else (or while that break is not drawn) at its line block's top.
function pageTopOf(view: EditorView, from: number): number {
  const point = breakPoint(view.state, from);
  if (point.isInline) {
    const drawn = [...view.contentDOM.querySelectorAll(".cm-page-break.inline")].find((element) => view.posAtDOM(element) === point.at);
    if (drawn) {
      const scroller = scrollerOf(view);
      const scale = scroller === view.scrollDOM ? view.scaleY || 1 : 1;
      return scroller.scrollTop + (drawn.getBoundingClientRect().bottom - scroller.getBoundingClientRect().top) / scale;
    }
  }
  return documentTopOf(view, from);
}

/// The page holding an offset while pages are shown: its start and the room above its text.
export function pageOf(state: EditorState, pos: number): { from: number; margin: number; above: number } | null {
  const value = state.field(paginationField, false);
  const pages = value?.pages;
  if (!value || !pages || pages.separator === "none") return null;
  let from = 0;
  for (const start of value.starts) if (start <= pos && start > from) from = start;
  const margin = pages.sizes.top;
  return { from, margin, above: margin + (pages.separator === "full" ? pages.sizes.gap : 0) };
}

/// The scroll that puts an offset's line at the top.
export function scrollTopFor(view: EditorView, pos: number): number {
  return documentTopOf(view, pos);
}

/// Smooth-scrolls to a position: in the page view its page shows from its top edge.
export function scrollToPosition(view: EditorView, pos: number): void {
  animatedScroll(view, () => {
    const page = pageOf(view.state, pos);
    if (!page) {
      // The line shows with the room the document's first line has above it.
      const content = getComputedStyle(view.contentDOM);
      const line = view.domAtPos(pos).node;
      const element = (line instanceof HTMLElement ? line : line.parentElement)?.closest(".cm-line");
      const border = element ? parseFloat(getComputedStyle(element).borderTopWidth) || 0 : 0;
      return scrollTopFor(view, pos) - (parseFloat(content.paddingTop) || 0) - (parseFloat(content.marginTop) || 0) + border;
    }
    if (page.from === 0) return 0;
    const padding = parseFloat(getComputedStyle(view.scrollDOM).paddingTop) || 0;
    return pageTopOf(view, page.from) - (page.margin + padding) + 5;
  });
}

/// Brings the caret near the top: in the page view its page shows from the top with the page's
/// top room above it (further down when the caret would lie below the view), else the caret's
/// line goes a quarter of the window height down.
export function scrollToCaret(view: EditorView): void {
  const head = () => view.state.selection.main.head;
  animatedScroll(view, () => {
    const page = pageOf(view.state, head());
    if (page) {
      const scroller = scrollerOf(view);
      const scale = scroller === view.scrollDOM ? view.scaleY || 1 : 1;
      const line = textPart(view.lineBlockAt(head()));
      const caretBottom = documentTopOf(view, head()) + (line.bottom - line.top) / scale;
      return Math.max(pageTopOf(view, page.from) - page.above, caretBottom + caretRoom - scroller.clientHeight);
    }
    const scrollerTop = scrollerOf(view).getBoundingClientRect().top;
    return documentTopOf(view, head()) - Math.max(0, window.innerHeight / 4 - scrollerTop);
  });
}
