// The layout worker: requests from the page, laid out one after another.
import type { LayoutEngine } from "./functions";
import { requestLoop } from "./loop";
import type { LayoutReply, LayoutRequest } from "./protocol";

let engine: Promise<LayoutEngine> | null = null;
const scope = self as unknown as {
  postMessage(reply: LayoutReply): void;
  onmessage: ((event: MessageEvent<LayoutRequest>) => void) | null;
};
const take = requestLoop(
  // A failed load is tried again by the next request.
  () =>
    (engine ??= import("../write/pdf").catch((error: unknown) => {
      engine = null;
      throw error;
    })),
  (reply) => scope.postMessage(reply),
);
scope.onmessage = (event) => take(event.data);
