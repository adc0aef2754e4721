// The HEIC decoding worker: the first message names the decoder module, each later one is a
// picture to decode, answered by its id.
import { heifPixels, loadHeif, type Heif } from "./decode";

let decoder: Promise<Heif> | null = null;

self.onmessage = async (event: MessageEvent) => {
  const message = event.data as { own?: Uint8Array | null; id?: number; bytes?: Uint8Array };
  if ("own" in message) {
    decoder = loadHeif(message.own ?? null);
    decoder.catch(() => undefined);
    return;
  }
  const id = message.id;
  try {
    if (!decoder) throw new Error("no decoder");
    const pixels = await heifPixels(await decoder, message.bytes!);
    const transfer = pixels ? [pixels.data.buffer as ArrayBuffer] : [];
    (self as unknown as Worker).postMessage({ id, pixels }, transfer);
  } catch (error) {
    (self as unknown as Worker).postMessage({ id, error: error instanceof Error ? error.message : String(error) });
  }
};
