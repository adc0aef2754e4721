// The document image store: the pictures a document holds, by their path relative to it
// ("assets/…"), with the naming rule for new pictures and the MIME table.
import type { Asset } from "../platform/types";
import { decodedTarget, imageLinksOf } from "./links";

const types: Record<string, string> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  webp: "image/webp",
  svg: "image/svg+xml",
  heic: "image/heic",
  avif: "image/avif",
  bmp: "image/bmp",
  tif: "image/tiff",
  tiff: "image/tiff",
};

/// The lower-cased text after the last "." of a name or path ("" without one).
export function extensionOfName(name: string): string {
  const base = name.slice(Math.max(name.lastIndexOf("/"), name.lastIndexOf("\\")) + 1);
  const dot = base.lastIndexOf(".");
  return dot < 0 ? "" : base.slice(dot + 1).toLowerCase();
}

/// The MIME type of a name or path by its extension; "application/octet-stream" for no picture.
export function typeOf(name: string): string {
  return types[extensionOfName(name)] ?? "application/octet-stream";
}

/// Whether a name or path names a picture by its extension.
export function isPicturePath(name: string): boolean {
  return typeOf(name).startsWith("image/");
}

/// The slug a new picture is named by: lower case ASCII letters, digits, "-" and ".".
export function slugOf(name: string): string {
  const dot = name.lastIndexOf(".");
  const stem = dot >= 0 ? name.slice(0, dot) : name;
  const slug = stem
    .toLowerCase()
    .normalize("NFKD")
    .replace(/\p{M}/gu, "")
    .replace(/[^a-z0-9.]+/g, "-")
    .replace(/[-.]*\.[-.]*/g, ".")
    .replace(/^[-.]+|[-.]+$/g, "");
  return slug === "" ? "image" : slug;
}

/// Whether a stored path stays inside the document's folder: relative, "/"-separated, without
/// empty, "." or ".." segments, back slashes, colons or control characters.
export function isCleanPicturePath(path: string): boolean {
  if (path === "" || path.startsWith("/") || /[\\:\u0000-\u001f]/.test(path)) return false;
  return path.split("/").every((segment) => segment !== "" && segment !== "." && segment !== "..");
}

/// The pictures held with a document, in the order they were added.
export class ImageStore {
  #pictures = new Map<string, Uint8Array>();

  constructor(entries: Iterable<Asset> = []) {
    for (const [path, bytes] of entries) {
      // A path from a bundle or an import that could lead out of the document's folder is
      // never kept as it stands: the picture is named anew.
      if (isCleanPicturePath(path)) this.#pictures.set(path, bytes);
      else this.add(bytes, path.split(/[\\/]/).pop() ?? "");
    }
  }

  /// The MIME type of a name or path.
  static typeOf = typeOf;

  /// The number of pictures.
  size(): number {
    return this.#pictures.size;
  }

  /// Whether the store holds a path.
  has(path: string): boolean {
    return this.#pictures.has(path);
  }

  /// The bytes of a path, or undefined.
  get(path: string): Uint8Array | undefined {
    return this.#pictures.get(path);
  }

  /// Puts bytes under a clean relative path as it stands.
  put(path: string, bytes: Uint8Array): void {
    if (!isCleanPicturePath(path)) throw new Error(`“${path}” is no path inside the document's folder.`);
    this.#pictures.set(path, bytes);
  }

  /// Removes a path.
  delete(path: string): void {
    this.#pictures.delete(path);
  }

  /// Adds bytes under a free "assets/" path made from a file name; the path.
  add(bytes: Uint8Array, name: string, taken: Iterable<string> = []): string {
    const dot = name.lastIndexOf(".");
    const extension = dot >= 0 ? name.slice(dot + 1).toLowerCase() || "png" : "png";
    const slug = slugOf(name);
    const busy = new Set(taken);
    let path = `assets/${slug}.${extension}`;
    for (let number = 2; this.#pictures.has(path) || busy.has(path); number++) path = `assets/${slug}-${number}.${extension}`;
    this.#pictures.set(path, bytes);
    return path;
  }

  /// The stored pictures that the text (or one of the extra paths) uses: by the raw text and by
  /// the decoded link target, so a picture linked percent-encoded still counts.
  inUse(text: string, extra: readonly string[] = []): Asset[] {
    const decoded = new Set(imageLinksOf(text));
    for (const link of imageLinksOf(text)) decoded.add(decodedTarget(link));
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

/// Whether two byte arrays hold the same bytes.
export function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  for (let index = 0; index < a.length; index++) if (a[index] !== b[index]) return false;
  return true;
}
