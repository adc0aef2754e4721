// The interface's shared measures: motion timings, per-platform sizes and the icon adjustment
// sets of each place that shows icons.
import type { IconSize } from "./iconGeometry";

/// A motion timing: duration in ms and easing.
export type Timing = { duration: number; easing: string };

/// The interface's motion timings.
export const timings = Object.freeze({
  standard: { duration: 275, easing: "ease" },
  closing: { duration: 275, easing: "ease" },
  fadeOut: { duration: 220, easing: "cubic-bezier(0.15, 0.2, 0.2, 1)" },
  fadeIn: { duration: 150, easing: "ease" },
  swap: { duration: 120, easing: "ease" },
  swapFade: { duration: 120, easing: "linear" },
} satisfies Record<string, Timing>);

/// The interface sizes of one platform, in px.
export type PlatformMetrics = {
  titleBar: number;
  toolbar: { rowCapsules: number; rowBoxes: number; below: number };
  toolbarFullscreen?: { rowCapsules: number; rowBoxes: number; below: number };
  textEdge: number;
  textHeadingEdge: number;
  caretAfterMark: number;
};

/// The sizes per platform.
export const platformMetrics: Readonly<Record<"linux" | "windows" | "mac", PlatformMetrics>> = Object.freeze({
  linux: { titleBar: 0, toolbar: { rowCapsules: 48, rowBoxes: 48, below: 0 }, textEdge: 0, textHeadingEdge: 0, caretAfterMark: 0 },
  windows: { titleBar: 0, toolbar: { rowCapsules: 38, rowBoxes: 38, below: 5 }, textEdge: 0, textHeadingEdge: 0, caretAfterMark: 0 },
  mac: {
    titleBar: 32,
    toolbar: { rowCapsules: 34, rowBoxes: 28, below: 9 },
    toolbarFullscreen: { rowCapsules: 48, rowBoxes: 48, below: 0 },
    textEdge: 1,
    textHeadingEdge: 2,
    caretAfterMark: 2,
  },
});

/// How one icon is adjusted in a place: scale and offsets in px, and stroke weight.
export type Adjust = { scale?: number; x?: number; y?: number; weight?: number };

/// The icons of one place: their size and per-icon adjustments.
export type IconSet = { size: IconSize; adjust: Readonly<Record<string, Adjust>> };

const headings = Object.fromEntries([1, 2, 3, 4, 5, 6].map((n) => [`heading-${n}`, { scale: 0.92 }]));

/// The icon sets of the places that show icons.
export const iconSets = Object.freeze({
  toolbar: { size: "large", adjust: { ...headings, gear: { scale: 1.17 }, sliders: { scale: 1.05 }, folder: { y: -0.2 } } },
  sidebar: { size: "medium", adjust: {} },
  sidebarMini: { size: "medium", adjust: {} },
  blockMenu: { size: "small", adjust: {} },
  levelMenu: { size: "small", adjust: {} },
  noteMenu: { size: "small", adjust: {} },
} satisfies Record<string, IconSet>);

/// A fixed icon: its name, size and adjustment.
export type FixedIcon = { name: string; size: IconSize } & Adjust;

/// The icons drawn with fixed settings.
export const fixedIcons = Object.freeze({
  menuTick: { name: "tick", size: "micro", scale: 0.93 },
  menuCheck: { name: "check", size: "micro", scale: 0.95 },
  menuCheckLarge: { name: "check", size: "micro", scale: 1.18, x: 0.2, y: -0.2 },
  stepperUp: { name: "angle-up", size: "micro", scale: 0.91 },
  stepperDown: { name: "angle-down", size: "micro", scale: 0.91 },
  decrease: { name: "decrease", size: "micro", scale: 0.91 },
  increase: { name: "increase", size: "micro", scale: 1.28 },
  angles: { name: "angles", size: "micro", scale: 1.22, weight: 0.68 },
  chevron: { name: "angle-down", size: "micro", scale: 0.6, weight: 1.04 },
  foldArrow: { name: "angle-down", size: "micro", scale: 0.81, weight: 0.93, y: -0.78 },
  findMagnifier: { name: "zoom", size: "medium", scale: 0.89, weight: 1.07, x: 0.13, y: -0.13 },
  dialogClose: { name: "close", size: "medium", scale: 0.55, weight: 1.1 },
} satisfies Record<string, FixedIcon>);
