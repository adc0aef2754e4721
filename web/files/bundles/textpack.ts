// TextPack archives: a TextBundle folder packed into one zip file, read and written in the page.
import { unzipSync, zipSync, type Zippable } from "fflate";
import type { Asset } from "../../platform/types";

/// The identifier of the program that writes a bundle, as its manifest gives it.
export const creatorIdentifier = "app.lumisoria.Lumisoria";

/// The text of a new bundle's "info.json".
export const bundleInfo =
  JSON.stringify({ version: 2, type: "net.daringfireball.markdown", transient: false, creatorIdentifier }, null, 2) + "\n";

/// The most an archive may declare its entries hold, unpacked, before it is refused unread.
export const largestUnpacked = 512 * 1024 * 1024;

/// A TextPack's text and pictures ("assets/…" paths).
export interface Textpack {
  text: string;
  images: Asset[];
}

interface PackError {
  kind: "notDocument" | "io";
  message: string;
}

const notTextpack: PackError = { kind: "notDocument", message: "It is not a TextPack." };

// Entries other programs add beside the bundle: resource forks and folder settings.
const isIgnored = (name: string) => name.split("/").includes("__MACOSX") || name.split("/").at(-1) === ".DS_Store";

/// Whether an entry name stays inside the archive's folder wherever it is unpacked: no "..",
/// "." or empty segment, no "\", ":" or NUL, no leading "/". A folder entry may end in "/".
export function isSafeEntry(name: string): boolean {
  if (name === "" || name.startsWith("/") || /[\\:\0]/.test(name)) return false;
  const segments = (name.endsWith("/") ? name.slice(0, -1) : name).split("/");
  return segments.every((segment) => segment !== "" && segment !== "." && segment !== "..");
}

function lastSegment(name: string): string {
  return name.slice(name.lastIndexOf("/") + 1);
}

const isTextEntry = (name: string) => /^text\..+$/i.test(lastSegment(name));

/// Reads a TextPack's text (UTF-8, a byte-order mark dropped) and pictures; an archive that
/// declares more than `largest` unpacked bytes is refused.
export async function readTextpack(bytes: Uint8Array, largest = largestUnpacked): Promise<Textpack> {
  let entries: Record<string, Uint8Array>;
  let declared = 0;
  let unsafe: string | null = null;
  try {
    entries = unzipSync(bytes, {
      filter: (file) => {
        if (isIgnored(file.name) || file.name.endsWith("/")) return false;
        if (!isSafeEntry(file.name)) {
          unsafe ??= file.name;
          return false;
        }
        // Checked before anything is unpacked: the unpacked bytes never exceed what is declared.
        declared += file.originalSize;
        if (declared > largest) throw new RangeError("too large");
        return true;
      },
    });
  } catch (failure) {
    if (failure instanceof RangeError && failure.message === "too large") {
      throw {
        kind: "notDocument",
        message: `The TextPack would unpack to more than ${Math.floor(largest / 1024 / 1024)} MiB.`,
      } satisfies PackError;
    }
    throw notTextpack;
  }
  if (unsafe !== null)
    throw { kind: "notDocument", message: `The TextPack holds an entry that leads outside it: “${unsafe}”.` } satisfies PackError;
  const names = Object.keys(entries);
  let textName: string | null = null;
  for (const name of names) {
    if (isTextEntry(name) && (textName === null || name.length < textName.length)) textName = name;
  }
  if (textName === null) throw { kind: "notDocument", message: "The TextPack holds no text." } satisfies PackError;
  const folder = textName.slice(0, textName.lastIndexOf("/") + 1);
  const images: Asset[] = names
    .filter((name) => name.startsWith(folder + "assets/") && entries[name].byteLength > 0)
    .map((name) => [name.slice(folder.length), entries[name]]);
  return { text: new TextDecoder("utf-8").decode(entries[textName]), images };
}

/// Packs a text and its pictures into a TextPack whose bundle folder is named by the stem:
/// "info.json" and "text.md" deflated, the pictures (already compressed) stored.
export async function writeTextpack(text: string, images: readonly Asset[], stem: string): Promise<Uint8Array> {
  const folder = `${stem}.textbundle/`;
  const encoder = new TextEncoder();
  const entries: Zippable = {
    [folder + "info.json"]: encoder.encode(bundleInfo),
    [folder + "text.md"]: encoder.encode(text),
  };
  for (const [path, bytes] of images) {
    if (!isSafeEntry(path) || !path.startsWith("assets/"))
      throw { kind: "io", message: `The picture path “${path}” leads outside the bundle.` } satisfies PackError;
    entries[folder + path] = [bytes, { level: 0 }];
  }
  try {
    return zipSync(entries, { level: 6 });
  } catch (failure) {
    throw { kind: "io", message: failure instanceof Error ? failure.message : String(failure) } satisfies PackError;
  }
}
