// The messages between the page and the layout worker, and the font table the worker keeps so
// that font files cross only once per worker.
import { coverageOf, type FontRecord } from "../fonts";
import type { PageHeading } from "./trace";
import type { FontFile } from "../write/pdf/types";
import type { LayoutOptions } from "./functions";

/// A role's font as it travels: its key alone once the worker has the files.
export type FontEntry = { key: number } | { key: number; files: FontRecord["files"]; lineFactor: number; ascent: number };

/// Page → worker.
export interface LayoutRequest {
  id: number;
  text: string;
  options: Omit<LayoutOptions, "fonts" | "faces"> & { fonts?: Record<string, FontEntry> };
}

/// What a layout gives the page.
export interface LayoutAnswer {
  starts: number[];
  forced: number[];
  margins: { top: number; bottom: number };
  headings: PageHeading[];
  heights: [number, number, number][];
}

/// Worker → page.
export type LayoutReply = ({ id: number } & LayoutAnswer) | { id: number; error: string };

/// Worker → page: a face the layout of request `id` needs that the program does not carry.
export interface FaceAsk {
  id: number;
  face: string;
}

/// Worker → page: its script has run and it takes requests.
export interface WorkerReady {
  ready: true;
}

/// Page → worker: the asked face's file, or why it could not be had.
export type FaceReply = { face: string; file: FontFile } | { face: string; error: string };

/// The worker's font records by key.
export class FontTable {
  #records = new Map<number, FontRecord>();

  /// Stores the records that came with files, then gives every role the record of its key; a role
  /// whose key is unknown has none.
  resolve(entries: Record<string, FontEntry> | undefined): Record<string, FontRecord> {
    const out: Record<string, FontRecord> = {};
    for (const [role, entry] of Object.entries(entries ?? {})) {
      if ("files" in entry)
        this.#records.set(entry.key, {
          files: entry.files,
          lineFactor: entry.lineFactor,
          ascent: entry.ascent,
          has: coverageOf(entry.files.normal),
        });
      const record = this.#records.get(entry.key);
      if (record) out[role] = record;
    }
    return out;
  }
}

/// The page's keys for font records sent to one worker; the same record keeps its key.
export class FontKeys {
  #keys = new Map<FontRecord, number>();
  #next: () => number;

  constructor(next: () => number) {
    this.#next = next;
  }

  /// The roles' entries: the files the first time a record goes to this worker, its key after.
  entries(fonts: Record<string, FontRecord> | undefined): Record<string, FontEntry> | undefined {
    if (!fonts) return undefined;
    const out: Record<string, FontEntry> = {};
    for (const [role, record] of Object.entries(fonts)) {
      if (!record) continue;
      const known = this.#keys.get(record);
      if (known !== undefined) {
        out[role] = { key: known };
        continue;
      }
      const key = this.#next();
      this.#keys.set(record, key);
      out[role] = { key, files: record.files, lineFactor: record.lineFactor, ascent: record.ascent };
    }
    return out;
  }
}
