// The page layout controller: decides when the page view is laid out again, sends the text to the
// layout worker and turns its answer into the pagination state; hides the text of a freshly
// opened document until its first pages are known.
import type { EditorView } from "@codemirror/view";
import { getPath, parseBlocks, type Looks } from "../../document";
import type { PaperRecord } from "../../document/style/paper";
import { breakStarts, isCancelled, type LayoutAnswer, type LayoutOptions, type PageHeading } from "../../layout";
import type { PageSource } from "../../write/options";
import type { PageShape, PagesRecord, RunningRecord } from "../pagination";
import { runningRecord } from "./running";

/// What the controller reads of the settings store.
export interface LayoutSettings {
  /// The editor view settings (`page.separator`, `page.gap`).
  readonly editor: unknown;
  /// The page settings with factory values (margins in points).
  readonly page: unknown;
  readonly paper: PaperRecord;
  /// The document's own settings: its settings line, else the user's defaults.
  readonly ownSettings: unknown;
  /// The resolved looks with the applied settings.
  readonly looks: Looks;
}

/// What the controller needs of the editor component.
export interface LayoutHost {
  view(): EditorView | null;
  /// The window shows the page view.
  isPageView(): boolean;
  /// A section of the document is focused.
  isSectionFocused(): boolean;
  /// Marks the editor as waiting for pages (its text drawn invisible), or clears the mark.
  setWaiting(isWaiting: boolean): void;
  /// Fades the text in.
  fadeIn(): void;
  /// The text margins of the last layout in points.
  setMargins(margins: { top: number; bottom: number } | null): void;
}

/// How the pagination state is changed.
export interface PageSender {
  sendPages(view: EditorView, record: PagesRecord | null): void;
  sendRunning(view: EditorView, record: RunningRecord | null): void;
  holdBreaks(view: EditorView): void;
  sendForced(view: EditorView, offsets: readonly number[]): void;
}

/// What the controller is made with.
export interface PageLayoutParts {
  host: LayoutHost;
  settings: LayoutSettings;
  /// The document store's page source; null until the store has one.
  source: () => PageSource | null;
  layOut: (text: string, options: LayoutOptions, isWarm?: boolean) => Promise<LayoutAnswer>;
  /// Starts the layout's worker ahead of the first layout.
  prepare?: () => void;
  send: PageSender;
}

const toPx = (points: number) => (points * 4) / 3;
const heightsInPx = (heights: LayoutAnswer["heights"]): [number, number, number][] => heights.map(([a, b, d]) => [a, b, toPx(d)]);
// Waits before the page view is shown anyway and before forced breaks are read.
const showAfter = 300;
const forcedAfter = 150;
const typingPause = 400;

type TimerName = "layout" | "show" | "forced";

/// Lays the page view out when the document or its looks change.
export class PageLayoutController {
  headings: PageHeading[] = [];
  isLaid = false;
  isPending = false;
  run = 0;
  took: number | null = null;
  isOpening = false;
  #parts: PageLayoutParts;
  #shapeKey: string | null = null;
  #runningKey: string | null = null;
  #margins: { top: number; bottom: number } | null = null;
  #timers: Record<TimerName, ReturnType<typeof setTimeout> | null> = {
    layout: null,
    show: null,
    forced: null,
  };
  #wait = 0;
  #isWaiting = false;
  #isDestroyed = false;

  constructor(parts: PageLayoutParts) {
    this.#parts = parts;
  }

  /// The page view is shown with its separators and no section is focused.
  get isOn(): boolean {
    const { host, settings } = this.#parts;
    return host.isPageView() && getPath(settings.editor, "page.separator") !== "none" && !host.isSectionFocused();
  }

  /// Laid out, or not on.
  get isReady(): boolean {
    return this.isLaid || !this.isOn;
  }

  /// Called on every change that may move page breaks; `opening` when the page view was just chosen.
  schedule(opening = false): void {
    if (this.#isDestroyed) return;
    this.#clear("layout");
    const isOn = this.isOn;
    this.isPending = isOn;
    const view = this.#parts.host.view();
    if (!isOn) {
      if (this.#shapeKey !== null) {
        this.run++;
        this.#shapeKey = null;
        if (view) this.#parts.send.sendPages(view, null);
        this.#sendRunning();
        this.#show();
      }
      return;
    }
    if (opening) {
      // The worker's start runs on its own thread while this page switches its view and gathers the options.
      this.#parts.prepare?.();
      this.#open();
    }
    this.#sendRunning();
    const shape = this.#shape();
    const key = JSON.stringify(shape);
    if (key !== this.#shapeKey && view) {
      this.#shapeKey = key;
      this.#parts.send.sendPages(view, shape);
    }
    const wait = this.isOpening ? 0 : Math.max(typingPause, this.took ?? 0);
    this.#timers.layout = setTimeout(() => void this.layOutNow(), wait);
  }

  /// A document was loaded or the interface mounted: everything is laid out anew.
  anew(): void {
    if (this.#isDestroyed) return;
    this.isLaid = false;
    this.#shapeKey = null;
    this.#margins = null;
    this.#parts.host.setMargins(null);
    this.headings = [];
    this.took = null;
    // Off the page view nothing is laid out: the worker starts when the page view first needs it.
    this.schedule(true);
  }

  /// Before a page-break style changes: holds the pagination state when on.
  hold(): boolean {
    const view = this.#parts.host.view();
    if (!this.isOn || !view) return false;
    this.#parts.send.holdBreaks(view);
    return true;
  }

  /// After a page-break style changed: lays out at once and sends the new forced breaks shortly.
  force(): void {
    // Nothing was held while the page view is off.
    if (!this.isOn) return;
    this.#clear("layout");
    this.#clear("forced");
    void this.layOutNow();
    const view = this.#parts.host.view();
    const doc = view?.state.doc;
    this.#timers.forced = setTimeout(() => {
      this.#timers.forced = null;
      const now = this.#parts.host.view();
      if (!now || now.state.doc !== doc) return;
      const model = parseBlocks(now.state.doc.toString());
      this.#parts.send.sendForced(now, breakStarts(model, { styles: this.#parts.settings.looks }));
    }, forcedAfter);
  }

  /// Lays the text out now: the head first while opening, then the whole.
  async layOutNow(): Promise<void> {
    this.#clear("layout");
    const run = ++this.run;
    const view = this.#parts.host.view();
    if (!view) return;
    if (!this.isOn) {
      this.#parts.send.sendPages(view, null);
      return;
    }
    const doc = view.state.doc;
    // The opening may be shown by its timer while the options are gathered; the head still goes first.
    const isOpening = this.isOpening;
    const isCurrent = () => !this.#isDestroyed && run === this.run && this.#parts.host.view()?.state.doc === doc;
    try {
      const text = doc.toString();
      const options = await this.#options(text);
      if (!isCurrent()) return;
      if (isOpening) await this.#layOutHead(view, text, options, isCurrent);
      if (!isCurrent()) return;
      const began = performance.now();
      const answer = await this.#parts.layOut(text, options);
      this.took = performance.now() - began;
      if (!isCurrent()) return;
      this.#keepMargins(answer.margins);
      this.headings = answer.headings;
      this.#sendRunning();
      this.#clear("forced");
      this.#parts.send.sendPages(view, {
        ...this.#shape(),
        starts: answer.starts,
        forced: answer.forced,
        heights: heightsInPx(answer.heights),
      });
      this.#show();
      this.isLaid = true;
      this.isPending = false;
    } catch (error) {
      if (isCancelled(error)) return;
      console.error("Page View could not be laid out:", error);
      if (run !== this.run || this.#isDestroyed) return;
      this.#show();
      this.isLaid = true;
      this.isPending = false;
    }
  }

  /// Stops every timer; answers that come later are dropped.
  destroy(): void {
    this.#isDestroyed = true;
    this.run++;
    for (const name of Object.keys(this.#timers) as TimerName[]) this.#clear(name);
  }

  async #options(text: string): Promise<LayoutOptions> {
    const source = this.#parts.source();
    if (!source) throw new Error("The document has no page source.");
    return { ...(await source.options(text)), sizes: await source.sizes(text), faces: source.faces };
  }

  // While opening, the first pages are shown before the whole text is laid out.
  async #layOutHead(view: EditorView, text: string, options: LayoutOptions, isCurrent: () => boolean): Promise<void> {
    const { sizes } = this.#shape();
    const block = view.lineBlockAtHeight(4 * (sizes.page + sizes.top + sizes.bottom));
    const cut = text.indexOf("\n\n", block.to);
    if (cut < 0 || cut >= text.length / 2) return;
    const head = await this.#parts.layOut(text.slice(0, cut), options);
    if (!isCurrent() || head.starts.length < 2) return;
    const starts = head.starts.slice(0, -1);
    this.#keepMargins(head.margins);
    this.#parts.send.sendPages(view, {
      ...this.#shape(),
      starts,
      until: starts[starts.length - 1] + 1,
      forced: head.forced,
      heights: heightsInPx(head.heights),
    });
    this.#show();
  }

  #keepMargins(margins: { top: number; bottom: number }): void {
    const known = this.#margins;
    if (known && known.top === margins.top && known.bottom === margins.bottom) return;
    this.#margins = { top: margins.top, bottom: margins.bottom };
    this.#parts.host.setMargins(this.#margins);
  }

  #shape(): PageShape {
    const { settings } = this.#parts;
    const number = (value: unknown, fallback: number) => (typeof value === "number" && Number.isFinite(value) ? value : fallback);
    const top = this.#margins?.top ?? number(getPath(settings.page, "margin.top"), 0);
    const bottom = this.#margins?.bottom ?? number(getPath(settings.page, "margin.bottom"), 0);
    const separator = getPath(settings.editor, "page.separator");
    return {
      separator: separator === "none" || separator === "dashed" ? separator : "full",
      sizes: {
        page: toPx(settings.paper.height - top - bottom),
        top: toPx(top),
        bottom: toPx(bottom),
        gap: number(getPath(settings.editor, "page.gap"), 0),
      },
    };
  }

  // The running record is built again only when what it is made of changed: typing past the
  // document's head leaves it as it was.
  #runningInputs: unknown[] = [];

  #sendRunning(): void {
    const view = this.#parts.host.view();
    if (!view) return;
    const source = this.#parts.source();
    const { settings } = this.#parts;
    const isOn = this.isOn && source !== null;
    const head = isOn ? view.state.sliceDoc(0, 4000) : "";
    const inputs = [isOn, source, settings.ownSettings, settings.page, head, this.headings];
    if (inputs.length === this.#runningInputs.length && inputs.every((input, at) => input === this.#runningInputs[at])) return;
    this.#runningInputs = inputs;
    const record = isOn ? runningRecord(settings.ownSettings, settings.page, (text) => source!.values(text), head, this.headings) : null;
    const key = JSON.stringify(record);
    if (key === this.#runningKey) return;
    this.#runningKey = key;
    this.#parts.send.sendRunning(view, record);
  }

  #open(): void {
    this.isOpening = true;
    this.#wait++;
    this.#isWaiting = true;
    this.#parts.host.setWaiting(true);
    this.#clear("show");
    this.#timers.show = setTimeout(() => this.#show(), showAfter);
  }

  // Clears the waiting mark after two frames, unless a newer wait began, and fades the text in.
  #show(): void {
    this.#clear("show");
    this.isOpening = false;
    if (!this.#isWaiting) return;
    const wait = this.#wait;
    const frame = typeof requestAnimationFrame === "function" ? requestAnimationFrame : (step: () => void) => setTimeout(step, 16);
    frame(() =>
      frame(() => {
        if (wait !== this.#wait || this.#isDestroyed || !this.#isWaiting) return;
        this.#isWaiting = false;
        this.#parts.host.setWaiting(false);
        this.#parts.host.fadeIn();
      }),
    );
  }

  #clear(name: TimerName): void {
    const timer = this.#timers[name];
    if (timer !== null) clearTimeout(timer);
    this.#timers[name] = null;
  }
}
