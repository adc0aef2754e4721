// Which embedded CJK face suits a text: the regions' coverage and their order for a text.
import { regionTables } from "./regionTables";

/// The CJK regions with faces of their own.
export type Region = "JP" | "SC" | "TC" | "KR";

const first = 0x1100;
const last = 0xffef;

let decoded: Record<Region, Uint8Array> | null = null;

function tables(): Record<Region, Uint8Array> {
  if (!decoded) {
    const bytesOf = (text: string) => Uint8Array.from(atob(text), (ch) => ch.charCodeAt(0));
    decoded = { JP: bytesOf(regionTables.JP), SC: bytesOf(regionTables.SC), TC: bytesOf(regionTables.TC), KR: bytesOf(regionTables.KR) };
  }
  return decoded;
}

/// Whether the region's face maps the code point (only U+1100 to U+FFEF are known).
export function regionCovers(region: Region, code: number): boolean {
  if (code < first || code > last) return false;
  const at = code - first;
  return (tables()[region][at >> 3] & (1 << (at & 7))) !== 0;
}

const isKana = (code: number) => code >= 0x3040 && code <= 0x30ff;
const isHangul = (code: number) =>
  (code >= 0x1100 && code <= 0x11ff) || (code >= 0x3130 && code <= 0x318f) || (code >= 0xac00 && code <= 0xd7a3);

function codesOf(text: string): number[] {
  return Array.from(text, (ch) => ch.codePointAt(0)!);
}

/// The order in which the regions' faces are tried for a text, in a web view of the given language.
export function regionOrder(text: string, language: string = globalThis.navigator?.language ?? ""): Region[] {
  // One pass over the text without an array of its code points: a whole document comes here.
  let hasKana = false;
  let hasHangul = false;
  let simplified = 0;
  let traditional = 0;
  for (let at = 0; at < text.length; at++) {
    const code = text.charCodeAt(at);
    if (code < first) continue;
    // Astral letters are outside the known range either way.
    const next = text.charCodeAt(at + 1);
    if (code >= 0xd800 && code <= 0xdbff && next >= 0xdc00 && next <= 0xdfff) {
      at++;
      continue;
    }
    if (isKana(code)) hasKana = true;
    else if (isHangul(code)) hasHangul = true;
    if (regionCovers("SC", code)) simplified++;
    if (regionCovers("TC", code)) traditional++;
  }
  if (hasKana) return ["JP", "SC", "TC", "KR"];
  if (hasHangul) return ["KR", "SC", "TC", "JP"];
  const tag = language.toLowerCase();
  const traditionalTag = ["zh-hant", "zh-tw", "zh-hk", "zh-mo"].some((prefix) => tag.startsWith(prefix));
  if (traditional > simplified || (traditional === simplified && traditionalTag)) return ["TC", "SC", "JP", "KR"];
  if (traditional === simplified && tag.startsWith("ja")) return ["JP", "SC", "TC", "KR"];
  if (traditional === simplified && tag.startsWith("ko")) return ["KR", "SC", "TC", "JP"];
  return ["SC", "TC", "JP", "KR"];
}

/// The order adjusted for a text: kana puts JP first, Hangul KR; Han letters that JP lacks but
/// Chinese faces have send JP and KR to the end.
export function regionPreference(text: string, order: readonly Region[]): Region[] {
  const codes = codesOf(text);
  const front = (region: Region) => [region, ...order.filter((each) => each !== region)];
  if (codes.some(isKana)) return front("JP");
  if (codes.some(isHangul)) return front("KR");
  const chineseOnly = codes.some(
    (code) => code >= first && !regionCovers("JP", code) && (regionCovers("SC", code) || regionCovers("TC", code)),
  );
  if (chineseOnly) return [...order.filter((r) => r === "SC" || r === "TC"), ...order.filter((r) => r === "JP" || r === "KR")];
  return [...order];
}

/// The first region in the order whose face maps the code point, or null.
export function regionOf(code: number, order: readonly Region[]): Region | null {
  return order.find((region) => regionCovers(region, code)) ?? null;
}
