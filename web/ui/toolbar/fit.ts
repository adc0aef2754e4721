// Which toolbar buttons fit: the groups fold into small menus one button at a time, in a fixed
// order, with a little hysteresis so that the row never overflows and never flickers.

/// The toolbar's folding groups.
export type GroupName = "headings" | "structures" | "inlines" | "inserts" | "files" | "views";

/// The order the groups fold in.
export const foldOrder: readonly GroupName[] = Object.freeze(["headings", "inlines", "files", "views", "inserts", "structures"]);

/// The room kept free beside the buttons, and the extra room asked for before unfolding.
export const air = 36;
export const unfoldAir = 4;
/// The gaps between sections and between groups while nothing is folded.
export const defaultGap = 18;

/// The buttons per group.
export type Counts = Record<GroupName, number>;

/// A group at a fold level.
export type GroupState = {
  count: number;
  shown: number;
  folded: number;
  isFolded: boolean;
  isMerged: boolean;
  isMenuShown: boolean;
  isJoined: boolean;
};

/// The folding steps: each group's name once per button, in fold order, then the two merges.
export function foldSteps(counts: Counts): GroupName[] {
  const steps: GroupName[] = [];
  for (const group of foldOrder) for (let i = 0; i < counts[group]; i++) steps.push(group);
  steps.push("inserts", "structures");
  return steps;
}

/// Every group's state after the first `fold` steps.
export function groupStates(counts: Counts, fold: number): Record<GroupName, GroupState> {
  const applied = foldSteps(counts).slice(0, fold);
  const out = {} as Record<GroupName, GroupState>;
  for (const group of foldOrder) {
    const count = counts[group];
    const folded = applied.filter((step) => step === group).length;
    const shown = Math.max(0, count - folded);
    const isMerged = folded > count;
    const isMenuShown = shown < count && !isMerged;
    out[group] = { count, shown, folded, isFolded: folded > 0, isMerged, isMenuShown, isJoined: isMenuShown && shown > 0 };
  }
  return out;
}

/// The sizes the row is measured with.
export type RowSizes = {
  /// A plain button and a button with a menu chevron.
  button: number;
  menu: number;
  /// The buttons of the start section's groups before the files (the outline toggle).
  startGroups: readonly number[];
  /// The buttons of the end section's groups after the views (note, right sidebars, toggle).
  endGroups: readonly number[];
};

/// A section's width without gaps, and its number of gaps.
export type SectionWidth = { content: number; gaps: number };

/// The three sections' widths at a fold level.
export type RowWidth = { start: SectionWidth; centre: SectionWidth; end: SectionWidth };

function section(widths: readonly number[]): SectionWidth {
  const shown = widths.filter((w) => w > 0);
  return { content: shown.reduce((a, b) => a + b, 0), gaps: Math.max(0, shown.length - 1) };
}

/// The sections' widths at a fold level.
export function rowWidths(counts: Counts, fold: number, sizes: RowSizes): RowWidth {
  const groups = groupStates(counts, fold);
  const { button, menu } = sizes;
  const widthOf = (group: GroupName) => groups[group].shown * button + (groups[group].isMenuShown ? menu : 0);
  // Open and save stay; new and the copy menu go into the open menu when files fold.
  const files = groups.files.shown > 0 ? button + menu + button + menu : menu + button;
  const views = groups.views.count === 0 ? 0 : groups.views.shown > 0 ? groups.views.count * button : menu;
  return {
    start: section([...sizes.startGroups.map((n) => n * button), files]),
    centre: section((["headings", "structures", "inlines", "inserts"] as const).map(widthOf)),
    end: section([views, ...sizes.endGroups.map((n) => n * button)]),
  };
}

/// The row's width at a fold level without gaps, and its number of gaps (the two between the
/// sections included).
export function rowWidth(counts: Counts, fold: number, sizes: RowSizes): SectionWidth {
  const { start, centre, end } = rowWidths(counts, fold, sizes);
  return { content: start.content + centre.content + end.content, gaps: start.gaps + centre.gaps + end.gaps + 2 };
}

const singles: readonly GroupName[] = ["headings", "inlines", "inserts", "structures"];

/// The fold level for a room: the first that fits without a one-button menu; every step when none fits.
export function chooseFold(input: { room: number; counts: Counts; sizes: RowSizes; current: number; foldedRoom: number }): number {
  const { room, counts, sizes, current, foldedRoom } = input;
  const steps = foldSteps(counts).length;
  for (let level = 0; level <= steps; level++) {
    const groups = groupStates(counts, level);
    if (singles.some((group) => groups[group].folded === 1 && groups[group].count > 1)) continue;
    const { content, gaps } = rowWidth(counts, level, sizes);
    const isUnfolding = level < current;
    if (content + gaps * defaultGap + air + (isUnfolding ? unfoldAir : 0) > room) continue;
    if (isUnfolding && room < foldedRoom + unfoldAir) continue;
    return level;
  }
  return steps;
}

/// The gaps and the centre section's left edge at a fold level.
export function spacing(room: number, counts: Counts, sizes: RowSizes, fold: number): { gap: number; centreLeft: number } {
  const widths = rowWidths(counts, fold, sizes);
  const width = (part: SectionWidth, gap: number) => part.content + part.gaps * gap;
  if (fold === 0) {
    // Centred in the row, shifted only as far as needed to keep half the air free beside it.
    const start = width(widths.start, defaultGap);
    const centre = width(widths.centre, defaultGap);
    const end = width(widths.end, defaultGap);
    const ideal = (room - centre) / 2;
    let left = Math.max(ideal, start + air / 2);
    if (left + centre > room - end - air / 2) left = Math.max(start + air / 2, room - end - air / 2 - centre);
    return { gap: defaultGap, centreLeft: left };
  }
  const { content, gaps } = rowWidth(counts, fold, sizes);
  const gap = Math.max(0, Math.min(defaultGap, Math.floor((room - content) / (gaps + 2))));
  return { gap, centreLeft: width(widths.start, gap) + gap };
}
