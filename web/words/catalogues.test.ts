import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import JSON5 from "json5";
import { describe, expect, it } from "vitest";

const here = dirname(fileURLToPath(import.meta.url));

// The keys every English catalogue must have, one dotted key per line;
// a record's own name is written as the key `""`.
const expectedKeys = readFileSync(join(here, "keys.txt"), "utf8").split("\n").filter(Boolean);

// Read only from English, by the Auto entry of the language menu.
const englishOnly = "app.appearance.language.auto";

type Flat = Map<string, string>;

function flatten(node: unknown, path: string, into: Flat, file: string): Flat {
  if (typeof node !== "object" || node === null || Array.isArray(node)) {
    throw new Error(`${file}: ${path || "the document"} is neither a text nor a record`);
  }
  for (const [key, value] of Object.entries(node)) {
    const part = key === "" ? '""' : key;
    const at = path ? path + "." + part : part;
    if (typeof value === "string") into.set(at, value);
    else flatten(value, at, into, file);
  }
  return into;
}

function load(code: string): Flat {
  const file = code + ".json5";
  let parsed: unknown;
  try {
    parsed = JSON5.parse(readFileSync(join(here, file), "utf8"));
  } catch (error) {
    throw new Error(`${file} does not parse: ${error instanceof Error ? error.message : String(error)}`);
  }
  return flatten(parsed, "", new Map(), file);
}

const en = load("en");
const others = { de: load("de"), ja: load("ja") };

function placeholders(text: string): string[] {
  return [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();
}

// Texts that read the same as English on purpose: names, symbols and words the
// language shares with English. Anything else equal to English is a missing translation.
const sameAsEnglish: Record<string, string[]> = {
  de: [
    "groups.text",
    "groups.link",
    "groups.markdown",
    "page.size.a3",
    "page.size.a4",
    "page.size.a5",
    "page.size.b5",
    "colors.orange",
    "app.appearance.accent.system",
    "app.appearance.tones.original",
    "app.appearance.tones.neutral",
    "app.appearance.tones.warm",
    "app.appearance.topBars.original",
    "app.appearance.topBar.buttons.minimal",
    'app.appearance.palette.""',
    "app.appearance.palette.original",
    'app.functionality.editor.""',
    "ui.shortcut",
    "ui.separator",
    "ui.menu.app",
    "ui.menu.format",
    "ui.panels.format",
    "ui.formats.md",
    "ui.formats.textpack",
    "ui.formats.textbundle",
    "ui.formats.pdf",
    "ui.toolbar.link",
    "ui.toolbar.format",
    'ui.toolbar.code.""',
    'ui.toolbar.markdown.""',
    'ui.format.""',
    "ui.format.layout",
    "ui.format.params.points",
    "ui.format.params.space",
    "ui.settings.shortcuts.inserts.link",
    "ui.settings.about.version",
    "ui.settings.about.build",
    'ui.settings.update.""',
    "ui.about.version",
    "ui.messages.ok",
  ],
  ja: [
    "page.size.a3",
    "page.size.a4",
    "page.size.a5",
    "page.size.b5",
    "ui.menu.app",
    "ui.formats.md",
    "ui.formats.textpack",
    "ui.formats.textbundle",
    "ui.formats.pdf",
    "ui.messages.ok",
  ],
};

describe("message catalogues", () => {
  it("English has exactly the listed keys", () => {
    expect([...en.keys()].sort()).toEqual([...expectedKeys].sort());
  });

  it.each(Object.entries(others))("%s has the English keys except the Auto language entry", (_, words) => {
    const expected = expectedKeys.filter((key) => key !== englishOnly).sort();
    expect([...words.keys()].sort()).toEqual(expected);
  });

  it.each(Object.entries(others))("%s texts have the same placeholders as English", (_, words) => {
    const differing = [...words].filter(([key, text]) => placeholders(text).join() !== placeholders(en.get(key) ?? "").join());
    expect(differing).toEqual([]);
  });

  it("menu labels keep the access-key and ellipsis rules", () => {
    const menu = [...en.keys()].filter((key) => key.startsWith("ui.menu."));
    const problems: string[] = [];
    for (const key of menu) {
      const labels = { en: en.get(key)!, de: others.de.get(key)!, ja: others.ja.get(key)! };
      for (const code of ["en", "de"] as const) {
        const marks = labels[code].match(/&/g)?.length ?? 0;
        if (marks > 1 || /&(\s|$)/.test(labels[code])) problems.push(`${code} ${key}: bad access key`);
      }
      if (labels.en.includes("&") !== labels.de.includes("&")) problems.push(`de ${key}: access key differs from English`);
      if (labels.ja.includes("&")) problems.push(`ja ${key}: has an access key`);
      for (const code of ["de", "ja"] as const) {
        if (labels.en.endsWith("…") !== labels[code].endsWith("…")) problems.push(`${code} ${key}: ellipsis differs`);
      }
      for (const label of Object.values(labels)) if (label.includes("...")) problems.push(`${key}: three dots, not "…"`);
    }
    expect(problems).toEqual([]);
  });

  it("menu items that open a dialog end with an ellipsis", () => {
    for (const id of ["open", "saveAs", "saveCopy", "print", "settings", "find", "findReplace"]) {
      expect(en.get("ui.menu." + id)).toMatch(/…$/);
    }
    for (const id of ["new", "save", "close", "findNext", "zoomIn"]) {
      expect(en.get("ui.menu." + id)).not.toMatch(/…$/);
    }
  });

  it.each(Object.entries(others))("%s translates every text that is not a shared name", (code, words) => {
    const same = [...words].filter(([key, text]) => text === en.get(key)).map(([key]) => key);
    expect(same.sort()).toEqual([...sameAsEnglish[code]].sort());
  });

  it("no text is empty", () => {
    for (const words of [en, ...Object.values(others)]) {
      expect([...words].filter(([, text]) => text.trim() === "")).toEqual([]);
    }
  });
});
