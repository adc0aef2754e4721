// Column widths while a table border is dragged: the codes of the columns beside an inner border,
// or of all resizing columns for an outer one, out of a full width of 60 units.
import { fullWidth } from "./model";

/// The smallest width code a resized column keeps.
export const smallestCode = 4;

/// Shares `total` units out by weights, largest remainder first: each entry with a weight gets at
/// least `least` (zero weights get 0). The result never exceeds the total while the floors fit,
/// and the loop always ends: when the floors alone pass the total, units come back from the
/// entries above the floor, largest first.
export function apportion(total: number, weights: readonly number[], least = smallestCode): number[] {
  const sum = weights.reduce((s, w) => s + Math.max(w, 0), 0);
  if (sum <= 0 || total <= 0) return weights.map(() => 0);
  const exact = weights.map((w) => (Math.max(w, 0) / sum) * total);
  const shares = exact.map((x, i) => (weights[i] > 0 ? Math.max(Math.floor(x), least) : 0));
  const byRemainder = exact.map((x, i) => ({ i, rest: x - Math.floor(x) })).filter(({ i }) => weights[i] > 0);
  byRemainder.sort((a, b) => b.rest - a.rest || a.i - b.i);
  let left = total - shares.reduce((s, x) => s + x, 0);
  for (let k = 0; left > 0 && byRemainder.length > 0; k++, left--) shares[byRemainder[k % byRemainder.length].i]++;
  // Over the total: units come back from the entries above the floor, then (when the floors
  // alone pass it) from the widest entries.
  for (const floor of [least, 0]) {
    while (left < 0) {
      let widest = -1;
      shares.forEach((x, i) => {
        if (x > floor && (widest < 0 || x > shares[widest])) widest = i;
      });
      if (widest < 0) break;
      shares[widest]--;
      left++;
    }
  }
  return shares;
}

/// A table being resized: the drawn widths of its columns (px), their width codes and one unit in px.
export interface ResizeStart {
  widths: readonly number[];
  codes: readonly number[];
  unit: number;
}

/// The starting width units: fit columns that do not resize stay fit (1); other columns keep their
/// code when drawn at it, else take their drawn width, scaled down to the room the fit columns leave.
export function startingUnits(start: ResizeStart, resizing: readonly boolean[]): number[] {
  const { widths, codes, unit } = start;
  const units = codes.map((code, i) => {
    if (code === 1 && !resizing[i]) return 1;
    if (code > 1 && Math.abs(widths[i] - code * unit) <= 0.5) return code;
    return Math.max(Math.round(widths[i] / unit), smallestCode);
  });
  const fit = units.map((u, i) => u === 1 && codes[i] === 1 && !resizing[i]);
  const fitUnits = widths.reduce((s, w, i) => (fit[i] ? s + w / unit : s), 0);
  const room = fullWidth - Math.round(fitUnits);
  const others = units.reduce((s, u, i) => (fit[i] ? s : s + u), 0);
  if (others <= Math.floor(fullWidth - fitUnits)) return units;
  const scaled = apportion(
    Math.max(room, 0),
    units.map((u, i) => (fit[i] ? 0 : u)),
  );
  return units.map((u, i) => (fit[i] ? 1 : scaled[i]));
}

/// The columns an outer border resizes: every column that is not fit, or all when all are fit.
export function outerResizing(codes: readonly number[]): boolean[] {
  const allFit = codes.every((c) => c === 1);
  return codes.map((c) => allFit || c !== 1);
}

/// The units after moving the inner border right of `column` to `distance` px from that column's left edge.
export function innerBorderUnits(units: readonly number[], column: number, distance: number, unit: number): number[] {
  const pair = units[column] + units[column + 1];
  const left = Math.min(Math.max(Math.round(distance / unit), smallestCode), pair - smallestCode);
  const out = [...units];
  out[column] = left;
  out[column + 1] = pair - left;
  return out;
}

/// The units after moving an outer border so the table is `width` px wide.
export function outerBorderUnits(units: readonly number[], resizing: readonly boolean[], width: number, unit: number): number[] {
  const fixed = units.reduce((s, u, i) => (resizing[i] ? s : s + (u === 1 ? 0 : u)), 0);
  const count = resizing.filter(Boolean).length;
  if (count === 0) return [...units];
  const low = smallestCode * count;
  const high = Math.max(fullWidth - fixed, low);
  const clamp = (v: number) => Math.min(Math.max(v, low), high);
  const target = clamp(Math.round(width / unit) - fixed);
  const weights = units.map((u, i) => (resizing[i] ? Math.max(u, 1) : 0));
  const weightSum = weights.reduce((s, w) => s + w, 0);
  // Of the target and its near neighbours, the first whose proportional shares are all near whole numbers.
  const candidates = [target, target - 1, target + 1, target - 2, target + 2].map(clamp);
  const isWhole = (value: number) =>
    weights.every((w) => w === 0 || Math.abs((w / weightSum) * value - Math.round((w / weightSum) * value)) <= 0.02);
  const chosen = candidates.find(isWhole) ?? target;
  const shares = apportion(chosen, weights);
  return units.map((u, i) => (resizing[i] ? shares[i] : u));
}
