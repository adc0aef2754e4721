// The document settings line: one HTML comment after the frontmatter that
// holds the document's style overrides and page settings. Everything in it
// the program does not understand is kept and written back.
import { isFrontmatterClosing, isFrontmatterOpening } from "./frontmatter";
import { decodePairValue, readPairs, writePairs, type Pair, type WrittenPair } from "./pairs";
import {
  formatValue,
  getPath,
  groups,
  isSettingsObject,
  pageKeys,
  pageSpecOf,
  paramsOf,
  parseValue,
  roleOrder,
  setPageParam,
  setParam,
  setPath,
  settingsMark,
  type Settings,
} from "../style/model";

/// A kept entry: a pair not accepted ([key, raw value or null]) or a line that is not pair text ([null, line]).
export type Retained = Pair | [key: null, line: string];

/// A read settings line: its version, the accepted settings, and what was kept unread in order.
export type SettingsRecord = { version: number; settings: Settings; rest: Retained[] };

/// Where a settings line stands: its first and last line (1-based) and its text.
export type SettingsLineAt = { first: number; last: number; text: string };

/// Reads line n (1-based) of a document.
export type LineReader = (n: number) => string;

// The comment may close on its start line or on one of the next 100.
const extraLines = 100;

/// The line where a settings line may begin: after a closed frontmatter, else line 1.
export function settingsLineStart(line: LineReader, count: number): number {
  if (count < 2 || !isFrontmatterOpening(line(1), line(2))) return 1;
  for (let n = 3; n <= count; n++) if (isFrontmatterClosing(line(n))) return n + 1;
  return 1;
}

// "<!--", blanks, the mark word in any case; returns the offset after the word or -1.
function markEnd(text: string): number {
  const open = /^<!--[ \t]*/.exec(text);
  if (!open) return -1;
  const at = open[0].length;
  const word = settingsMark.word;
  return text.slice(at, at + word.length).toLowerCase() === word ? at + word.length : -1;
}

/// Finds the settings line among the lines looked at; pass the document's whole line count.
export function findSettingsLine(line: LineReader, count: number): SettingsLineAt | null {
  const first = settingsLineStart(line, count);
  if (first > count) return null;
  const head = line(first);
  const after = markEnd(head);
  if (after < 0 || !/^(?:\s|-->|$)/.test(head.slice(after))) return null;
  const collected: string[] = [];
  for (let n = first; n <= Math.min(first + extraLines, count); n++) {
    const text = line(n);
    collected.push(text);
    if (!text.includes("-->")) continue;
    const joined = collected.join("\n");
    return commentBody(joined) === null ? null : { first, last: n, text: joined };
  }
  return null;
}

// The body of a whole settings comment (trimmed), or null when the text is not one.
function commentBody(text: string): string | null {
  const after = markEnd(text);
  if (after < 0) return null;
  const close = text.indexOf("-->", after);
  if (close < 0 || !/^[ \t]*$/.test(text.slice(close + 3))) return null;
  const between = text.slice(after, close);
  if (between !== "" && !/^\s/.test(between)) return null;
  return between.trim();
}

// The role a key belongs to, longest role path first.
const rolesByLength = [...roleOrder].sort((a, b) => b.length - a.length);

// Offers one pair to the settings; false when it is refused.
function offer(settings: Settings, key: string, raw: string | null): boolean {
  if (key.startsWith("page.")) {
    const decoded = raw === null ? null : decodePairValue(raw);
    // Refused, and kept as written, when it would leave no text width between the side margins.
    return decoded !== null && setPageParam(settings, key, decoded);
  }
  const path = rolesByLength.find((p) => key === p || key.startsWith(`${p}.`));
  if (!path) return false;
  const existing = getPath(settings, path);
  const member: Settings = isSettingsObject(existing) ? existing : {};
  if (key === path) {
    if (raw !== null) return false;
  } else {
    const value = raw === null ? null : decodePairValue(raw);
    if (value === null || !setParam(member, groups[path], key.slice(path.length + 1), value, "line")) return false;
  }
  if (member !== existing) setPath(settings, path, member);
  return true;
}

/// Reads a settings comment into its record, or null when the text is not a settings line.
export function readSettingsLine(text: string): SettingsRecord | null {
  let body = commentBody(text);
  if (body === null) return null;
  let version = 1;
  const versionWord = new RegExp(`^${settingsMark.version}(\\d+)(?=\\s|$)`).exec(body);
  if (versionWord) {
    version = Number(versionWord[1]);
    body = body.slice(versionWord[0].length);
  }
  const record: SettingsRecord = { version, settings: {}, rest: [] };
  const whole = readPairs(body);
  const pieces: (Pair[] | string)[] = whole ? [whole] : body.split(/\r?\n/).map((l) => readPairs(l) ?? l.trim());
  for (const piece of pieces) {
    if (typeof piece === "string") {
      record.rest.push([null, piece]);
      continue;
    }
    for (const [key, raw] of piece) if (!offer(record.settings, key, raw)) record.rest.push([key, raw]);
  }
  return record;
}

/// Writes a settings record as the comment text, always as version 1 (no record gives the empty line).
export function writeSettingsLine(record: { settings: Settings; rest: readonly Retained[] } | null): string {
  record ??= { settings: {}, rest: [] };
  const pairs: WrittenPair[] = [];
  for (const path of roleOrder) {
    const member = getPath(record.settings, path);
    if (!isSettingsObject(member)) continue;
    const own = paramsOf(member, groups[path], "line");
    if (own.length === 0) pairs.push([path, null]);
    for (const [key, value] of own) pairs.push([`${path}.${key}`, value]);
  }
  for (const key of pageKeys) {
    const value = getPath(record.settings, key);
    const spec = pageSpecOf(key);
    if (spec && (typeof value === "string" || typeof value === "number")) pairs.push([key, formatValue(spec, value)]);
  }
  const written = new Set(pairs.filter(([, value]) => value !== null).map(([key]) => key));
  const lines: string[] = [];
  for (const [key, raw] of record.rest) {
    if (key === null) lines.push(raw);
    else if (!written.has(key)) pairs.push([key, raw]);
  }
  const entries = [...writePairs(pairs), ...lines];
  const head = `<!-- ${settingsMark.word} ${settingsMark.version}1`;
  return entries.length === 0 ? `${head} -->` : `${head}\n${entries.join("\n")}\n-->`;
}
