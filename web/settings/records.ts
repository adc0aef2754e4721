// Plain-record helpers of the settings: merging over defaults and changing one path so that
// only differences from the defaults stay.
import { cloneSettings, deletePath, getPath, isSettingsObject, pathsOf, setPath } from "../document";

/// A plain settings record.
export type Plain = Record<string, unknown>;

/// The value as a record, or an empty record when it is not one (a stored value of the wrong shape).
export function asRecord(value: unknown): Plain {
  return isSettingsObject(value) ? (value as Plain) : {};
}

/// A copy of `lower` with every non-null leaf of each upper record written over it.
export function merged(lower: unknown, ...uppers: unknown[]): Plain {
  const out = cloneSettings(asRecord(lower));
  for (const upper of uppers) {
    for (const path of pathsOf(upper)) {
      const value = getPath(upper, path);
      if (value !== null && value !== undefined) setPath(out, path, cloneSettings(value));
    }
  }
  return out;
}

/// Whether two setting values are the same: equal plain values, or lists with the same JSON text.
export function sameValue(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  return JSON.stringify(a) === JSON.stringify(b);
}

/// A copy of the record with the path written, or deleted (pruning emptied parents) when the
/// value is null or equal to the default.
export function withChange(record: unknown, path: string, value: unknown, fallback: unknown): Plain {
  const out = cloneSettings(asRecord(record));
  if (value === null || value === undefined || sameValue(value, fallback)) deletePath(out, path);
  else setPath(out, path, cloneSettings(value));
  return out;
}

/// Whether a record holds any leaf.
export function hasLeaves(record: unknown): boolean {
  return pathsOf(record).length > 0;
}

/// A function that returns the same record object while the JSON text of its input is unchanged.
export function stableRecord(): (value: Plain) => Plain {
  let text: string | null = null;
  let last: Plain = {};
  return (value) => {
    const next = JSON.stringify(value);
    if (next !== text) {
      text = next;
      last = value;
    }
    return last;
  };
}
