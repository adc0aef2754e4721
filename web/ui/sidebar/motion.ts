// How sidebars move when they show, hide or swap: which timing a change takes, how far a
// sidebar slides, and when two sidebars on one side swap instead of sliding past each other.
import { timings, type Timing } from "../kit/metrics";

/// A slide is never shorter than this, so a sidebar far from the text still visibly moves.
export const minimumSlide = 120;

/// The gradual state, in which widths and paddings transition instead of sliding, lasts this long.
export const gradualMs = 325;

/// A sidebar before and after a change.
export type Toggle = { key: string; side: "left" | "right"; width: number; wasShown: boolean; isShown: boolean };

/// A swap on one side: the coming sidebar takes the going one's place on a shared background.
export type Swap = { side: "left" | "right"; coming: string; going: string; from: number; width: number };

/// The sidebars whose visibility changed.
export function toggledOf(sidebars: readonly Toggle[]): Toggle[] {
  return sidebars.filter((sidebar) => sidebar.wasShown !== sidebar.isShown);
}

/// The swap of a change: on one side exactly one toggled sidebar shows and one hides.
export function swapOf(sidebars: readonly Toggle[]): Swap | null {
  const toggled = toggledOf(sidebars);
  for (const side of ["left", "right"] as const) {
    const coming = toggled.filter((sidebar) => sidebar.side === side && sidebar.isShown);
    const going = toggled.filter((sidebar) => sidebar.side === side && !sidebar.isShown);
    if (coming.length === 1 && going.length === 1)
      return { side, coming: coming[0].key, going: going[0].key, from: going[0].width, width: coming[0].width };
  }
  return null;
}

/// The timing of a change: a swap's, closing when everything toggled hides, standard otherwise.
export function timingOf(sidebars: readonly Toggle[], isSwap: boolean): Timing {
  if (isSwap) return timings.swap;
  const toggled = toggledOf(sidebars);
  return toggled.length > 0 && toggled.every((sidebar) => !sidebar.isShown) ? timings.closing : timings.standard;
}

/// How far a showing or hiding sidebar slides: its full width when another sidebar on its side
/// stays or still moves, else only as far as it takes to reach the text from its edge.
export function slideDistance(width: number, anchorGap: number, isBesideOther: boolean): number {
  if (isBesideOther) return width;
  return Math.min(width, Math.max(minimumSlide, width - anchorGap));
}
