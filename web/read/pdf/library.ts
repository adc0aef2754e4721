// The PDF reader library: loaded on first use with its parser in a worker of its own (or inside
// the page where there are no workers), opening documents that may fetch nothing and run no code.
import type { PDFDocumentProxy } from "pdfjs-dist/types/src/display/api";

type Library = typeof import("pdfjs-dist/legacy/build/pdf.mjs");

// The packed character maps and the picture decoders' modules, each embedded as a file of its
// own (never inlined: the page may fetch only its own files) and fetched when a document asks
// for it by name.
const embedded: Record<string, string> = {
  ...import.meta.glob("../../../node_modules/pdfjs-dist/cmaps/*.bcmap", { query: "?url&no-inline", import: "default", eager: true }),
  ...import.meta.glob("../../../node_modules/pdfjs-dist/wasm/*.wasm", { query: "?url&no-inline", import: "default", eager: true }),
};
const byName = new Map(Object.entries(embedded).map(([path, url]) => [path.slice(path.lastIndexOf("/") + 1), url]));

/// How a named resource of the library becomes bytes; tests outside a web view read the files.
export const resources = {
  async load(name: string): Promise<Uint8Array> {
    const url = byName.get(name);
    if (!url) throw new Error("No " + name);
    const response = await fetch(url);
    if (!response.ok) throw new Error("No " + name);
    return new Uint8Array(await response.arrayBuffer());
  },
};

// Hands the library only the resources of the table, never an address of a document's choosing.
class EmbeddedResources {
  async fetch({ filename }: { kind: string; filename: string }): Promise<Uint8Array> {
    return resources.load(filename);
  }
}

let library: Promise<Library> | null = null;

/// The library, loaded once per window with its worker started.
export function pdfLibrary(): Promise<Library> {
  library ??= (async () => {
    const pdfjs = await import("pdfjs-dist/legacy/build/pdf.mjs");
    if (typeof Worker !== "undefined" && typeof window !== "undefined") {
      pdfjs.GlobalWorkerOptions.workerPort = new Worker(new URL("./worker.ts", import.meta.url), { type: "module" });
    } else {
      // Without workers the parser runs in the page; the library finds it on the global object.
      await import("pdfjs-dist/legacy/build/pdf.worker.mjs");
    }
    return pdfjs;
  })();
  library.catch(() => (library = null));
  return library;
}

/// Opens a document from a copy of the bytes.
export async function openPdf(bytes: Uint8Array): Promise<{ pdfjs: Library; document: PDFDocumentProxy }> {
  const pdfjs = await pdfLibrary();
  const task = pdfjs.getDocument({
    data: bytes.slice(),
    isEvalSupported: false,
    disableFontFace: true,
    isOffscreenCanvasSupported: false,
    isImageDecoderSupported: false,
    fontExtraProperties: true,
    useWorkerFetch: false,
    cMapPacked: true,
    BinaryDataFactory: EmbeddedResources,
    // A document's links and forms are never followed or run.
    enableXfa: false,
    disableAutoFetch: true,
    disableStream: true,
    verbosity: pdfjs.VerbosityLevel.ERRORS,
  });
  try {
    return { pdfjs, document: await task.promise };
  } catch (failure) {
    await task.destroy().catch(() => undefined);
    throw failure;
  }
}
