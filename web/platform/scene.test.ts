import { describe, expect, it } from "vitest";
import { readScene, sceneKey } from "./scene";

function storage(entries: Record<string, string>) {
  const store = new Map(Object.entries(entries));
  return {
    store,
    getItem: (key: string) => store.get(key) ?? null,
    removeItem: (key: string) => void store.delete(key),
  };
}

describe("readScene", () => {
  it("takes the native side's global first and leaves session storage alone", () => {
    const session = storage({ [sceneKey]: '{"document":"/b.md"}' });
    expect(readScene({ __LUMISORIA_SHOT__: { document: "/a.md" }, sessionStorage: session })).toEqual({ document: "/a.md" });
    expect(session.store.has(sceneKey)).toBe(true);
  });

  it("reads the stored scene once and removes it", () => {
    const session = storage({ [sceneKey]: '{"platform":"windows","scrollbars":false}' });
    expect(readScene({ sessionStorage: session })).toEqual({ platform: "windows", scrollbars: false });
    expect(session.store.has(sceneKey)).toBe(false);
    expect(readScene({ sessionStorage: session })).toBeNull();
  });

  it.each(["{broken", "3", "null", '["a"]'])("gives no scene for the stored text %j, and removes it", (text) => {
    const session = storage({ [sceneKey]: text });
    expect(readScene({ sessionStorage: session })).toBeNull();
    expect(session.store.has(sceneKey)).toBe(false);
  });

  it("gives no scene in an ordinary window", () => {
    expect(readScene({ sessionStorage: storage({}) })).toBeNull();
    expect(readScene({})).toBeNull();
  });
});
