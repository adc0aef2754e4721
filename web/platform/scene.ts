import type { Scene } from "./types";

/// The session-storage key under which a preview window finds its scene.
export const sceneKey = "develop.scene";

/// Where a scene can come from: the global the native side fills, and session storage.
export interface SceneSource {
  __LUMISORIA_SHOT__?: unknown;
  sessionStorage?: Pick<Storage, "getItem" | "removeItem">;
}

function asScene(value: unknown): Scene | null {
  return value !== null && typeof value === "object" && !Array.isArray(value) ? (value as Scene) : null;
}

function storedScene(storage: SceneSource["sessionStorage"]): Scene | null {
  let text: string | null = null;
  try {
    text = storage?.getItem(sceneKey) ?? null;
    // Read once: a reload of the page finds no scene.
    if (text !== null) storage?.removeItem(sceneKey);
  } catch {
    return null;
  }
  if (text === null) return null;
  try {
    return asScene(JSON.parse(text));
  } catch {
    return null;
  }
}

/// The screenshot scene of this page: the native side's global, else the stored one, else null.
export function readScene(source: SceneSource): Scene | null {
  return asScene(source.__LUMISORIA_SHOT__) ?? storedScene(source.sessionStorage);
}
