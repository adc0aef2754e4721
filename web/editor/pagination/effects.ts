// The records and effects the page view's state is changed by. The layout controller sends
// pages, forced breaks and running rows; the page measurer sends fills and moved breaks.
import { StateEffect, type Text } from "@codemirror/state";
import type { RunningRow } from "../../document";

/// Blank-page geometry in CSS pixels at zoom 1 (a point is 4/3 px).
export interface PageSizes {
  /// The paper height less the top and bottom margins.
  page: number;
  top: number;
  bottom: number;
  /// The room between sheets.
  gap: number;
}

/// How sheets are drawn and how tall their parts are.
export interface PageShape {
  separator: "none" | "dashed" | "full";
  sizes: PageSizes;
}

/// A page shape with, optionally, where pages begin and what is known about them.
export interface PagesRecord extends PageShape {
  /// Ascending offsets at which pages 2, 3, ... begin.
  starts?: number[];
  /// The starts are final only before this offset.
  until?: number;
  forced?: number[];
  /// [line start, next line start, distance in zoom-1 px] of consecutive lines on one page.
  heights?: [number, number, number][];
  fills?: number[];
}

/// The running header and footer: the rows, the values their placeholders take and where the
/// rows sit (px at zoom 1).
export interface RunningRecord {
  header: RunningRow | null;
  footer: RunningRow | null;
  first: { header: RunningRow | null; footer: RunningRow | null } | null;
  values: Record<string, unknown>;
  headings: { text: string; level: number; page: number }[];
  distances: { header: number; footer: number };
}

export const setPages = StateEffect.define<PagesRecord | null>();
/// Null holds measuring corrections; a list gives the new forced break offsets.
export const forceBreaks = StateEffect.define<number[] | null>();
export const setRunning = StateEffect.define<RunningRecord | null>();
export const setFills = StateEffect.define<number[]>();
export const moveBreaks = StateEffect.define<{
  starts?: number[];
  fills?: number[];
  bases?: (number | null)[];
  dirty?: [number, number];
  doc: Text;
  pages: PagesRecord;
}>();
export const setBases = StateEffect.define<{ bases: (number | null)[]; doc: Text; pages: PagesRecord }>();
