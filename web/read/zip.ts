// Archives of imported documents, read with caps: a small file must not unpack into more memory
// than the window has.
import { unzipSync, zipSync, type Unzipped } from "fflate";
import { notDocument } from "./result";

/// The most an archive may declare it unpacks into, all entries together.
export const maxUnpackedBytes = 512 * 1024 * 1024;
/// The most entries an archive may hold.
export const maxEntries = 20_000;

/// The entries of an archive; a reader error with the given refusal when the bytes are no
/// archive, and one of its own when the archive declares more than the caps allow.
export function unpack(bytes: Uint8Array, refusal: string): Unzipped {
  let total = 0;
  let count = 0;
  let isTooLarge = false;
  let files: Unzipped;
  try {
    files = unzipSync(bytes, {
      filter: (entry) => {
        total += entry.originalSize;
        count++;
        if (total > maxUnpackedBytes || count > maxEntries) isTooLarge = true;
        // Folders and entries past a cap are not unpacked.
        return !isTooLarge && !entry.name.endsWith("/");
      },
    });
  } catch {
    throw notDocument(refusal);
  }
  if (isTooLarge) throw notDocument("It is too large to read.");
  return files;
}

/// An archive of the entries, stored without compression.
export function pack(files: Unzipped): Uint8Array {
  return zipSync(files, { level: 0 });
}
