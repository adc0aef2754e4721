// The import dispatch: a foreign file's bytes to Markdown of the dialect, by the format its bytes
// show (its name's when they show none), with its pictures and what the conversion lost.
import { pictureOf } from "../pictures";
import { isPastBound } from "./bounds";
import { cleanSvg } from "./svg";
import { isReaderError, orderLost, type ImportedPictures, type LostKey, type ReaderResult } from "./result";
import { formatOfName, sniffFormat, type ImportFormat } from "./sniff";

/// What an import makes of a file.
export interface Imported {
  text: string;
  images: ImportedPictures;
  isScanned: boolean;
  lost: LostKey[];
  format: ImportFormat;
  /// Whether the document can be written back into its file's format.
  isSavable: boolean;
  properties: unknown;
  paper: { width: number; height: number } | null;
  settings: Record<string, unknown> | null;
}

/// Hears of each page a reader has read, with the number of pages, where a format has pages.
export type OnPage = (done: number, total: number) => void;

type Reader = (bytes: Uint8Array, onPage?: OnPage) => Promise<ReaderResult>;

// Each reader is a module of its own, fetched the first time a file of its kind is opened.
const readers: Partial<Record<ImportFormat, () => Promise<Reader>>> = {
  docx: () => import("./docx").then((module) => module.readDocx),
  html: () => import("./html").then((module) => async (bytes: Uint8Array) => module.readHtml(bytes)),
  rtf: () => import("./rtf").then((module) => module.readRtf),
  odt: () => import("./odt").then((module) => module.readOdt),
  pdf: () => import("./pdf").then((module) => module.readPdf),
};

type SettingsReader = (bytes: Uint8Array) => Record<string, unknown> | null;

// The readers of styles and page layout, loaded with the first file of their kind.
const settingsReaders: Partial<Record<ImportFormat, () => Promise<SettingsReader>>> = {
  docx: () => import("./docxStyles").then((module) => module.readDocxSettings),
  odt: () => import("./odtSettings").then((module) => module.readOdtSettings),
  rtf: () => import("./rtfSettings").then((module) => module.readRtfSettings),
  html: () => import("./htmlSettings").then((module) => module.readHtmlSettings),
};

async function readAs(format: ImportFormat, bytes: Uint8Array, onPage?: OnPage): Promise<ReaderResult> {
  const load = readers[format];
  if (!load) throw { kind: "io", message: `${format.toUpperCase()} files cannot be read yet.` };
  const [reader] = await Promise.all([load(), import("./toMarkdown")]);
  return reader(bytes, onPage);
}

/// The format the bytes show, else the name's; null for neither.
export function formatOf(bytes: Uint8Array, name: string): ImportFormat | null {
  return sniffFormat(bytes) ?? formatOfName(name);
}

/// Converts a foreign file into Markdown with its pictures; a reader's refusal passes on.
export async function importDocument(bytes: Uint8Array, name: string, onPage?: OnPage): Promise<Imported> {
  const sniffed = sniffFormat(bytes);
  const named = formatOfName(name);
  let format = sniffed ?? named;
  if (format === null) throw { kind: "io", message: `“${name}” is in no format that can be read.` };
  let result: ReaderResult;
  try {
    result = await readAs(format, bytes, onPage);
  } catch (failure) {
    // "%PDF-" may stand anywhere in the first kilobyte of a page; a PDF refusal then gives the
    // file to the reader its name asks for.
    const isPage = format === "pdf" && sniffed === "pdf" && named && named !== "pdf";
    // An OpenDocument archive need not store its mimetype first, where the sniffing looks.
    const isOtherArchive = format === "docx" && sniffed === "docx";
    if (!isReaderError(failure) || isPastBound(failure) || !(isPage || isOtherArchive)) throw failure;
    format = isPage ? named! : "odt";
    try {
      result = await readAs(format, bytes);
    } catch (second) {
      throw isOtherArchive && named !== "odt" && isReaderError(second) ? failure : second;
    }
  }
  const [{ toMarkdown }, { readPaper, readProperties }, { layoutSettings }, { propertyFields, withFields }, readSettings] =
    await Promise.all([
      import("./toMarkdown"),
      import("./properties"),
      import("./styles"),
      import("./propertyFields"),
      settingsReaders[format]?.() ?? null,
    ]);
  const { layout } = result;
  // Every SVG a reader takes in passes the one cleaner; one that does not parse is not kept.
  for (const [path, picture] of result.images) {
    if (pictureOf(picture)?.kind !== "svg") continue;
    const cleaned = cleanSvg(picture);
    if (cleaned) result.images.set(path, cleaned);
    else result.images.delete(path);
  }
  let settings: Record<string, unknown> | null = null;
  if (readSettings) settings = readSettings(bytes);
  else if (layout && format !== "pdf") settings = layoutSettings(format, layout);
  // Nothing that differs from the factory looks writes no settings line.
  if (settings && Object.keys(settings).length === 0) settings = null;
  const markdown = result.markdown ?? toMarkdown(result.body!);
  return {
    // A document that carries its own Markdown carries its own frontmatter too.
    text: result.markdown === undefined ? withFields(markdown, propertyFields(bytes, format, name)) : markdown,
    images: result.images,
    isScanned: result.isScanned ?? false,
    lost: orderLost(result.lost),
    format,
    isSavable: format !== "pdf" || result.markdown !== undefined,
    properties: layout?.properties ?? readProperties(bytes, format),
    // Its own Markdown's settings line already says its paper, with all the rest of its looks.
    paper: result.markdown !== undefined ? null : format === "pdf" ? (result.paper ?? null) : (layout?.paper ?? readPaper(bytes, format)),
    settings,
  };
}
