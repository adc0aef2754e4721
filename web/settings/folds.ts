// The folding memory of the sidebars' sections and groups, and the accent-blind search match.
import { asRecord } from "./records";
import { readStored, writeStored } from "./stored";

/// The remembered state of a section or group (true folded), or the fallback.
export function foldOf(key: string, name: string, fallback: boolean): boolean {
  const value = asRecord(readStored<unknown>(key, {}))[name];
  return typeof value === "boolean" ? value : fallback;
}

/// Remembers fold states, keeping only those that differ from the initial state; returns the record.
export function keepFolds(
  key: string,
  { folds, isFoldedAtFirst, kept }: { folds: Record<string, boolean>; isFoldedAtFirst: boolean; kept?: Record<string, boolean> },
): Record<string, boolean> {
  const record = { ...(kept ?? (asRecord(readStored<unknown>(key, {})) as Record<string, boolean>)) };
  for (const [name, isFolded] of Object.entries(folds)) {
    if (isFolded === isFoldedAtFirst) delete record[name];
    else record[name] = isFolded;
  }
  writeStored(key, record);
  return record;
}

const folded = (text: string) =>
  text
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .normalize("NFC")
    .toLowerCase();

/// Whether every word of the query occurs in the title, ignoring accents and case.
export function matchesQuery(title: string | null | undefined, query: string): boolean {
  if (!title) return false;
  const inside = folded(title);
  return folded(query)
    .split(/\s+/)
    .filter((piece) => piece !== "")
    .every((piece) => inside.includes(piece));
}
