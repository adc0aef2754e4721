// Archives of imported documents, read with caps: a small file must not unpack into more memory
// than the window has. The caps count the bytes as they are inflated, not the sizes the archive
// declares, and inflating stops at a cap.
import { Inflate, zipSync, type Unzipped } from "fflate";
import { boundTags, maxEntries, maxPartBytes, maxUnpackedBytes, megabytes, counted, refuseEntities, tooLarge } from "./bounds";
import { notDocument } from "./result";

export { maxEntries, maxUnpackedBytes } from "./bounds";

// Compressed bytes handed to the inflater at a time: each step inflates into at most ~16 MB.
const step = 16 * 1024;

interface Entry {
  name: string;
  method: number;
  size: number;
  declared: number;
  offset: number;
}

const isXml = (name: string) => /\.(xml|rels)$/i.test(name);

/// The entries of the central directory; throws on bytes that are no archive.
function entriesOf(bytes: Uint8Array): Entry[] {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let end = bytes.length - 22;
  while (end >= 0 && view.getUint32(end, true) !== 0x06054b50) {
    if (bytes.length - end > 65558) throw new Error("no archive");
    end--;
  }
  if (end < 0) throw new Error("no archive");
  let count = view.getUint16(end + 10, true);
  let at = view.getUint32(end + 16, true);
  if (end >= 20 && view.getUint32(end - 20, true) === 0x07064b50) {
    const large = Number(view.getBigUint64(end - 12, true));
    if (view.getUint32(large, true) === 0x06064b50) {
      count = Number(view.getBigUint64(large + 32, true));
      at = Number(view.getBigUint64(large + 48, true));
    }
  }
  if (count > maxEntries) throw tooLarge(counted(maxEntries, "archive entries"));
  const entries: Entry[] = [];
  for (let n = 0; n < count; n++) {
    if (view.getUint32(at, true) !== 0x02014b50) throw new Error("no archive");
    const flags = view.getUint16(at + 8, true);
    const nameLength = view.getUint16(at + 28, true);
    const extraLength = view.getUint16(at + 30, true);
    const name = new TextDecoder(flags & 0x800 ? "utf-8" : "latin1").decode(bytes.subarray(at + 46, at + 46 + nameLength));
    let size = view.getUint32(at + 20, true);
    let declared = view.getUint32(at + 24, true);
    let offset = view.getUint32(at + 42, true);
    // Sizes past 4 GB stand in the ZIP64 extra field, in this order, for the fields set to all ones.
    for (let extra = at + 46 + nameLength; extra + 4 <= at + 46 + nameLength + extraLength;) {
      const id = view.getUint16(extra, true);
      const length = view.getUint16(extra + 2, true);
      if (id === 1) {
        let field = extra + 4;
        const wide = () => Number(view.getBigUint64((field += 8) - 8, true));
        if (declared === 0xffffffff) declared = wide();
        if (size === 0xffffffff) size = wide();
        if (offset === 0xffffffff) offset = wide();
      }
      extra += 4 + length;
    }
    entries.push({ name, method: view.getUint16(at + 10, true), size, declared, offset });
    at += 46 + nameLength + extraLength + view.getUint16(at + 32, true);
  }
  return entries;
}

/// An entry's bytes, inflated no further than `limit`; null past it.
function inflated(bytes: Uint8Array, entry: Entry, limit: number): Uint8Array<ArrayBuffer> | null {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (view.getUint32(entry.offset, true) !== 0x04034b50) throw new Error("no archive");
  const start = entry.offset + 30 + view.getUint16(entry.offset + 26, true) + view.getUint16(entry.offset + 28, true);
  const data = bytes.subarray(start, start + entry.size);
  if (data.length < entry.size) throw new Error("no archive");
  if (entry.method === 0) return data.length > limit ? null : data.slice();
  if (entry.method !== 8) throw new Error("unknown compression");
  const chunks: Uint8Array<ArrayBuffer>[] = [];
  let total = 0;
  let isDone = false;
  const inflater = new Inflate((chunk, final) => {
    total += chunk.length;
    if (total <= limit) chunks.push(chunk as Uint8Array<ArrayBuffer>);
    isDone ||= final;
  });
  for (let at = 0; at < data.length && total <= limit && !isDone; at += step) {
    inflater.push(data.subarray(at, at + step), at + step >= data.length);
  }
  if (total > limit) return null;
  if (chunks.length === 1) return chunks[0];
  const whole = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    whole.set(chunk, at);
    at += chunk.length;
  }
  return whole;
}

/// The entries of an archive; a reader error with the given refusal when the bytes are no
/// archive, and one of its own when the archive unpacks into more than the caps allow or an XML
/// part holds more elements than a reader builds, or declares entities.
export function unpack(bytes: Uint8Array, refusal: string): Unzipped {
  const files: Unzipped = {};
  let left = maxUnpackedBytes;
  try {
    for (const entry of entriesOf(bytes)) {
      // Folders are not unpacked.
      if (entry.name.endsWith("/")) continue;
      const limit = Math.min(left, isXml(entry.name) ? maxPartBytes : left);
      // Named by the cap that binds: one part's, or the whole archive's.
      const refused = () => tooLarge(limit < left ? megabytes(maxPartBytes, "XML in one part") : megabytes(maxUnpackedBytes, "content"));
      if (entry.declared > limit) throw refused();
      const entryBytes = inflated(bytes, entry, limit);
      if (!entryBytes) throw refused();
      left -= entryBytes.length;
      if (isXml(entry.name)) {
        refuseEntities(entryBytes);
        boundTags(entryBytes);
      }
      files[entry.name] = entryBytes;
    }
  } catch (failure) {
    if (typeof failure === "object" && failure !== null && "kind" in failure) throw failure;
    throw notDocument(refusal);
  }
  return files;
}

/// An archive of the entries, stored without compression.
export function pack(files: Unzipped): Uint8Array {
  return zipSync(files, { level: 0 });
}
