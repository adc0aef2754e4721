// The page's half of the recent files: the list in local storage, pushed to the native side for
// the menu and taken from it when another window changed it.
import type { Platform } from "../platform/types";
import { nameOf } from "./formats";

/// One recent file.
export interface Recent {
  path: string;
  name: string;
}

/// The local-storage key of the list.
export const recentKey = "files.recent";

/// The most entries the list holds.
export const recentLimit = 10;

/// The page's local storage as the list uses it.
export interface RecentStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

/// What the recent list needs of the facade.
export type RecentHost = Pick<Platform, "recentFiles" | "setRecent" | "onRecent" | "shot">;

/// The entries of a value that are well-formed `Recent` records.
export function recentsOf(value: unknown): Recent[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter((entry): entry is Recent => typeof entry?.path === "string" && typeof entry?.name === "string")
    .map(({ path, name }) => ({ path, name }))
    .slice(0, recentLimit);
}

/// The list after a path was shown or saved: it goes first, once, and the list keeps ten.
export function withRecent(list: readonly Recent[], path: string): Recent[] {
  return [{ path, name: nameOf(path) }, ...list.filter((entry) => entry.path !== path)].slice(0, recentLimit);
}

const ignore = () => undefined;

/// The recent list of one window.
export class RecentFiles {
  recent: Recent[];
  readonly #host: RecentHost;
  readonly #storage: RecentStorage | null;
  readonly #onRecent: (list: Recent[]) => void;

  constructor(host: RecentHost, storage: RecentStorage | null, onRecent: (list: Recent[]) => void) {
    this.#host = host;
    // A screenshot window neither reads nor writes the user's list.
    this.#storage = host.shot ? null : storage;
    this.#onRecent = onRecent;
    this.recent = this.#read();
  }

  #read(): Recent[] {
    try {
      return recentsOf(JSON.parse(this.#storage?.getItem(recentKey) ?? "[]"));
    } catch {
      return [];
    }
  }

  /// Shows the stored list, then takes the native list, or seeds it when there is none yet.
  async start(): Promise<void> {
    this.#onRecent(this.recent);
    void this.#host.onRecent((list) => this.takeRecent(recentsOf(list))).catch(ignore);
    let native: unknown;
    try {
      native = await this.#host.recentFiles();
    } catch {
      // Without the native list this window's may be older than another's: it must not replace it.
      return;
    }
    if (Array.isArray(native)) this.takeRecent(recentsOf(native));
    else this.setRecent(this.recent);
  }

  /// Puts a path shown or saved first.
  addRecent(path: string | null): void {
    if (path === null || this.recent[0]?.path === path) return;
    this.setRecent(withRecent(this.recent, path));
  }

  /// Takes a path out of the list (one that failed to open).
  removeRecent(path: string): void {
    if (this.recent.some((entry) => entry.path === path)) this.setRecent(this.recent.filter((entry) => entry.path !== path));
  }

  /// Takes a list and hands it to the native side.
  setRecent(list: Recent[]): void {
    this.takeRecent(list);
    void this.#host.setRecent(list).catch(ignore);
  }

  /// Holds a list, stores it when it changed, and shows it.
  takeRecent(list: Recent[]): void {
    this.recent = list;
    const text = JSON.stringify(list);
    try {
      if (this.#storage && this.#storage.getItem(recentKey) !== text) this.#storage.setItem(recentKey, text);
    } catch {
      // A full or refused storage only forgets the list at the next start.
    }
    this.#onRecent(list);
  }
}
