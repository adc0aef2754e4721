import { asFileMember, ioError } from "./fileError";
import { isCleanRelative, joinPath, folderOf, nameOf, under } from "./paths";
import type { Shell } from "./shell";
import type { Asset, BundleRead, BytesRead, DocumentRead, FileMembers } from "./types";

type FileMember =
  | "readFile"
  | "writeFile"
  | "keepCopy"
  | "readBytes"
  | "writeBytes"
  | "readBundle"
  | "writeBundle"
  | "heldBeside"
  | "writeBeside"
  | "fetchUrl"
  | "fontFile"
  | "instanceFont"
  | "ownHeif";

/// The listing of a TextBundle folder as the native side gives it.
interface Bundle {
  /// The folder's path, ending in a separator.
  root: string;
  /// The name of the text file in it.
  text: string;
  /// The pictures in it, "/"-separated and beginning "assets/".
  assets: string[];
}

/// The reply of `read_file`.
interface Opened {
  text: string;
  modified: number;
  time: number;
  encoding: string;
  link?: boolean;
}

/// How many bytes of a `read_bytes` reply hold the modification stamp.
const stampLength = 8;

/// Text the native JSON reader accepts: a lone surrogate (from a cut emoji, say) would make it
/// refuse the whole save, so each one becomes U+FFFD as in any other UTF-8 encoder.
export function wellFormed(text: string): string {
  return text.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, "\uFFFD");
}

/// A file's bytes and the stamp behind them, split from a `read_bytes` reply.
export function splitStamp(reply: ArrayBuffer): { bytes: Uint8Array; modified: number } {
  if (reply.byteLength < stampLength) throw "The file was read without its modification stamp.";
  const end = reply.byteLength - stampLength;
  const modified = Number(new DataView(reply, end).getBigUint64(0, true));
  return { bytes: new Uint8Array(reply, 0, end), modified };
}

function bytesOf(reply: ArrayBuffer | Uint8Array): Uint8Array {
  return reply instanceof Uint8Array ? reply : new Uint8Array(reply);
}

function refuseUnclean(images: Asset[], folder?: string): void {
  for (const [path] of images) {
    if (!isCleanRelative(path, folder)) throw ioError(`The picture path “${path}” leads outside the document’s folder.`);
  }
}

/// The file members of the app platform: each one sends the native file commands.
export function fileMembers(shell: Shell): Pick<FileMembers, FileMember> {
  const readFile = (path: string): Promise<DocumentRead> =>
    asFileMember(async () => {
      const opened = await shell.invoke<Opened>("read_file", { path });
      return {
        path,
        name: nameOf(path),
        text: opened.text,
        modified: opened.modified,
        time: opened.time,
        encoding: opened.encoding,
        ...(opened.link === true ? { isLink: true } : {}),
      };
    });

  const writeFile = (path: string, text: string, expected: number | null, encoding: string | null = null, isLink = false) =>
    asFileMember(() =>
      shell.invoke<number>("write_file", { path, text: wellFormed(text), expected, encoding, ...(isLink ? { link: true } : {}) }),
    );

  const readBytes = (path: string): Promise<BytesRead> =>
    asFileMember(async () => ({ path, name: nameOf(path), ...splitStamp(await shell.invoke<ArrayBuffer>("read_bytes", { path })) }));

  const writeBytes = (path: string, bytes: Uint8Array, expected: number | null) =>
    asFileMember(() => {
      const headers: Record<string, string> = { path: encodeURIComponent(path) };
      if (expected !== null && expected !== undefined) headers.expected = String(expected);
      return shell.invoke<number>("write_bytes", {}, { headers, body: bytes });
    });

  return {
    readFile,
    writeFile,
    readBytes,
    writeBytes,

    keepCopy: (path, name) => asFileMember(() => shell.invoke<void>("keep_copy", { path, name })),

    readBundle: (path) =>
      asFileMember(async (): Promise<BundleRead> => {
        const bundle = await shell.invoke<Bundle>("bundle_files", { path });
        const document = await readFile(joinPath(bundle.root, bundle.text));
        const images: Asset[] = [];
        for (const asset of bundle.assets) images.push([asset, (await readBytes(under(bundle.root, asset))).bytes]);
        return { ...document, path, name: nameOf(path), images };
      }),

    writeBundle: (path, contents, expected, encoding = null) =>
      asFileMember(async () => {
        refuseUnclean(contents.images);
        const bundle = await shell.invoke<Bundle>("make_bundle", { path, info: contents.info });
        const modified = await writeFile(joinPath(bundle.root, bundle.text), contents.text, expected, encoding);
        const present = new Set(bundle.assets);
        for (const [asset, bytes] of contents.images) {
          if (!present.has(asset)) await writeBytes(under(bundle.root, asset), bytes, null);
        }
        await shell.invoke("remove_assets", { path, keep: contents.images.map(([asset]) => asset) });
        return modified;
      }),

    heldBeside: (path) => asFileMember(() => shell.invoke<string[]>("assets_beside", { path, make: false })),

    writeBeside: (path, images) =>
      asFileMember(async () => {
        refuseUnclean(images, "assets");
        await shell.invoke("assets_beside", { path, make: true });
        const folder = folderOf(path);
        for (const [asset, bytes] of images) await writeBytes(under(folder, asset), bytes, null);
      }),

    fetchUrl: async (url) => bytesOf(await shell.invoke<ArrayBuffer>("fetch_url", { url })),

    fontFile: async (family, weight, italic) => bytesOf(await shell.invoke<ArrayBuffer>("font_file", { family, weight, italic })),

    instanceFont: async (bytes, weight) =>
      bytesOf(await shell.invoke<ArrayBuffer>("instance_font", {}, { headers: { weight: String(weight) }, body: bytes })),

    ownHeif: async () => {
      const bytes = bytesOf(await shell.invoke<ArrayBuffer>("own_heif"));
      return bytes.byteLength === 0 ? null : bytes;
    },
  };
}
