// The layout worker's body: requests from the page, laid out one after another; the faces the
// program does not carry are asked of the page.
import { fetchBytes, fontUrl } from "../fonts";
import { FaceAsks } from "./faces";
import type { LayoutEngine } from "./functions";
import { requestLoop } from "./loop";
import type { FaceAsk, FaceReply, LayoutReply, LayoutRequest, WorkerReady } from "./protocol";

type Engine = typeof import("../write/pdf");

let engine: Promise<LayoutEngine> | null = null;
const scope = self as unknown as {
  postMessage(message: LayoutReply | FaceAsk | WorkerReady): void;
  onmessage: ((event: MessageEvent<LayoutRequest | FaceReply>) => void) | null;
};
const faces = new FaceAsks(
  (ask) => scope.postMessage(ask),
  (name) => {
    const url = fontUrl(name);
    return url ? fetchBytes(url) : null;
  },
);
// A failed load is tried again by the next request.
const useEngine = (loading: Promise<Engine>): Promise<LayoutEngine> =>
  (engine = loading.then(
    (pdf) => {
      pdf.useEmbeddedFonts(faces.source);
      return pdf;
    },
    (error: unknown) => {
      engine = null;
      throw error;
    },
  ));
const take = requestLoop(
  () => engine ?? useEngine(import("../write/pdf")),
  (reply) => scope.postMessage(reply),
  (id) => (faces.current = id),
);
const handle = (message: LayoutRequest | FaceReply) => {
  if ("face" in message) faces.answer(message);
  else take(message);
};

/// Takes the page's messages from now on, after those that came while the body loaded; `loading`
/// is the engine's load, begun with the body's.
export function serve(early: (LayoutRequest | FaceReply)[], loading?: Promise<Engine>): void {
  // The request that takes this load hears its failure; this branch only keeps it from going unhandled.
  if (loading && !engine) void useEngine(loading).catch(() => undefined);
  scope.onmessage = (event) => handle(event.data);
  for (const message of early) handle(message);
  scope.postMessage({ ready: true });
}
