// What every writer is handed: the export options the export controller gathers and the dispatch
// extends. Each writer module (`./pdf`, `./docx`, `./odt`, `./rtf`) exports `write` of `Writer`.
import type { Looks, ParseResult } from "../document";
import type { PaperRecord } from "../document/style/paper";
import type { FontRecord } from "../fonts";
import type { FontFile } from "./pdf/types";

/// A picture as a writer receives it: read from the image store and converted to a kind the
/// format takes (the bytes before conversion stay in `original`).
export interface ExportPicture {
  kind: string;
  type: string;
  extension: string;
  width: number;
  height: number;
  bytes: Uint8Array;
  /// A PNG twin (DOCX gets one beside an SVG).
  png?: { bytes: Uint8Array; width: number; height: number };
  original?: { bytes: Uint8Array; type: string };
}

/// A picture the layout only measures: a box of its size, never decoded.
export interface StandInPicture {
  kind: "stand-in";
  width: number;
  height: number;
}

/// The export options of one format.
export interface ExportOptions {
  /// The looks on paper (the dispatch replaces the document's looks by them).
  styles?: Looks;
  /// Style role (or own face key) to the family a writer names; null for the interface font.
  fontNames?: Record<string, string | null>;
  /// PDF only: style role (or own face key) to its font files; absent when not available.
  fonts?: Record<string, FontRecord>;
  /// Page settings (margins, header and footer margins and rows) in points.
  page?: Record<string, unknown> | null;
  paper?: PaperRecord;
  /// The document's title (file name) for placeholders.
  file?: string | null;
  /// The file's modification date as a short local date.
  date?: string | null;
  isHighlightTransparent?: boolean;
  imageThemes?: { separate?: boolean; light?: string; dark?: string };
  /// PDF only: task checkbox colours on paper.
  checks?: { ring: string; fill: string };
  /// Picture path to the picture record; a path missing here is exported as its alt text.
  pictures?: Map<string, ExportPicture | StandInPicture | null>;
  /// Kept document properties (from an imported file), their modification date renewed.
  properties?: unknown;
  /// PDF only: told the characters no face of the PDF holds, which show as boxes.
  onUnset?: (characters: string[]) => void;
}

/// A writer: the block model of `text`, the document's name without its extension, the
/// Markdown text and the options; a string result is written as UTF-8.
export type Writer = (
  model: ParseResult,
  name: string,
  text: string,
  options: ExportOptions,
) => Promise<string | Uint8Array> | string | Uint8Array;

/// Placeholder values of a document: its file's title and date, and its frontmatter.
export interface PlaceholderValues {
  file: string | null;
  date: string | null;
  title: string | null;
  author: string | null;
  meta: Record<string, unknown>;
}

/// What the page view reads of the document store to lay pages out.
export interface PageSource {
  /// The export options for "pdf" with this text.
  options(text: string): Promise<ExportOptions>;
  /// Picture path to its size in pixels, for the pictures the text names.
  sizes(text: string): Record<string, { width: number; height: number }> | Promise<Record<string, { width: number; height: number }>>;
  values(text?: string): PlaceholderValues;
  /// The PDF writer's faces that are not carried inside the program (the system's region faces),
  /// by file name; none where the document store has no font services.
  faces?: (name: string) => Promise<FontFile>;
}
