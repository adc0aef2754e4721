import type { Settings } from "./types";

type Plain = Record<string, unknown>;

function isRecord(value: unknown): value is Plain {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/// The member at a dotted path, or undefined as soon as a step is not an object.
export function getPath(target: unknown, path: string): unknown {
  let at: unknown = target;
  for (const step of path.split(".")) {
    if (!isRecord(at)) return undefined;
    at = at[step];
  }
  return at;
}

/// Stores a value at a dotted path, creating (or replacing non-object) members on the way.
export function setPath(target: Plain, path: string, value: unknown): void {
  const steps = path.split(".");
  let at = target;
  for (const step of steps.slice(0, -1)) {
    if (!isRecord(at[step])) at[step] = {};
    at = at[step] as Plain;
  }
  at[steps[steps.length - 1]] = value;
}

/// Deletes the member at a dotted path, then every parent left empty.
export function deletePath(target: Plain, path: string): void {
  const steps = path.split(".");
  const chain: Plain[] = [target];
  for (const step of steps.slice(0, -1)) {
    const next = chain[chain.length - 1][step];
    if (!isRecord(next)) return;
    chain.push(next);
  }
  delete chain[chain.length - 1][steps[steps.length - 1]];
  for (let i = chain.length - 1; i > 0; i--) {
    if (Object.keys(chain[i]).length > 0) break;
    delete chain[i - 1][steps[i - 1]];
  }
}

/// The dotted paths of every non-object leaf (null and lists count as leaves).
export function pathsOf(target: unknown, prefix = ""): string[] {
  if (!isRecord(target)) return [];
  const out: string[] = [];
  for (const [key, value] of Object.entries(target)) {
    const path = prefix ? `${prefix}.${key}` : key;
    if (isRecord(value)) out.push(...pathsOf(value, path));
    else if (value !== undefined) out.push(path);
  }
  return out;
}

/// A deep copy of plain settings data.
export function cloneSettings<T = Settings>(value: T): T {
  return value === undefined ? value : (JSON.parse(JSON.stringify(value)) as T);
}

/// Whether a value is a plain (non-list) object.
export function isSettingsObject(value: unknown): value is Settings {
  return isRecord(value);
}
