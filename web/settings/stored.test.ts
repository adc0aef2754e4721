import { describe, expect, it, vi } from "vitest";
import { createStored, sharedKeys } from "./stored";

function memory(entries: Record<string, string> = {}) {
  const store = new Map(Object.entries(entries));
  return {
    store,
    getItem: vi.fn((key: string) => store.get(key) ?? null),
    setItem: vi.fn((key: string, text: string) => void store.set(key, text)),
  };
}

function setUp(entries: Record<string, string> = {}, isShot = false) {
  const storage = memory(entries);
  const share = vi.fn(async (_key: string, _value: unknown) => null);
  return { storage, share, ...createStored({ storage: () => storage, isShot: () => isShot, share }) };
}

describe("reading stored settings", () => {
  it.each([
    ["a stored record", '{"a":1}', { a: 1 }],
    ["a stored false", "false", false],
    ["a stored null", "null", "fallback"],
    ["text that is not JSON", "{oops", "fallback"],
    ["no stored text", undefined, "fallback"],
  ])("gives %s as %j", (_, text, value) => {
    const { readStored } = setUp(text === undefined ? {} : { key: text });
    expect(readStored<unknown>("key", "fallback")).toEqual(value);
  });

  it("reads nothing in a screenshot window", () => {
    const { readStored, storage } = setUp({ key: "1" }, true);
    expect(readStored("key", 0)).toBe(0);
    expect(storage.getItem).not.toHaveBeenCalled();
  });

  it("gives a stored word only when it is one of the words", () => {
    const { readStoredChoice } = setUp({ good: '"page"', bad: '"poster"', number: "3" });
    const words = ["text", "markdown", "page"] as const;
    expect([readStoredChoice("good", words), readStoredChoice("bad", words), readStoredChoice("number", words)]).toEqual([
      "page",
      "text",
      "text",
    ]);
  });

  it("falls back when the storage itself refuses", () => {
    const { readStored } = createStored({
      storage: () => {
        throw new Error("SecurityError");
      },
      isShot: () => false,
      share: vi.fn(),
    });
    expect(readStored("key", 7)).toBe(7);
  });
});

describe("writing stored settings", () => {
  it("stores the JSON text and shares exactly the shared keys", () => {
    const { writeStored, storage, share } = setUp();
    for (const key of [...sharedKeys, "outline.width", "files.recent"]) writeStored(key, { key });
    expect(storage.store.get("outline.width")).toBe('{"key":"outline.width"}');
    expect(share.mock.calls.map(([key]) => key)).toEqual([
      "app.settings",
      "editor.settings",
      "editor.defaults",
      "defaults.settings",
      "app.isExperimental",
      "update.quiet",
      "terms.accepted",
      "terms.later",
    ]);
    expect(share).toHaveBeenCalledWith("app.settings", { key: "app.settings" });
  });

  it("neither writes nor shares a value whose text is already stored", () => {
    const { writeStored, storage, share } = setUp({ "app.settings": '{"a":1}' });
    writeStored("app.settings", { a: 1 });
    expect(storage.setItem).not.toHaveBeenCalled();
    expect(share).not.toHaveBeenCalled();
  });

  it("writes and shares nothing in a screenshot window", () => {
    const { writeStored, storage, share } = setUp({}, true);
    writeStored("app.settings", { a: 1 });
    expect(storage.setItem).not.toHaveBeenCalled();
    expect(share).not.toHaveBeenCalled();
  });

  it("ignores a full storage and a failed share", async () => {
    const share = vi.fn(() => Promise.reject("no windows"));
    const { writeStored } = createStored({
      storage: () => ({
        getItem: () => null,
        setItem: () => {
          throw new Error("QuotaExceededError");
        },
      }),
      isShot: () => false,
      share,
    });
    expect(() => writeStored("app.settings", { a: 1 })).not.toThrow();
    expect(share).toHaveBeenCalledOnce();
  });
});

describe("reading the stored value afresh", () => {
  it("reads what another window stored since", () => {
    const { readFresh, storage } = setUp({ "app.settings": '{"a":1}' });
    storage.store.set("app.settings", '{"a":2}');
    expect(readFresh("app.settings", {}, { a: 1 })).toEqual({ a: 2 });
    storage.store.delete("app.settings");
    expect(readFresh("app.settings", {}, { a: 1 })).toEqual({});
  });

  it("keeps the window's own value where no storage is read", () => {
    expect(setUp({ "app.settings": '{"a":2}' }, true).readFresh("app.settings", {}, { a: 1 })).toEqual({ a: 1 });
    const none = createStored({ storage: () => null, isShot: () => false, share: vi.fn() });
    expect(none.readFresh("app.settings", {}, { a: 1 })).toEqual({ a: 1 });
  });
});
