// Overlay scrollbars: thin bars over a scroller's edge that show while it scrolls and can be
// dragged, where the platform's own are hidden.
import "./scrollbar.css";

/// How long a bar stays shown after the last scroll, in milliseconds.
export const shownFor = 1000;
/// The shortest thumb, in pixels.
export const shortestThumb = 24;
/// A press on the track scrolls by this share of the visible size.
export const trackStep = 0.9;

/// The sizes along one axis: the scroll size, the visible size and the bar's length.
export interface ScrollSizes {
  whole: number;
  room: number;
  track: number;
}

/// Whether the content overflows by more than a pixel: a rounding overflow shows no bar.
export const isScrollable = ({ whole, room }: ScrollSizes): boolean => whole - room > 1;

/// The thumb's length.
export const thumbLength = ({ whole, room, track }: ScrollSizes): number =>
  Math.min(track, Math.max(shortestThumb, Math.round((track * room) / Math.max(whole, 1))));

/// The thumb's offset at a scroll position.
export function thumbOffset(scroll: number, sizes: ScrollSizes): number {
  const reach = sizes.whole - sizes.room;
  const travel = sizes.track - thumbLength(sizes);
  return reach > 0 ? Math.min(Math.max(scroll / reach, 0), 1) * travel : 0;
}

/// The scroll position after dragging the thumb by `moved` pixels from a press at `scroll`.
export function draggedScroll(scroll: number, moved: number, sizes: ScrollSizes): number {
  const travel = sizes.track - thumbLength(sizes);
  return travel > 0 ? scroll + (moved * (sizes.whole - sizes.room)) / travel : scroll;
}

/// Whether the web view can drive a thumb by a named scroll timeline seen outside its scroller.
export function canDriveThumbs(): boolean {
  return (
    typeof CSS !== "undefined" &&
    CSS.supports("animation-timeline", "--scrollbar-0") &&
    CSS.supports("timeline-scope", "--scrollbar-0") &&
    CSS.supports("scroll-timeline-name", "--scrollbar-0")
  );
}

// The timelines of each scroller, and every name the document must see: a bar is not inside the
// scroller whose timeline drives it.
let timelineCount = 0;
const timelinesOf = new WeakMap<HTMLElement, { name: string; axis: "x" | "y" }[]>();
const scopedNames = new Set<string>();

function writeTimelines(scroller: HTMLElement): void {
  const timelines = timelinesOf.get(scroller) ?? [];
  scroller.style.setProperty("scroll-timeline-name", timelines.map((each) => each.name).join(", ") || null);
  scroller.style.setProperty("scroll-timeline-axis", timelines.map((each) => each.axis).join(", ") || null);
  document.documentElement.style.setProperty("timeline-scope", [...scopedNames].join(", ") || null);
}

function addTimeline(scroller: HTMLElement, axis: "x" | "y"): string {
  const name = `--scrollbar-${++timelineCount}`;
  timelinesOf.set(scroller, [...(timelinesOf.get(scroller) ?? []), { name, axis }]);
  scopedNames.add(name);
  writeTimelines(scroller);
  return name;
}

function removeTimeline(scroller: HTMLElement, name: string): void {
  timelinesOf.set(
    scroller,
    (timelinesOf.get(scroller) ?? []).filter((each) => each.name !== name),
  );
  scopedNames.delete(name);
  writeTimelines(scroller);
}

/// What a bar is made for.
export interface ScrollbarOptions {
  /// The element that scrolls.
  scroller: HTMLElement;
  /// Its content, whose size changes change the scroll size.
  content: HTMLElement;
  /// The element the bar is placed in, over the scroller's edge.
  host: HTMLElement;
  /// `down` for the vertical bar, `sideways` for the horizontal one.
  axis?: "down" | "sideways";
  /// The clock, for tests.
  now?: () => number;
  /// Whether the scroll itself moves the thumb (by default where the web view can).
  isDriven?: boolean;
}

/// One overlay scrollbar of a scroller and an axis.
export class OverlayScrollbar {
  readonly bar: HTMLDivElement;
  readonly #thumb: HTMLDivElement;
  readonly #options: Required<ScrollbarOptions>;
  #sizes: ScrollSizes = { whole: 0, room: 0, track: 0 };
  #until = 0;
  #isOver = false;
  #held: { at: number; scroll: number } | null = null;
  #timer: ReturnType<typeof setTimeout> | null = null;
  #observer: ResizeObserver | null = null;
  #stops: (() => void)[] = [];
  #timeline: string | null = null;
  // Where the scroller stood at the last scroll event.
  #at = { top: 0, left: 0 };

  constructor(options: ScrollbarOptions) {
    this.#options = { axis: "down", now: () => performance.now(), isDriven: canDriveThumbs(), ...options };
    const { scroller, content, host, axis } = this.#options;
    this.bar = document.createElement("div");
    this.bar.className = axis === "sideways" ? "scrollbar sideways" : "scrollbar";
    this.#thumb = document.createElement("div");
    this.#thumb.className = "thumb";
    this.bar.append(this.#thumb);
    if (this.#options.isDriven) {
      // The thumb follows the scroll in the web view's own frame, without a script between.
      this.#timeline = addTimeline(scroller, axis === "sideways" ? "x" : "y");
      this.bar.classList.add("driven");
      this.bar.style.setProperty("--timeline", this.#timeline);
    }
    host.append(this.bar);

    const listen = <K extends keyof HTMLElementEventMap>(
      target: HTMLElement,
      type: K,
      listener: (event: HTMLElementEventMap[K]) => void,
      options?: AddEventListenerOptions,
    ) => {
      target.addEventListener(type, listener, options);
      this.#stops.push(() => target.removeEventListener(type, listener, options));
    };
    listen(scroller, "scroll", () => this.#scrolled(), { passive: true });
    listen(this.bar, "pointerenter", () => ((this.#isOver = true), this.#show()));
    listen(this.bar, "pointerleave", () => ((this.#isOver = false), this.#show()));
    listen(this.bar, "pointerdown", (event) => this.#press(event));
    listen(this.bar, "pointermove", (event) => this.#drag(event));
    listen(this.bar, "pointerup", (event) => this.#release(event));
    listen(this.bar, "pointercancel", (event) => this.#release(event));
    if (typeof ResizeObserver === "undefined") {
      this.#at = { top: scroller.scrollTop, left: scroller.scrollLeft };
      this.measure();
      return;
    }
    // The observer's first report comes after the next layout and before its paint: measuring
    // here would force a layout of its own while the content around is still being made. Until
    // then the bar is drawn as for a scroller of no size, which is what one never laid out has.
    let isFirst = true;
    this.#observer = new ResizeObserver(() => {
      if (isFirst) this.#at = { top: scroller.scrollTop, left: scroller.scrollLeft };
      isFirst = false;
      this.measure();
    });
    for (const element of [scroller, content, this.bar]) this.#observer.observe(element);
    this.#draw(0);
  }

  get #isDown(): boolean {
    return this.#options.axis === "down";
  }

  get #scroll(): number {
    return this.#isDown ? this.#options.scroller.scrollTop : this.#options.scroller.scrollLeft;
  }

  // The thumb is placed at once: the web view may deliver the scroll event of a scroll made here
  // only with its next frame.
  set #scroll(value: number) {
    if (this.#isDown) this.#options.scroller.scrollTop = value;
    else this.#options.scroller.scrollLeft = value;
    this.#place();
  }

  /// Measures the scroller and the bar again and places the thumb.
  measure(): void {
    const { scroller } = this.#options;
    this.#sizes = this.#isDown
      ? { whole: scroller.scrollHeight, room: scroller.clientHeight, track: this.bar.clientHeight }
      : { whole: scroller.scrollWidth, room: scroller.clientWidth, track: this.bar.clientWidth };
    this.#draw();
  }

  // `scroll` is given where it is known without reading the layout.
  #draw(scroll?: number): void {
    const length = thumbLength(this.#sizes);
    this.bar.classList.toggle("scrollable", isScrollable(this.#sizes));
    this.bar.style.setProperty("--thumb", `${length}px`);
    this.bar.style.setProperty("--way", `${this.#sizes.track - length}px`);
    this.#place(scroll);
  }

  #place(scroll?: number): void {
    if (this.#timeline === null) this.bar.style.setProperty("--at", `${thumbOffset(scroll ?? this.#scroll, this.#sizes)}px`);
  }

  // A scroll measures again: a content can grow without its box telling an observer. A scroll event
  // that leaves the scroller where it stood (the web view sends some as a page lays itself out, at
  // every start of a long document) moved nothing the user could see, so the bar stays as it was.
  #scrolled(): void {
    this.measure();
    const { scrollTop: top, scrollLeft: left } = this.#options.scroller;
    if (top === this.#at.top && left === this.#at.left) return;
    this.#at = { top, left };
    this.#show();
  }

  // Shown until a second after the last activity, and longer while the pointer is over it or
  // holds the thumb.
  #show(): void {
    this.#until = this.#options.now() + shownFor;
    this.bar.classList.add("shown");
    this.#hideLater(shownFor);
  }

  #hideLater(wait: number): void {
    if (this.#timer !== null) clearTimeout(this.#timer);
    this.#timer = setTimeout(() => {
      this.#timer = null;
      const left = this.#until - this.#options.now();
      if (left > 0) return this.#hideLater(left);
      if (this.#isOver || this.#held) return;
      this.bar.classList.remove("shown");
    }, wait);
  }

  #press(event: PointerEvent): void {
    if (event.button !== 0 || !isScrollable(this.#sizes)) return;
    event.preventDefault();
    event.stopPropagation();
    const at = this.#isDown ? event.clientY : event.clientX;
    if (event.target === this.#thumb) {
      this.#held = { at, scroll: this.#scroll };
      this.bar.classList.add("held");
      this.bar.setPointerCapture(event.pointerId);
      return;
    }
    const thumb = this.#thumb.getBoundingClientRect();
    const start = this.#isDown ? thumb.top : thumb.left;
    this.#scroll = this.#scroll + (at < start ? -1 : 1) * trackStep * this.#sizes.room;
  }

  #drag(event: PointerEvent): void {
    if (!this.#held) return;
    const at = this.#isDown ? event.clientY : event.clientX;
    this.#scroll = draggedScroll(this.#held.scroll, at - this.#held.at, this.#sizes);
  }

  #release(event: PointerEvent): void {
    if (!this.#held) return;
    this.#held = null;
    this.bar.classList.remove("held");
    if (this.bar.hasPointerCapture(event.pointerId)) this.bar.releasePointerCapture(event.pointerId);
    this.#show();
  }

  /// Removes the bar, its observers, its listeners and its timeline name.
  destroy(): void {
    if (this.#timer !== null) clearTimeout(this.#timer);
    if (this.#timeline !== null) removeTimeline(this.#options.scroller, this.#timeline);
    this.#timeline = null;
    this.#observer?.disconnect();
    for (const stop of this.#stops) stop();
    this.#stops = [];
    this.bar.remove();
  }
}

/// Whether this page draws its own overlay scrollbars: only where the platform's are hidden.
export function drawsOwnScrollbars(root: Element = document.documentElement): boolean {
  return root.classList.contains("linux") || root.classList.contains("mac");
}
