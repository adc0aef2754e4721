// What every reader hands the dispatch, and the one refusal a reader makes.

/// Features a conversion could not keep, in the order they are reported.
export const lostKeys = [
  "styles",
  "fonts",
  "fontSizes",
  "colours",
  "highlighting",
  "alignment",
  "images",
  "drawings",
  "media",
  "footnotes",
  "comments",
  "running",
  "scripts",
] as const;

/// A feature a conversion could not keep.
export type LostKey = (typeof lostKeys)[number];

/// Pictures of an imported document: clean relative `assets/…` paths to their bytes.
export type ImportedPictures = Map<string, Uint8Array>;

/// What a reader makes of a file.
export interface ReaderResult {
  /// The converted document, in the conventions the Markdown converter reads; absent when the
  /// file carries its own Markdown.
  body?: HTMLElement;
  /// The document's own Markdown source, when the file carries it.
  markdown?: string;
  lost: Set<LostKey>;
  images: ImportedPictures;
  /// Whether the file holds pictures and no text (a scan).
  isScanned?: boolean;
  /// The paper, when the reader finds it itself (points).
  paper?: { width: number; height: number } | null;
  /// Paper, margins, styles and properties, for a reader that parses its format itself.
  layout?: RawLayout;
}

/// A reader's refusal: the bytes are not a document of its kind.
export interface ReaderError {
  kind: "notDocument";
  message: string;
  /// Set when the file passed a bound of what a reader builds: no other reader is tried.
  isTooLarge?: true;
}

/// The refusal with its message, to throw.
export function notDocument(message: string): ReaderError {
  return { kind: "notDocument", message };
}

/// Whether a failure is a reader's refusal.
export function isReaderError(failure: unknown): failure is ReaderError {
  return typeof failure === "object" && failure !== null && (failure as { kind?: unknown }).kind === "notDocument";
}

/// The lost keys in reporting order; keys that are not lost-feature keys are dropped.
export function orderLost(lost: Iterable<string>): LostKey[] {
  const set = new Set(lost);
  return lostKeys.filter((key) => set.has(key));
}

/// A paper size in points, both sides greater than 0.
export interface Paper {
  width: number;
  height: number;
}

/// Kept document properties: DOCX {part name → XML}, ODT {meta}, RTF {info}, HTML {head}.
export type Properties = Record<string, string>;

/// What a reader that parses its format itself hands over: paper, margins and property values as
/// it found them (sizes in points), and a lookup of its style values in the format's units.
export interface RawLayout {
  paper?: Paper | null;
  margins?: { top?: number; bottom?: number; left?: number; right?: number } | null;
  styles?: ((group: string) => Record<string, unknown> | null) | null;
  properties?: Properties | null;
}
