// An RTF file's style sheet and page layout read as style values, for its settings line.
import type { Settings } from "../document/style/model";
import { groupOf, latin1 } from "./rtf";
import { charsets, codePages } from "./rtfParse";
import { formatUnits, styleSettings, withPage, type PageSide, type StyleValues } from "./styles";

const names: Record<string, string> = {
  text: "normal",
  ...Object.fromEntries([1, 2, 3, 4, 5, 6].map((level) => [`heading.${level}`, `heading ${level}`])),
  quote: "quote",
  "code.block": "source code",
  image: "image caption",
  figure: "figure",
};
// Base styles are followed this far, so that a loop ends.
const maxChain = 20;
// The indent every quote has, in twentieths of a point; only what lies beyond is its own.
const quoteIndent = 720;

/// One entry of a table group: its control words (a number, or "set" without) and its name.
interface Entry {
  words: Map<string, number | "set">;
  name: string;
}

// The subgroups of a table group, each read at its own level: nested groups (alternative names,
// font panose numbers) are left out of its words and name.
function entriesOf(group: string | null, encoding: string): Entry[] {
  if (!group) return [];
  const entries: Entry[] = [];
  let depth = 0;
  let own = "";
  for (let at = 0; at < group.length; at++) {
    const character = group[at];
    if (character === "\\" && at + 1 < group.length) {
      if (depth === 2) own += character + group[at + 1];
      at++;
    } else if (character === "{") {
      depth++;
      if (depth === 2) own = "";
    } else if (character === "}") {
      if (depth === 2) entries.push(entryOf(own, encoding));
      depth--;
    } else if (depth === 2) own += character;
  }
  return entries;
}

// An entry's words and name; the name's bytes are read in the code page of the entry's character
// set, else the document's.
function entryOf(text: string, encoding: string): Entry {
  const words = new Map<string, number | "set">();
  for (const [, word, number] of text.matchAll(/\\([a-zA-Z]+)(-?\d+)? ?/g)) {
    if (!words.has(word)) words.set(word, number === undefined ? "set" : Number(number));
  }
  const charset = words.get("fcharset");
  const own = (typeof charset === "number" && charsets[charset]) || encoding;
  const decoded = text.replace(/(?:\\'[0-9a-fA-F]{2})+/g, (run) => {
    const bytes = Uint8Array.from(run.match(/[0-9a-fA-F]{2}/g)!, (hex) => parseInt(hex, 16));
    try {
      return new TextDecoder(own).decode(bytes);
    } catch {
      return new TextDecoder("windows-1252").decode(bytes);
    }
  });
  const name = decoded.replace(/\\([a-zA-Z]+)(-?\d+)? ?|\\./g, "");
  return { words, name: name.replace(/[{};]/g, "").trim() };
}

/// The encoding of a file's `\ansicpg` code page (windows-1252 without one).
export function documentEncoding(text: string): string {
  const page = /\\ansicpg(\d+)/.exec(text.slice(0, 1024))?.[1];
  return (page && codePages[Number(page)]) || "windows-1252";
}

function lookupOf(text: string) {
  const encoding = documentEncoding(text);
  const fonts = new Map<number, string>();
  for (const entry of entriesOf(groupOf(text, "fonttbl"), encoding)) {
    const number = entry.words.get("f");
    if (typeof number === "number" && !fonts.has(number)) fonts.set(number, entry.name);
  }
  const byNumber = new Map<number, Entry>();
  const byName = new Map<string, Entry>();
  for (const entry of entriesOf(groupOf(text, "stylesheet"), encoding)) {
    if (entry.words.has("cs") || entry.words.has("ds") || entry.words.has("ts")) continue;
    const number = entry.words.get("s");
    const key = typeof number === "number" ? number : 0;
    if (!byNumber.has(key)) byNumber.set(key, entry);
    const name = entry.name.toLowerCase();
    if (name && !byName.has(name)) byName.set(name, entry);
  }
  return (group: string): StyleValues | null => {
    const style = names[group] ? byName.get(names[group]) : undefined;
    if (!style) return group === "text" ? {} : null;
    const chain: Entry[] = [];
    for (let at: Entry | undefined = style; at && chain.length < maxChain && !chain.includes(at);) {
      chain.push(at);
      const based = at.words.get("sbasedon");
      at = typeof based === "number" ? byNumber.get(based) : undefined;
    }
    const word = (name: string) => chain.find((entry) => entry.words.has(name))?.words.get(name);
    const value = (name: string) => {
      const found = word(name);
      return typeof found === "number" ? found : undefined;
    };
    const font = value("f") ?? 0;
    const size = value("fs");
    const bold = word("b");
    const line = value("sl");
    const half = size ?? 24;
    const left = value("li");
    const first = value("fi");
    const aligned = chain.find((entry) => ["qc", "qr", "qj", "ql"].some((name) => entry.words.has(name)));
    const align = ["qc", "qr", "qj"].find((name) => aligned?.words.has(name));
    return {
      font: { family: fonts.get(font) || null, size },
      isBold: bold === "set" || bold === 1 ? true : bold === 0 ? false : group.startsWith("heading.") ? false : null,
      letter: { spacing: value("expndtw") ?? 0 },
      line: {
        height: line === undefined ? undefined : value("slmult") === 1 ? line : Math.round((Math.abs(line) / 20 / (half / 2)) * 240),
      },
      margin: {
        top: value("sb"),
        bottom: value("sa"),
        left: left === undefined ? undefined : Math.max(0, left - (group === "quote" ? quoteIndent : 0)),
        right: value("ri"),
      },
      align: align === "qc" ? "center" : align === "qr" ? "right" : align === "qj" ? "justify" : "left",
      break: { before: word("pagebb") !== undefined && word("pagebb") !== 0 ? "page" : "auto" },
      indent: { first: first === undefined ? undefined : Math.max(0, first) },
    };
  };
}

/// The settings of an RTF file's styles and page, or null when it is no RTF file or cannot be read.
export function readRtfSettings(bytes: Uint8Array): Settings | null {
  try {
    const text = latin1(bytes);
    if (!text.startsWith("{\\rtf")) return null;
    const settings = styleSettings(lookupOf(text), formatUnits.rtf);
    const first = (word: string) => {
      const found = new RegExp(`\\\\${word}(-?\\d+)`).exec(text);
      return found ? Number(found[1]) / 20 : undefined;
    };
    const words: Record<PageSide, string> = {
      width: "paperw",
      height: "paperh",
      top: "margt",
      bottom: "margb",
      left: "margl",
      right: "margr",
    };
    return withPage(settings, (side) => first(words[side]));
  } catch {
    return null;
  }
}
