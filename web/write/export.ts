// The export dispatch: a Markdown text into the bytes of one format, through the format's writer,
// loaded the first time the format is written.
import { imagePaths, paperLooks, paperTones, parseBlocks, resolve, resolveTones, type BlockOptions, type ParseResult } from "../document";
import { ownPixels } from "../pictures/pixels";
import { pictureOf, pixelsOf, pngOf, type ImageStore, type Pixels, type PictureKind } from "../pictures";
import type { ExportOptions, ExportPicture, Writer } from "./options";
import { readShapes } from "./shadows/shadows";

/// What the dispatch is handed: a format's export options, the image store and kept properties.
export interface DispatchOptions extends ExportOptions {
  images?: ImageStore | null;
  /// Reads a picture of the text; the image store's bytes by default.
  readImage?: (path: string) => Promise<{ bytes: Uint8Array } | null> | { bytes: Uint8Array } | null;
}

/// Decodes picture bytes of a type into pixels at a size; null when it cannot.
export type Rasterise = (bytes: Uint8Array, type: string, width: number, height: number) => Promise<Pixels | null>;

/// What the dispatch reaches outside itself; each has a default, replaced in tests.
export interface ExportSources {
  /// The writer of a format.
  writer?: (format: string) => Promise<Writer>;
  rasterise?: Rasterise;
  /// Renews the modification date of kept properties for a format.
  touched?: (properties: unknown, format: string) => unknown;
}

/// The picture kinds each format's writer takes; a format missing here reads no picture.
export const pictureKinds: Readonly<Record<string, readonly PictureKind[]>> = {
  docx: ["png", "jpeg", "gif", "bmp", "svg"],
  odt: ["png", "jpeg", "gif", "bmp", "svg"],
  rtf: ["png", "jpeg"],
  pdf: ["png", "jpeg", "svg"],
  html: ["png", "jpeg", "gif", "bmp", "webp", "svg"],
};

// The writers of their own folders; one that is not built yet is absent here.
const writerModules = import.meta.glob<{ write: Writer }>(["./pdf/index.ts", "./docx/index.ts", "./odt/index.ts", "./rtf/index.ts"]);

const ownWriters: Record<string, () => Promise<Writer>> = {
  html: async () => (await import("./html/document")).default as Writer,
  txt: async () => (await import("./html/plain")).default as Writer,
};

/// The formats whose writer is there.
export function writerFormats(): Set<string> {
  const folders = Object.keys(writerModules).map((path) => path.split("/")[1]);
  return new Set([...Object.keys(ownWriters), ...folders]);
}

/// The writer of a format, loaded on first use.
export async function writerOf(format: string): Promise<Writer> {
  const own = ownWriters[format];
  if (own) return own();
  const load = writerModules[`./${format}/index.ts`];
  if (!load) throw new Error(`No writer for “${format}” is built.`);
  return (await load()).write;
}

// Kept properties pass through the properties module when it is there.
const propertyModules = import.meta.glob<{ touched(properties: unknown, format: string): unknown }>("../read/properties.ts");

async function touchedProperties(properties: unknown, format: string): Promise<unknown> {
  const load = Object.values(propertyModules)[0];
  if (!load || properties == null) return properties;
  return (await load()).touched(properties, format);
}

/// The format an extension names: "htm" is "html".
export function exportFormat(format: string): string {
  const lower = format.toLowerCase();
  return lower === "htm" ? "html" : lower;
}

/// A Markdown text as the bytes of a format.
export async function exportText(
  text: string,
  format: string,
  name: string,
  options: DispatchOptions = {},
  sources: ExportSources = {},
): Promise<Uint8Array> {
  format = exportFormat(format);
  if (format === "textpack" || format === "textbundle" || format === "md") throw new Error(`“${format}” is not exported by a writer.`);
  const writer = await (sources.writer ?? writerOf)(format);
  const kinds = pictureKinds[format] ?? [];
  const looks = options.styles ? paperLooks(options.styles) : undefined;
  const tones = options.styles ? paperTones(options.styles) : { primary: null, secondary: null };
  let model: ParseResult = parseBlocks(text, {
    images: kinds.length > 0,
    isHighlightTransparent: options.isHighlightTransparent,
    file: options.file,
    date: options.date,
    imageThemes: options.imageThemes as BlockOptions["imageThemes"],
    withDark: format === "html",
  });
  if (tones.primary || tones.secondary) model = resolveTones(model, tones);
  const images = options.images ?? null;
  const readImage = options.readImage ?? ((path: string) => (images?.has(path) ? { bytes: images.get(path)! } : null));
  const pictures =
    kinds.length > 0
      ? await readPictures(imagePaths(model), readImage, kinds, format === "docx", sources.rasterise ?? pageRasterise)
      : new Map<string, ExportPicture>();
  if (format === "pdf" || format === "html") await readShapes(model.blocks, looks ?? resolve(), pictures);
  const checks = format === "pdf" && options.checks && tones.secondary ? { ...options.checks, ring: tones.secondary } : options.checks;
  const properties = await (sources.touched ? sources.touched(options.properties, format) : touchedProperties(options.properties, format));
  const written = await writer(model, name, text, {
    ...options,
    ...(looks ? { styles: looks } : {}),
    ...(checks ? { checks } : {}),
    pictures,
    properties,
  } as ExportOptions);
  return typeof written === "string" ? new TextEncoder().encode(written) : written;
}

/// Reads every picture once and converts a kind the format does not take to PNG; a picture that
/// cannot be read or converted is left out, so the writer exports its alt text.
export async function readPictures(
  paths: readonly string[],
  read: NonNullable<DispatchOptions["readImage"]>,
  kinds: readonly PictureKind[],
  withTwin: boolean,
  rasterise: Rasterise,
): Promise<Map<string, ExportPicture>> {
  const out = new Map<string, ExportPicture>();
  for (const path of new Set(paths)) {
    try {
      const read_ = await read(path);
      const picture = read_ ? await exportPicture(read_.bytes, kinds, withTwin, rasterise) : null;
      if (picture) out.set(path, picture);
    } catch {
      // An unreadable picture is exported as missing.
    }
  }
  return out;
}

async function exportPicture(
  bytes: Uint8Array,
  kinds: readonly PictureKind[],
  withTwin: boolean,
  rasterise: Rasterise,
): Promise<ExportPicture | null> {
  const sniffed = pictureOf(bytes);
  if (!sniffed) {
    // HEIC and TIFF: their own decoders, then PNG.
    const pixels = await pixelsOf(bytes);
    return pixels ? { ...pngRecord(pixels), original: { bytes, type: "" } } : null;
  }
  const { kind, type, extension, width, height } = sniffed;
  if (kinds.includes(kind)) {
    const picture: ExportPicture = { kind, type, extension, width, height, bytes };
    if (kind === "svg" && withTwin) {
      const pixels = await rasterise(bytes, type, width * 2, height * 2);
      if (pixels) picture.png = { bytes: pngOf({ ...pixels, channels: 4 }), width: pixels.width, height: pixels.height };
    }
    return picture;
  }
  const pixels = await rasterise(bytes, type, width, height);
  return pixels ? { ...pngRecord(pixels), original: { bytes, type } } : null;
}

function pngRecord(pixels: Pixels): ExportPicture {
  return {
    kind: "png",
    type: "image/png",
    extension: "png",
    width: pixels.width,
    height: pixels.height,
    bytes: pngOf({ ...pixels, channels: 4 }),
  };
}

// The web view's own decoder; an SVG is drawn through an image element at the asked size.
const pageRasterise: Rasterise = async (bytes, type, width, height) => {
  if (type !== "image/svg+xml") return ownPixels(bytes, type);
  if (typeof Image === "undefined" || typeof OffscreenCanvas === "undefined") return null;
  const address = URL.createObjectURL(new Blob([bytes.slice().buffer as ArrayBuffer], { type }));
  try {
    const image = new Image();
    image.src = address;
    await image.decode();
    const w = Math.max(1, Math.round(width));
    const h = Math.max(1, Math.round(height));
    const canvas = new OffscreenCanvas(w, h);
    const context = canvas.getContext("2d");
    if (!context) return null;
    context.drawImage(image, 0, 0, w, h);
    return { width: w, height: h, data: new Uint8Array(context.getImageData(0, 0, w, h).data.buffer) };
  } catch {
    return null;
  } finally {
    URL.revokeObjectURL(address);
  }
};
