// Loads the libheif decoder and decodes HEIC pictures with it; runs in the HEIC worker, and in
// the page where workers are missing.
import createLibheif from "libheif-js/libheif-wasm/libheif.js";
import embeddedUrl from "libheif-js/libheif-wasm/libheif.wasm?url";
import type { Pixels } from "./types";

/// A loaded decoder.
export type Heif = ReturnType<typeof createLibheif>;

const failure = "The HEIC picture could not be decoded.";

/// Loads the decoder from module bytes, or from the embedded module for null.
export async function loadHeif(own: Uint8Array | null): Promise<Heif> {
  const wasmBinary = own ?? new Uint8Array(await (await fetch(embeddedUrl)).arrayBuffer());
  return new Promise<Heif>((resolve, reject) => {
    let made: Heif | null = null;
    let isReady = false;
    const quiet = () => undefined;
    try {
      made = createLibheif({
        wasmBinary,
        print: quiet,
        printErr: quiet,
        onRuntimeInitialized: () => {
          isReady = true;
          if (made) resolve(made);
        },
      });
    } catch (error) {
      reject(error instanceof Error ? error : new Error(String(error)));
      return;
    }
    if (isReady) resolve(made);
    // A module that cannot be instantiated never becomes ready; its abort ends up here.
    (made as unknown as { ready?: Promise<unknown> }).ready?.catch(reject);
  });
}

/// The first top-level image of a HEIF file as RGBA pixels; null when the file holds none.
export async function heifPixels(heif: Heif, bytes: Uint8Array): Promise<Pixels | null> {
  const images = new heif.HeifDecoder().decode(bytes);
  if (images.length === 0) return null;
  const [image, ...rest] = images;
  for (const other of rest) other.free();
  try {
    const width = image.get_width();
    const height = image.get_height();
    const data = new Uint8ClampedArray(width * height * 4);
    const shown = await new Promise<unknown>((resolve) => image.display({ data, width, height }, resolve));
    if (!shown) throw new Error(failure);
    return { width, height, data: new Uint8Array(data.buffer) };
  } finally {
    image.free();
  }
}
