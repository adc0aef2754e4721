import { afterEach, describe, expect, it } from "vitest";
import { applyLanguage } from "./language";
import { languageCode, say, setCurrentLanguage, setSystemLanguages } from "./words.svelte";

afterEach(() => {
  setCurrentLanguage("en");
  setSystemLanguages(null);
});

function sinks(send: (code: string) => unknown = () => undefined) {
  const frames: (() => void)[] = [];
  const sent: string[] = [];
  const lang: string[] = [];
  return {
    frames,
    sent,
    lang,
    sinks: {
      sendLanguage: (code: string) => {
        sent.push(code);
        return send(code);
      },
      setDocumentLanguage: (code: string) => lang.push(code),
      nextFrame: (callback: () => void) => frames.push(callback),
    },
    flush() {
      while (frames.length) frames.shift()!();
    },
  };
}

describe("applyLanguage", () => {
  it("switches at once and tells the native side two frames later", () => {
    setSystemLanguages(["ja-JP"]);
    const page = sinks();
    expect(applyLanguage("auto", page.sinks)).toBe("ja");
    expect(languageCode()).toBe("ja");
    expect(say("messages.cancel")).toBe("キャンセル");
    expect(page.lang).toEqual(["ja"]);
    expect(page.sent).toEqual([]);
    page.frames.shift()!();
    expect(page.sent).toEqual([]);
    page.flush();
    expect(page.sent).toEqual(["ja"]);
  });

  it("ignores a failing sender", async () => {
    const throwing = sinks(() => {
      throw new Error("no bridge");
    });
    applyLanguage("de", throwing.sinks);
    expect(() => throwing.flush()).not.toThrow();
    const rejecting = sinks(() => Promise.reject(new Error("refused")));
    applyLanguage("de", rejecting.sinks);
    rejecting.flush();
    await Promise.resolve();
    expect(languageCode()).toBe("de");
  });

  it("gives English for a language without a catalogue", () => {
    const page = sinks();
    expect(applyLanguage("fr", page.sinks)).toBe("en");
    page.flush();
    expect(page.sent).toEqual(["en"]);
  });
});
