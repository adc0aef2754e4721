// The configuration values an editor state holds.
import { Facet, type Extension } from "@codemirror/state";

const anyTrue = (values: readonly boolean[]) => values.some(Boolean);
const firstOr =
  <T>(fallback: T) =>
  (values: readonly T[]) =>
    values.length > 0 ? values[0] : fallback;
const lastOr =
  <T>(fallback: T) =>
  (values: readonly T[]) =>
    values.length > 0 ? values[values.length - 1] : fallback;

/// The state belongs to the Markdown view.
export const markdownView = Facet.define<boolean, boolean>({ combine: anyTrue });

/// The Markdown view shows HTML comments.
export const commentsShown = Facet.define<boolean, boolean>({ combine: anyTrue });

/// The file text began with a byte-order mark.
export const byteOrderMark = Facet.define<boolean, boolean>({ combine: anyTrue });

/// A picture path to a URL the page can load, a promise of one, or null.
export type ImageUrlResolver = (path: string) => string | Promise<string | null> | null;

/// The path of a picture to its URL.
export const imageUrlResolver = Facet.define<ImageUrlResolver, ImageUrlResolver>({ combine: lastOr<ImageUrlResolver>(() => null) });

/// Inserts picture files at a drop place (the caret's for null); reports whether it took them.
export type AddPictureFiles = (
  files: readonly File[],
  place: { pos: number; kind?: "inline" | "line" | "before" | "after" } | null,
) => boolean;

/// The callback that inserts picture files.
export const addPictureFiles = Facet.define<AddPictureFiles, AddPictureFiles>({ combine: lastOr<AddPictureFiles>(() => false) });

/// The values of the `file` and `date` placeholders.
export type FileAndDate = { file: string | null; date: string | null };

/// Gives the current file and date values.
export const fileAndDate = Facet.define<() => FileAndDate, () => FileAndDate>({
  combine: firstOr<() => FileAndDate>(() => ({ file: null, date: null })),
});

/// Whether Enter starts a new paragraph.
export const enterMakesParagraph = Facet.define<boolean, boolean>({ combine: firstOr(true) });

/// Whether copying puts Markdown on the clipboard as plain text.
export const copyAsMarkdown = Facet.define<boolean, boolean>({ combine: firstOr(false) });

/// The class and style of a block with its own settings.
export type BlockLook = { class: string; style: string };

/// (style key, block settings) to the block's look.
export type BlockLooks = (styleKey: string, settings: Record<string, unknown>) => BlockLook | null;

/// The looks of blocks with their own settings; null until the looks are known.
export const blockLooks = Facet.define<BlockLooks, BlockLooks | null>({ combine: lastOr<BlockLooks | null>(null) });

/// A list style's role name.
export type ListRole = "list.bullet" | "list.number" | "list.task";

/// What hanging lists are measured with: the bullet column's room and the task box's size in em,
/// and the CSS font list of each list style that sets one.
export type ListMarkers = { bulletRoom: number; taskSize: number; fonts: Partial<Record<ListRole, string>> };

/// The list styles' marker metrics; null measures with the factory room and size in the content's font.
export const listMarkers = Facet.define<ListMarkers, ListMarkers | null>({ combine: lastOr<ListMarkers | null>(null) });

/// The resolved table look's defaults.
export type TableDefaults = { align: string; border: { style: string } };

/// Table defaults from the resolved table look.
export const tableDefaults = Facet.define<TableDefaults, TableDefaults>({
  combine: lastOr<TableDefaults>({ align: "left", border: { style: "solid" } }),
});

/// The resolved image look's defaults.
export type ImageDefaults = { align: string; shadow: string };

/// Image defaults from the resolved image look.
export const imageDefaults = Facet.define<ImageDefaults, ImageDefaults>({
  combine: lastOr<ImageDefaults>({ align: "center", shadow: "none" }),
});

/// The drawn theme and the picture variant settings.
export type ImageTheme = { theme: "light" | "dark"; images: { separate: boolean; light?: string; dark?: string } };

/// The theme pictures are chosen for.
export const imageTheme = Facet.define<ImageTheme, ImageTheme>({
  combine: lastOr<ImageTheme>({ theme: "light", images: { separate: false } }),
});

/// What table drawing builds cell styles with.
export type TableCellCss = { css(look: Record<string, unknown>, isBold: boolean): string; family(name: string): string };

/// The table cell CSS builders; null until given.
export const tableCellCss = Facet.define<TableCellCss, TableCellCss | null>({ combine: lastOr<TableCellCss | null>(null) });
