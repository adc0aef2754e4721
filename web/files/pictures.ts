// The pictures a document holds, as far as saving needs them: a store of bytes by relative
// path, the picture links of a text, and whether bytes are a picture at all.
import type { Asset } from "../platform/types";
import { extensionOf } from "./formats";

const pictureTypes: Record<string, string> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  bmp: "image/bmp",
  webp: "image/webp",
  svg: "image/svg+xml",
  tif: "image/tiff",
  tiff: "image/tiff",
  heic: "image/heic",
  heif: "image/heif",
  avif: "image/avif",
};

/// The picture MIME type of a path by its extension, or null when it names no picture.
export function pictureTypeOf(path: string): string | null {
  return pictureTypes[extensionOf(path)] ?? null;
}

const startsWith = (bytes: Uint8Array, signature: number[], at = 0) => signature.every((byte, index) => bytes[at + index] === byte);
const ascii = (bytes: Uint8Array, from: number, to: number) => String.fromCharCode(...bytes.subarray(from, to));

/// Whether bytes begin as a picture file does (PNG, JPEG, GIF, BMP, WebP, TIFF, HEIC/AVIF or SVG).
export function isPictureBytes(bytes: Uint8Array): boolean {
  if (startsWith(bytes, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) return true;
  if (startsWith(bytes, [0xff, 0xd8, 0xff])) return true;
  if (ascii(bytes, 0, 6) === "GIF87a" || ascii(bytes, 0, 6) === "GIF89a") return true;
  if (ascii(bytes, 0, 2) === "BM" && bytes.length > 26) return true;
  if (ascii(bytes, 0, 4) === "RIFF" && ascii(bytes, 8, 12) === "WEBP") return true;
  if (startsWith(bytes, [0x49, 0x49, 0x2a, 0x00]) || startsWith(bytes, [0x4d, 0x4d, 0x00, 0x2a])) return true;
  if (ascii(bytes, 4, 8) === "ftyp" && /^(heic|heix|hevc|heim|heis|mif1|msf1|avif|avis)$/.test(ascii(bytes, 8, 12))) return true;
  const head = new TextDecoder("utf-8", { fatal: false }).decode(bytes.subarray(0, 4096));
  return /<svg[\s>]/i.test(head);
}

// Markdown picture links: `![alt](target "title")`, the target possibly in angle brackets.
const pictureLink = /!\[(?:[^\]\\\n]|\\.)*\]\(\s*(<[^>\n]*>|[^\s)]+)((?:\s+(?:"[^"\n]*"|'[^'\n]*'))?\s*)\)/g;

const targetOf = (raw: string) => (raw.startsWith("<") ? raw.slice(1, -1) : raw);

/// The picture link targets of a text, each once, in the order they appear.
export function imageLinksOf(text: string): string[] {
  return [...new Set([...text.matchAll(pictureLink)].map((match) => targetOf(match[1])))];
}

/// The text with picture link targets replaced by a map of old to new targets.
export function withImageLinks(text: string, links: ReadonlyMap<string, string>): string {
  if (links.size === 0) return text;
  return text.replace(pictureLink, (whole, raw: string) => {
    const next = links.get(targetOf(raw));
    if (next === undefined) return whole;
    const written = raw.startsWith("<") || /\s/.test(next) ? `<${next}>` : next;
    return whole.replace(raw, written);
  });
}

function slugOf(name: string): string {
  const dot = name.lastIndexOf(".");
  const stem = dot > 0 ? name.slice(0, dot) : name;
  const slug = stem
    .toLowerCase()
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .replace(/[^a-z0-9.]+/g, "-")
    .replace(/^[-.]+|[-.]+$/g, "");
  return slug === "" ? "image" : slug;
}

/// The pictures held with a document, by their path relative to it ("assets/…").
export class ImageStore {
  #pictures = new Map<string, Uint8Array>();

  constructor(entries: Iterable<Asset> = []) {
    for (const [path, bytes] of entries) this.#pictures.set(path, bytes);
  }

  /// Whether the store holds a path.
  has(path: string): boolean {
    return this.#pictures.has(path);
  }

  /// The bytes of a path, or undefined.
  get(path: string): Uint8Array | undefined {
    return this.#pictures.get(path);
  }

  /// Puts bytes under a path as it stands.
  put(path: string, bytes: Uint8Array): void {
    this.#pictures.set(path, bytes);
  }

  /// Adds bytes under a free "assets/" path made from a file name; the path.
  add(bytes: Uint8Array, name: string, taken: Iterable<string> = []): string {
    const extension = extensionOf(name) || "png";
    const slug = slugOf(name);
    const busy = new Set(taken);
    let path = `assets/${slug}.${extension}`;
    for (let number = 2; this.#pictures.has(path) || busy.has(path); number++) path = `assets/${slug}-${number}.${extension}`;
    this.#pictures.set(path, bytes);
    return path;
  }

  /// The stored pictures that the text (or one of the extra paths) uses.
  inUse(text: string, extra: readonly string[] = []): Asset[] {
    // A link may name the picture percent-encoded, as other programs write it.
    const decoded = new Set(imageLinksOf(text).map((link) => safeDecode(link)));
    const extras = new Set(extra);
    return this.entries().filter(([path]) => text.includes(path) || decoded.has(path) || extras.has(path));
  }

  /// Every picture as [path, bytes], in the order added.
  entries(): Asset[] {
    return [...this.#pictures];
  }

  /// A store with the same pictures.
  copy(): ImageStore {
    return new ImageStore(this.#pictures);
  }
}

function safeDecode(link: string): string {
  try {
    return decodeURI(link);
  } catch {
    return link;
  }
}

/// Whether two byte arrays hold the same bytes.
export function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  return a.length === b.length && a.every((byte, index) => byte === b[index]);
}
