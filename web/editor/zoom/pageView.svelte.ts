// The page-view store: the scale at which sheets are drawn, from the zoom setting, the screen's
// density and the room the window offers.
import { defineStore } from "../../lib/store.svelte";
import { getPath } from "../../document";
import platform from "../../platform";
import { settingsStore } from "../../settings/settings.svelte";

/// The zoom steps in percent.
export const zoomSteps: readonly number[] = Object.freeze([25, 50, 75, 100, 125, 150, 200, 300, 400]);
/// The zoom words.
export const zoomWords = Object.freeze(["editor", "width", "height"] as const);
/// A zoom: a word or a percentage.
export type Zoom = (typeof zoomWords)[number] | number;

const low = 25;
const high = 400;

/// A typed or pinched percentage rounded to 0.1 and kept within 25 … 400.
export function clampZoom(percent: number): number {
  return Math.min(high, Math.max(low, Math.round(percent * 10) / 10));
}

/// A zoom as the setting holds it: a known word, or a finite number; anything else is "editor".
export function zoomOf(value: unknown): Zoom {
  if (typeof value === "number" && Number.isFinite(value)) return clampZoom(value);
  if (typeof value === "string" && (zoomWords as readonly string[]).includes(value)) return value as Zoom;
  return "editor";
}

/// The next step from a percentage: the first above it (direction > 0) or the last below it; null past the ends.
export function stepFrom(percent: number, direction: number): number | null {
  if (direction > 0) return zoomSteps.find((step) => step > percent + 0.5) ?? null;
  return [...zoomSteps].reverse().find((step) => step < percent - 0.5) ?? null;
}

/// What the store reads of the settings.
export interface PageViewSources {
  zoom(): unknown;
  paper(): { width: number; height: number };
  setZoom(value: Zoom): void;
  density(): Promise<number | null>;
}

/// The page-view store of a window.
export class PageViewStore {
  /// The screen's density in pixels per inch, or null.
  density = $state<number | null>(null);
  pixelRatio = $state(1);
  /// The room the scroller offers for a sheet, or null.
  room = $state<{ width: number; height: number } | null>(null);
  /// The percentage shown during a pinch, or null.
  pinch = $state<number | null>(null);
  // A zoom shown at once, until the setting changes from what it was when the zoom was set
  // (a written zoom may reach the setting later).
  #shown = $state<{ zoom: Zoom; setting: unknown } | null>(null);

  constructor(readonly sources: PageViewSources) {}

  /// The zoom in force.
  get zoom(): Zoom {
    const setting = this.sources.zoom();
    const shown = this.#shown;
    return shown && Object.is(shown.setting, setting) ? shown.zoom : zoomOf(setting);
  }

  /// The scale at which a CSS inch is a real inch.
  get realScale(): number {
    return (this.density ?? 96) / 96;
  }

  /// The scale sheets are drawn at.
  get scale(): number {
    const zoom = this.zoom;
    const real = this.realScale;
    if (zoom === "editor") return 1;
    if (typeof zoom === "number") return (zoom / 100) * real;
    if (!this.room) return 1;
    const paper = this.sources.paper();
    const fit = zoom === "width" ? this.room.width / ((paper.width * 4) / 3) : this.room.height / ((paper.height * 4) / 3);
    return Math.min(4 * real, Math.max(0.25 * real, fit));
  }

  /// The scale as a percentage of real size.
  get zoomPercent(): number {
    return (this.scale / this.realScale) * 100;
  }

  /// Takes the pixel ratio and asks for the density; a failed request leaves the density.
  readScreen(): void {
    this.pixelRatio = typeof devicePixelRatio === "number" && devicePixelRatio > 0 ? devicePixelRatio : 1;
    this.sources.density().then(
      (density) => (this.density = density),
      () => undefined,
    );
  }

  /// Sets the zoom: a percentage (rounded and clamped) or a word; written unless `save` is false.
  setZoom(value: Zoom | string, save = true): void {
    const zoom = typeof value === "number" ? clampZoom(value) : zoomOf(value);
    this.#shown = { zoom, setting: this.sources.zoom() };
    if (save) this.sources.setZoom(zoom);
  }

  /// The next zoom step from the zoom in force, or null.
  stepFrom(direction: number): number | null {
    return stepFrom(this.zoomPercent, direction);
  }

  /// A pinch's percentage from its start and factor.
  pinchFrom(start: number, factor: number): number {
    return clampZoom(start * factor);
  }

  /// Records the room for a sheet when it changed.
  setRoom(width: number, height: number): void {
    if (this.room?.width === width && this.room?.height === height) return;
    this.room = { width, height };
  }
}

/// The page-view store of this window.
export const pageViewStore = defineStore(
  "pageView",
  () =>
    new PageViewStore({
      zoom: () => getPath(settingsStore.use().editor, "page.zoom"),
      paper: () => settingsStore.use().paper,
      setZoom: (value) => settingsStore.use().setLayout("editor.page.zoom", value),
      density: () => platform.screenDensity(),
    }),
);
