// HEIC pictures to pixels, decoded in a worker of their own so the page stays responsive.
import platform from "../platform";
import type { Pixels } from "./types";

const problem = "The HEIC picture could not be decoded.";

type Pending = { resolve: (pixels: Pixels | null) => void; reject: (error: Error) => void };

let worker: Promise<Worker> | null = null;
let lastId = 0;
const pending = new Map<number, Pending>();
let inPage: Promise<typeof import("./decode") & { heif: import("./decode").Heif }> | null = null;

/// Where the user's own decoder module comes from; the platform's `ownHeif` unless a test sets it.
export const heifSource = { own: (): Promise<Uint8Array | null> => platform.ownHeif() };

function startWorker(): Promise<Worker> {
  return (async () => {
    // A failed request for the user's module is no answer that there is none: it fails this
    // start, and the next picture tries again.
    const own = await heifSource.own();
    const started = new Worker(new URL("./heifWorker.ts", import.meta.url), { type: "module" });
    started.onmessage = (event: MessageEvent) => {
      const reply = event.data as { id: number; pixels?: Pixels | null; error?: string };
      const request = pending.get(reply.id);
      if (!request) return;
      pending.delete(reply.id);
      if (reply.error !== undefined) request.reject(new Error(problem));
      else request.resolve(reply.pixels ?? null);
    };
    started.onerror = (event) => {
      event.preventDefault();
      for (const request of pending.values()) request.reject(new Error(problem));
      pending.clear();
      worker = null;
      started.terminate();
    };
    const copy = own && own.length > 0 ? own.slice() : null;
    started.postMessage({ own: copy }, copy ? [copy.buffer] : []);
    return started;
  })();
}

/// The pixels of a HEIC picture, or null when it holds no image; fails when it cannot be decoded.
export async function heicPixels(bytes: Uint8Array): Promise<Pixels | null> {
  if (typeof Worker === "undefined") {
    inPage ??= import("./decode").then(async (module) => ({ ...module, heif: await module.loadHeif(null) }));
    const module = await inPage;
    try {
      return await module.heifPixels(module.heif, bytes);
    } catch {
      throw new Error(problem);
    }
  }
  worker ??= startWorker();
  const starting = worker;
  const started = await starting.catch(() => {
    if (worker === starting) worker = null;
    throw new Error(problem);
  });
  const id = ++lastId;
  return new Promise<Pixels | null>((resolve, reject) => {
    pending.set(id, { resolve, reject });
    started.postMessage({ id, bytes });
  });
}
