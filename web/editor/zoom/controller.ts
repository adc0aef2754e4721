// The zoom controller of the page view: draws the page-view store's scale on the editor, keeps
// the point under the pointer in place when the zoom changes, and turns Ctrl+wheel and pinch
// gestures into zooming.
import { EditorView } from "@codemirror/view";
import { scrollerOf } from "../pagination";
import type { PageViewStore, Zoom } from "./pageView.svelte";

/// Where the controller draws and what it asks.
export interface ZoomHost {
  view(): EditorView | null;
  /// The editor component's root, which carries the scale properties.
  root(): HTMLElement | null;
  isPage(): boolean;
}

/// A point in the window.
export interface ClientPoint {
  clientX: number;
  clientY: number;
}

const wheelEnd = 300;

/// The steps of a pinch, as the platform's gesture events give them.
export type PinchPhase = "start" | "change" | "end";

// A platform gesture event (a touchpad or touch-screen pinch).
type GestureLike = Event & { scale?: number; clientX?: number; clientY?: number };
const gestureNames = ["gesturestart", "gesturechange", "gestureend"] as const;

// Measures the view at once (the editor's own synchronous measuring, present in the pinned version).
function measureNow(view: EditorView): void {
  const inner = view as unknown as { measure?: (flush?: boolean) => void };
  if (typeof inner.measure === "function") inner.measure();
  else view.requestMeasure();
}

/// The page view's zoom controller.
export class PageZoomController {
  #drawn = 0;
  #layout = 1;
  #observer: ResizeObserver | null = null;
  #pinch: { start: number; factor: number; timer: ReturnType<typeof setTimeout> | null; point: ClientPoint } | null = null;
  // While a pinch is live: the place it began at, the view's own measuring it put aside, and the
  // scroll its translation stands for.
  #live: {
    x: number;
    y: number;
    pos: number;
    below: number | null;
    measure: unknown;
    view: EditorView;
    top: number;
    left: number;
  } | null = null;
  #stops: (() => void)[] = [];
  // While a pinch comes as gesture events, a Ctrl+wheel the platform may send beside them is left
  // alone; a mouse's Ctrl+wheel still zooms between pinches.
  #isGesturing = false;

  constructor(
    readonly store: PageViewStore,
    readonly host: ZoomHost,
  ) {}

  /// Starts watching the scroller's size and the wheel.
  start(): void {
    const view = this.host.view();
    if (!view) return;
    if (typeof ResizeObserver === "function") {
      this.#observer = new ResizeObserver(() => {
        this.sendRoom();
        this.draw();
      });
      this.#observer.observe(view.scrollDOM);
    }
    const onWheel = (event: WheelEvent) => this.#wheel(event);
    view.dom.addEventListener("wheel", onWheel, { passive: false });
    this.#stops.push(() => view.dom.removeEventListener("wheel", onWheel));
    const onGesture = (event: Event) => this.#gesture(event as GestureLike);
    for (const name of gestureNames) {
      view.dom.addEventListener(name, onGesture, { passive: false });
      this.#stops.push(() => view.dom.removeEventListener(name, onGesture));
    }
    // The sheet follows the page scroller sideways and along its ends.
    const scroller = scrollerOf(view);
    const onScroll = () => this.followEnds();
    scroller.addEventListener("scroll", onScroll, { passive: true });
    this.#stops.push(() => scroller.removeEventListener("scroll", onScroll));
    this.sendRoom();
    this.draw();
  }

  /// The scale the editor is laid out at: the pixel ratio in the page view, so that text is set
  /// for the screen's own pixels (1 out of the page view).
  get layoutScale(): number {
    return this.host.isPage() ? this.store.pixelRatio || 1 : 1;
  }

  /// The scale the laid-out editor is drawn at, so that both make the store's scale (1 out of the
  /// page view).
  get drawScale(): number {
    return this.host.isPage() ? this.store.scale / this.layoutScale : 1;
  }

  /// The drawn box: the scale of the content on screen.
  drawnBox(): { scale: number } {
    return { scale: this.#drawn || 1 };
  }

  /// Draws the store's scale when it changed.
  draw(): void {
    this.scaled(this.drawScale);
  }

  /// Sets the scale properties for a draw scale (at the current layout scale).
  scaled(scale: number): void {
    const root = this.host.root();
    const view = this.host.view();
    if (!root) return;
    const valid = (value: number) => (value > 0 && Number.isFinite(value) ? value : 1);
    const layout = valid(this.layoutScale);
    const drawn = valid(scale);
    const s = layout * drawn;
    const isShown = root.style.getPropertyValue("--page-scale") === String(s);
    if (s === this.#drawn && layout === this.#layout && isShown) return;
    this.#drawn = s;
    this.#layout = layout;
    root.style.setProperty("--page-zoom", String(layout));
    root.style.setProperty("--page-draw", String(drawn));
    root.style.setProperty("--page-scale", String(s));
    root.style.setProperty("--page-px", `${1 / s}px`);
    root.style.setProperty("--page-vh", `${1 / s}vh`);
    if (view) {
      root.style.setProperty("--page-scroller-height", `${view.scrollDOM.offsetHeight / s}px`);
      root.style.setProperty("--scrollbar-width", `${view.scrollDOM.offsetWidth - view.scrollDOM.clientWidth}px`);
      root.style.setProperty("--scroller-width", `${view.scrollDOM.clientWidth}px`);
      view.requestMeasure();
    }
  }

  /// Sends the room for a sheet to the store.
  sendRoom(): void {
    const view = this.host.view();
    if (!view) return;
    const rect = view.scrollDOM.getBoundingClientRect();
    const padding = parseFloat(getComputedStyle(view.scrollDOM).paddingTop) || 0;
    // Screen pixels: the scroller is drawn at the current scale.
    this.store.setRoom(Math.round(rect.width - 48), Math.round(rect.height - 2 * padding * (this.#drawn || 1)));
  }

  /// Sets the zoom and keeps the point under the pointer (else the scroller's top centre) in place.
  zoomTo(value: Zoom | string, point?: ClientPoint | null, save = true): void {
    if (!this.host.isPage()) return;
    if (this.#pinch && save) this.#endPinch(false);
    const view = this.host.view();
    if (!view) return this.store.setZoom(value, save);
    const scroller = view.scrollDOM;
    const box = scroller.getBoundingClientRect();
    const at = point ?? { clientX: box.left + box.width / 2, clientY: box.top };
    const old = this.#drawn || 1;
    // The text under the point as drawn (a live pinch's translation included), then the point in
    // the scroller's own (unscaled) coordinates once that translation is scrolling again.
    // A live pinch took the text under the point when it began: the editor's own geometry is
    // not measured again until it ends.
    const pos = this.#live?.pos ?? view.posAtCoords({ x: at.clientX, y: at.clientY }, false);
    const rect = this.#live ? null : view.coordsAtPos(pos, 1);
    const below = this.#live ? this.#live.below : rect ? (at.clientY - rect.top) / old : null;
    this.#releaseLive();
    const x = scroller.scrollLeft + (at.clientX - box.left) / old;
    const y = scroller.scrollTop + (at.clientY - box.top) / old;
    this.store.setZoom(value, save);
    this.draw();
    // The editor takes the new scale first: its own scroll keeping would otherwise move the
    // place again when it next measures.
    measureNow(view);
    const scale = this.#drawn || 1;
    const after = scroller.getBoundingClientRect();
    scroller.scrollTop = y - (at.clientY - after.top) / scale;
    scroller.scrollLeft = x - (at.clientX - after.left) / scale;
    // Heights off screen are estimates until drawn: the text that was under the pointer is
    // brought back there by the editor's own scrolling, then set exactly by its drawn place.
    if (below !== null) {
      const margin = at.clientY - after.top - below * scale;
      view.dispatch({ effects: EditorView.scrollIntoView(pos, { y: "start", yMargin: margin }) });
      measureNow(view);
      const drawn = view.coordsAtPos(pos, 1);
      if (drawn) scroller.scrollTop += (drawn.top + below * scale - at.clientY) / scale;
    }
    measureNow(view);
  }

  /// Zooms to the next step in a direction, when there is one.
  stepZoom(direction: 1 | -1): void {
    const next = this.store.stepFrom(direction);
    if (next !== null) this.zoomTo(next);
  }

  /// Moves the sheet's track with the page scroller's sideways scroll and sets where the sheet's
  /// ends lie (page view only; each value is written only when it changed).
  followEnds(): void {
    const root = this.host.root();
    const view = this.host.view();
    const track = root?.querySelector<HTMLElement>(".sheet > .track");
    if (!view || !track || !this.host.isPage()) return;
    const sheet = track.parentElement!;
    const shift = `${-scrollerOf(view).scrollLeft}px 0`;
    if (track.style.getPropertyValue("translate") !== shift) track.style.setProperty("translate", shift);
    const box = track.getBoundingClientRect();
    const content = view.contentDOM.getBoundingClientRect();
    const edge = view.contentDOM.querySelector(".cm-page-break.end .edge")?.getBoundingClientRect();
    const ends = {
      "--sheet-top": `${Math.round(content.top - box.top - 48)}px`,
      "--sheet-bottom": `${Math.round(box.bottom - (edge ? edge.top : content.bottom) - 48)}px`,
    };
    for (const [name, value] of Object.entries(ends))
      if (sheet.style.getPropertyValue(name) !== value) sheet.style.setProperty(name, value);
  }

  /// A pinch step in the page view: started at the current zoom, each change drawn at the start's
  /// percentage times the scale, the end settled as the zoom with the point kept.
  pinch(phase: PinchPhase, scale: number, point: ClientPoint): void {
    if (!this.host.isPage()) return;
    if (phase === "end") return this.#endPinch(true);
    if (phase === "start" || !this.#pinch) {
      if (this.#pinch) this.#endPinch(true);
      this.#pinch = { start: this.store.zoomPercent, factor: 1, timer: null, point };
    }
    if (phase === "change" && scale > 0 && Number.isFinite(scale)) this.#pinchTo(scale, point);
  }

  #pinchTo(factor: number, point: ClientPoint): void {
    const pinch = this.#pinch!;
    pinch.factor = factor;
    pinch.point = point;
    const percent = this.store.pinchFrom(pinch.start, factor);
    this.store.pinch = percent;
    const view = this.host.view();
    if (!view) return;
    const scroller = view.scrollDOM;
    if (!this.#live) {
      const box = scroller.getBoundingClientRect();
      const old = this.#drawn || 1;
      const inner = view as unknown as { measure: unknown };
      const pos = view.posAtCoords({ x: point.clientX, y: point.clientY }, false);
      const rect = view.coordsAtPos(pos, 1);
      // The editor would measure every drawn step and scroll to keep its own place: it waits
      // until the pinch ends.
      this.#live = {
        x: scroller.scrollLeft + (point.clientX - box.left) / old,
        y: scroller.scrollTop + (point.clientY - box.top) / old,
        pos,
        below: rect ? (point.clientY - rect.top) / old : null,
        measure: Object.prototype.hasOwnProperty.call(inner, "measure") ? inner.measure : undefined,
        view,
        top: scroller.scrollTop,
        left: scroller.scrollLeft,
      };
      inner.measure = () => {};
    }
    const live = this.#live;
    this.store.setZoom(percent, false);
    this.draw();
    const scale = this.#drawn || 1;
    const box = scroller.getBoundingClientRect();
    // The scroll that would keep the point, clamped so that the sheet stays within its edges.
    const bottomPadding = parseFloat(getComputedStyle(view.contentDOM).paddingBottom) || 0;
    const height = Math.max(scroller.clientHeight, view.contentDOM.offsetHeight - bottomPadding + window.innerHeight / 2 / scale);
    const top = Math.max(0, Math.min(live.y - (point.clientY - box.top) / scale, height - scroller.clientHeight));
    const left = Math.max(0, Math.min(live.x - (point.clientX - box.left) / scale, scroller.scrollWidth - scroller.clientWidth + 24));
    live.top = top;
    live.left = left;
    const translate = `${scroller.scrollLeft - left}px ${scroller.scrollTop - top}px`;
    view.contentDOM.style.setProperty("translate", translate);
    for (const gutter of view.dom.querySelectorAll<HTMLElement>(".cm-gutters")) gutter.style.setProperty("translate", translate);
  }

  // Turns the live pinch's translation back into scrolling and gives the editor its measuring back.
  #releaseLive(): void {
    const live = this.#live;
    if (!live) return;
    this.#live = null;
    const view = live.view;
    const inner = view as unknown as { measure: unknown };
    if (live.measure === undefined) delete inner.measure;
    else inner.measure = live.measure;
    view.contentDOM.style.removeProperty("translate");
    for (const gutter of view.dom.querySelectorAll<HTMLElement>(".cm-gutters")) gutter.style.removeProperty("translate");
    view.scrollDOM.scrollTop = live.top;
    view.scrollDOM.scrollLeft = live.left;
  }

  #gesture(event: GestureLike): void {
    this.#isGesturing = event.type !== "gestureend";
    if (!this.host.isPage()) return;
    // The web view's own zoom would scale the whole interface.
    event.preventDefault();
    const last = this.#pinch?.point;
    const point =
      typeof event.clientX === "number" && typeof event.clientY === "number"
        ? { clientX: event.clientX, clientY: event.clientY }
        : (last ?? this.#topCentre());
    const phase = event.type === "gesturestart" ? "start" : event.type === "gestureend" ? "end" : "change";
    this.pinch(phase, event.scale ?? 1, point);
  }

  #topCentre(): ClientPoint {
    const box = this.host.view()?.scrollDOM.getBoundingClientRect();
    return box ? { clientX: box.left + box.width / 2, clientY: box.top } : { clientX: 0, clientY: 0 };
  }

  #wheel(event: WheelEvent): void {
    if (!event.ctrlKey || this.#isGesturing || !this.host.isPage()) return;
    event.preventDefault();
    const point = { clientX: event.clientX, clientY: event.clientY };
    if (!this.#pinch) this.#pinch = { start: this.store.zoomPercent, factor: 1, timer: null, point };
    const pinch = this.#pinch;
    this.#pinchTo(pinch.factor * Math.exp(-event.deltaY / 100), point);
    if (pinch.timer) clearTimeout(pinch.timer);
    pinch.timer = setTimeout(() => this.#endPinch(true), wheelEnd);
  }

  #endPinch(isZoomed: boolean): void {
    const pinch = this.#pinch;
    if (!pinch) return;
    if (pinch.timer) clearTimeout(pinch.timer);
    this.#pinch = null;
    this.store.pinch = null;
    if (isZoomed) this.zoomTo(this.store.pinchFrom(pinch.start, pinch.factor), pinch.point);
    else this.#releaseLive();
  }

  destroy(): void {
    this.#observer?.disconnect();
    this.#pinch?.timer && clearTimeout(this.#pinch.timer);
    this.#releaseLive();
    for (const stop of this.#stops) stop();
  }
}
