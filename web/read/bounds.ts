// The most a reader builds from one file. A file of a few megabytes can describe gigabytes of
// text, elements or operators; each reader counts what it is about to build and refuses past
// these bounds, before the window runs out of memory.
import { declaresEntities } from "../pictures";
import { notDocument, type ReaderError } from "./result";

/// The most bytes an archive's entries may unpack into, all together, as inflated.
export const maxUnpackedBytes = 512 * 1024 * 1024;
/// The most bytes one XML part of an archive may unpack into.
export const maxPartBytes = 64 * 1024 * 1024;
/// The most entries an archive may hold.
export const maxEntries = 20_000;
/// The most elements (tags) one XML part or HTML page may hold.
export const maxElements = 1_000_000;
/// The most table cells an HTML page may hold.
export const maxCells = 100_000;
/// The most paragraphs and table cells of an RTF file, and the most groups it may open.
export const maxParagraphs = 200_000;
export const maxGroups = 2_000_000;
/// The most pages of a PDF, the bytes its streams may inflate into (all, and one), and how long
/// reading it may take.
export const maxPages = 2_000;
export const maxContentBytes = 256 * 1024 * 1024;
export const maxStreamBytes = 32 * 1024 * 1024;
export const maxOperators = 2_000_000;
export const maxReadingMs = 120_000;

/// A refusal of a file that holds more than a bound: the limit it passed is named.
export function tooLarge(what: string): ReaderError {
  return { ...notDocument(`The document is too large to open: it holds more than ${what}.`), isTooLarge: true };
}

/// A refusal of a file that takes longer to read than the bound.
export function tooSlow(limit: number): ReaderError {
  return { ...notDocument(`The document is too large to open: reading it takes longer than ${limit / 60_000} minutes.`), isTooLarge: true };
}

/// Whether a failure is the refusal of a file past a bound.
export function isPastBound(failure: unknown): boolean {
  return typeof failure === "object" && failure !== null && (failure as { isTooLarge?: unknown }).isTooLarge === true;
}

/// "1,000,000 elements", the way a bound is named to the user.
export const counted = (limit: number, what: string) => `${limit.toLocaleString("en")} ${what}`;
export const megabytes = (limit: number, what: string) => `${limit / (1024 * 1024)} MB of ${what}`;

/// Refuses markup of more tags than the bound; counted on the bytes, before any parser builds them.
export function boundTags(bytes: Uint8Array, limit = maxElements): void {
  let count = 0;
  for (let at = bytes.indexOf(0x3c); at >= 0; at = bytes.indexOf(0x3c, at + 1)) {
    if (++count > limit) throw tooLarge(counted(limit, "elements"));
  }
}

const latin1 = new TextDecoder("latin1");

/// Refuses XML whose document type declares entities: the formats never need them, and nested
/// ones expand a file of a few hundred bytes into gigabytes.
export function refuseEntities(bytes: Uint8Array): void {
  const start = indexOfText(bytes, "<!DOCTYPE");
  if (start < 0) return;
  if (declaresEntities(latin1.decode(bytes.subarray(start))))
    throw notDocument("It declares XML entities, which no document of its kind needs.");
}

function indexOfText(bytes: Uint8Array, text: string): number {
  const first = text.charCodeAt(0);
  for (let at = bytes.indexOf(first); at >= 0; at = bytes.indexOf(first, at + 1)) {
    let matches = true;
    for (let k = 1; k < text.length && matches; k++) matches = (bytes[at + k] | 0x20) === (text.charCodeAt(k) | 0x20);
    if (matches) return at;
  }
  return -1;
}
