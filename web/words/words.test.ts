import { afterEach, describe, expect, it } from "vitest";
import { fillPlaceholders, matchLanguage as matchAmong, withoutAccessKey } from "./lookup";
import {
  andList,
  englishWord,
  hasWord,
  joinList,
  languageCode,
  languageName,
  liveName,
  lookupWord,
  lostList,
  matchLanguage,
  menuLabel,
  resolveLanguage,
  say,
  setCurrentLanguage,
  setSystemLanguages,
  withShortcut,
} from "./words.svelte";

afterEach(() => {
  setCurrentLanguage("en");
  setSystemLanguages(null);
});

describe("say", () => {
  it.each([
    ["about.version", { version: "1.0.0" }, "Version 1.0.0"],
    ["about.version", {}, "Version {version}"],
    ["about.version", { version: null }, "Version {version}"],
    ["menu.about", {}, "&About Lumisoria"],
    ["outline", {}, "Outline"],
    ["no.such.key", { app: "x" }, "no.such.key"],
    ["toolbar.colors", {}, "toolbar.colors"],
    ["find.of", { current: 2, count: 5 }, "2 of 5"],
  ])("%s with %j gives %j", (key, values, text) => {
    expect(say(key, values)).toBe(text);
  });

  it("fills each placeholder once, never the text of a value", () => {
    expect(say("messages.problems.font", { family: "{app} {family}" })).toBe("The font “{app} {family}” was not found.");
    expect(fillPlaceholders("{a} {b}", { a: "{b}", b: "{a}" }, "L")).toBe("{b} {a}");
    expect(fillPlaceholders("{app}", { app: "Other" }, "L")).toBe("Other");
  });

  it("shows a placeholder inside literal braces", () => {
    expect(fillPlaceholders("{{{name}}}", { name: "title" }, "L")).toBe("{{title}}");
    expect(fillPlaceholders("{{name}}", {}, "L")).toBe("{{name}}");
  });

  it("follows the current language", () => {
    setCurrentLanguage("de");
    expect(say("about.version", { version: "2" })).toBe("Version 2");
    expect(say("messages.cancel")).toBe("Abbrechen");
    setCurrentLanguage("ja");
    expect(say("messages.cancel")).toBe("キャンセル");
    expect(languageCode()).toBe("ja");
  });

  it("reports whether a key has a text", () => {
    expect(hasWord("messages.cancel")).toBe(true);
    expect(hasWord("toolbar.colors")).toBe(false);
    expect(hasWord("nothing")).toBe(false);
  });
});

describe("lookupWord and englishWord", () => {
  it("falls back to English only where the current catalogue has no node", () => {
    setCurrentLanguage("de");
    expect(lookupWord("app.appearance.language.auto")).toBe("Auto");
    expect(lookupWord("page.orientation.portrait")).toBe("Hochformat");
    expect(lookupWord("params.nothing")).toBeUndefined();
  });

  it("reads the Auto entry from English in every language", () => {
    for (const code of ["de", "ja", "en"]) {
      setCurrentLanguage(code);
      expect(englishWord("app.appearance.language.auto")).toBe("Auto");
    }
    setCurrentLanguage("ja");
    expect(englishWord("ui.menu")).toBeTypeOf("object");
    expect(englishWord("page.size.a4.deeper")).toBeUndefined();
  });

  it("does not reach inherited object members", () => {
    expect(lookupWord("ui.toString")).toBeUndefined();
    expect(say("constructor")).toBe("constructor");
  });
});

describe("matchLanguage", () => {
  it.each([
    [["fr-FR", "de_AT"], "de"],
    [["pt-BR"], "en"],
    [["JA"], "ja"],
    [["ja-JP"], "ja"],
    [["EN_us", "de"], "en"],
    [[], "en"],
    [["de-CH-1996"], "de"],
    [["jav"], "en"],
  ])("%j gives %s", (tags, code) => {
    expect(matchLanguage(tags)).toBe(code);
  });

  it("prefers a whole-tag match among the given codes", () => {
    expect(matchAmong(["pt-br"], ["en", "pt", "pt-BR"])).toBe("pt-BR");
  });

  it("resolves the language setting", () => {
    setSystemLanguages(["fr-FR", "ja-JP"]);
    expect(resolveLanguage("auto")).toBe("ja");
    expect(resolveLanguage("de")).toBe("de");
    setSystemLanguages(["fr-FR"]);
    expect(resolveLanguage("auto")).toBe("en");
    expect(resolveLanguage("fr")).toBe("en");
  });

  it("sets only a language a catalogue has", () => {
    setCurrentLanguage("fr");
    expect(languageCode()).toBe("en");
  });
});

describe("labels and lists", () => {
  it("removes the access-key mark from menu labels", () => {
    expect(menuLabel("saveAs")).toBe("Save As…");
    setCurrentLanguage("de");
    expect(menuLabel("saveAs")).toBe("Speichern unter…");
    expect(menuLabel("open")).toBe("Öffnen…");
    expect(withoutAccessKey("Tom & Jerry &Go")).toBe("Tom & Jerry Go");
  });

  it("attaches a shortcut only when there is one", () => {
    expect(withShortcut("Save", "Ctrl+S")).toBe("Save (Ctrl+S)");
    expect(withShortcut("Save", "")).toBe("Save");
    expect(withShortcut("Save", null)).toBe("Save");
  });

  it.each([
    [[], ""],
    [["fonts"], "fonts"],
    [["a", "b"], "a and b"],
    [["a", "b", "c"], "a, b and c"],
  ])("andList of %j gives %j", (list, text) => {
    expect(andList(list)).toBe(text);
  });

  it("names lost features in the order given", () => {
    expect(lostList(["fonts", "colours", "images"])).toBe("fonts, colors and images");
    setCurrentLanguage("de");
    expect(lostList(["fonts", "images"])).toBe("Schriften und Bilder");
    setCurrentLanguage("ja");
    expect(joinList(["a", "b"])).toBe("a、b");
  });

  it("names languages in their own language", () => {
    expect(languageName("ja")).toBe("日本語");
    expect(languageName("de")).toBe("Deutsch");
    expect(languageName("fr")).toBe("fr");
  });

  it("gives live names that follow the language", () => {
    const row = liveName({ key: "cancel" }, () => say("messages.cancel"));
    expect(row.name).toBe("Cancel");
    setCurrentLanguage("de");
    expect(row.name).toBe("Abbrechen");
  });
});
