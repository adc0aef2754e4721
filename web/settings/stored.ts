import platform from "../platform";
import type { Scene } from "../platform/types";
import { sceneRead } from "./scene";

/// The keys whose changes every open window takes over; all other keys stay with their window.
export const sharedKeys: ReadonlySet<string> = new Set([
  "app.settings",
  "editor.settings",
  "editor.defaults",
  "defaults.settings",
  "app.isExperimental",
  "update.quiet",
  "terms.accepted",
  "terms.later",
]);

/// What the storage operations need: the user's storage, whether the window is a screenshot
/// window, and the way to tell the other windows.
export interface StoreEnvironment {
  storage: () => Pick<Storage, "getItem" | "setItem"> | null | undefined;
  isShot: () => boolean;
  /// The screenshot scene whose values a screenshot window reads instead.
  scene?: () => Scene | null;
  share: (key: string, value: unknown) => Promise<unknown>;
}

/// The three storage operations over an environment.
export interface StoredSettings {
  /// The value stored under a key, or the fallback when there is none or it cannot be read.
  readStored<T>(key: string, fallback: T): T;
  /// The stored word when it is one of the words, else the first word.
  readStoredChoice<W extends string>(key: string, words: readonly W[]): W;
  /// Stores a value and, for a shared key, tells the other windows.
  writeStored(key: string, value: unknown): void;
  /// The value stored now under a key (the fallback when none can be read), or `current` where
  /// the storage is not this window's to read (screenshot windows, no storage).
  readFresh<T>(key: string, fallback: T, current: T): T;
}

/// Builds the storage operations; screenshot windows neither read nor write the user's storage.
export function createStored(environment: StoreEnvironment): StoredSettings {
  function readStored<T>(key: string, fallback: T): T {
    if (environment.isShot()) return sceneRead(environment.scene?.() ?? {}, key, fallback);
    try {
      const text = environment.storage()?.getItem(key);
      if (text === null || text === undefined) return fallback;
      const value = JSON.parse(text) as T | null;
      return value === null ? fallback : value;
    } catch {
      return fallback;
    }
  }

  return {
    readStored,
    readFresh<T>(key: string, fallback: T, current: T): T {
      if (environment.isShot()) return current;
      try {
        if (!environment.storage()) return current;
      } catch {
        return current;
      }
      return readStored(key, fallback);
    },
    readStoredChoice<W extends string>(key: string, words: readonly W[]): W {
      const value = readStored<unknown>(key, null);
      return words.includes(value as W) ? (value as W) : words[0];
    },
    writeStored(key, value) {
      if (environment.isShot()) return;
      const text = JSON.stringify(value ?? null);
      try {
        const storage = environment.storage();
        if (storage?.getItem(key) === text) return;
        storage?.setItem(key, text);
      } catch {
        // A full or refused storage keeps the window's new state all the same.
      }
      if (sharedKeys.has(key)) environment.share(key, value ?? null).catch(() => undefined);
    },
  };
}

function localStore(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

const stored = createStored({
  storage: localStore,
  isShot: () => platform.shot !== null,
  scene: () => platform.shot,
  share: (key, value) => platform.shareSetting(key, value),
});

/// The value stored under a key, or the fallback.
export const readStored = stored.readStored;
/// The stored word when it is one of the words, else the first word.
export const readStoredChoice = stored.readStoredChoice;
/// Stores a value and shares it when its key is shared.
export const writeStored = stored.writeStored;
/// The value stored now under a key, or the window's own where it reads no storage.
export const readFresh = stored.readFresh;
/// The storage operations of this page, bound to its local storage.
export const pageStored: StoredSettings = stored;
