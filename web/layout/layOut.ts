// The page's one layout client. Its worker starts with the first layout the page view or an export
// asks for: a worker and its engine cost every window memory and CPU from the start otherwise.
import { LayoutClient, type LayoutWorker } from "./client";
import type { LayoutOptions } from "./functions";
import type { LayoutAnswer } from "./protocol";

const hasWorkers = typeof Worker !== "undefined";
let inPageFaces: LayoutOptions["faces"] = undefined;

const client = new LayoutClient({
  start: hasWorkers
    ? () => new Worker(new URL("./worker.ts", import.meta.url), { type: "module", name: "layout" }) as unknown as LayoutWorker
    : null,
  // Without workers the layout chunk and the block model come into the page.
  inPage: async (text, options) => {
    const [{ answerOf }, engine] = await Promise.all([import("./answer"), import("../write/pdf")]);
    if (options.faces && options.faces !== inPageFaces) {
      inPageFaces = options.faces;
      engine.useEmbeddedFonts(options.faces);
    }
    return answerOf(engine, text, options, options.fonts);
  },
});

/// Starts the layout worker, when there is none, for a layout about to be asked.
export function prepareLayout(): void {
  client.prepare();
}

/// Lays a text out in the layout worker; a warm-up's answer is of no interest.
export function layOut(text: string, options: LayoutOptions, isWarm = false): Promise<LayoutAnswer> {
  return client.layOut(text, options, isWarm);
}
