// The layout worker's entry holds nothing but the load of its body. The engine's chunk, loaded
// later, imports the code it shares with the body from the chunk that holds it; were that the entry,
// this web view would run the entry a second time, whose handler would then take the page's
// messages from the first and leave the first's layout waiting for ever.
import type { FaceReply, LayoutRequest } from "./protocol";

const scope = self as unknown as { onmessage: ((event: MessageEvent<LayoutRequest | FaceReply>) => void) | null };
// The page's first request comes before the body has loaded.
const early: (LayoutRequest | FaceReply)[] = [];
scope.onmessage = (event) => early.push(event.data);
// The engine's chunk loads beside the body rather than after it: each is a good part of the start.
const engine = import("../write/pdf");
import("./thread").then(
  ({ serve }) => serve(early, engine),
  (error: unknown) => {
    // Thrown outside the promise, so that the page hears it as the worker's error.
    setTimeout(() => {
      throw error;
    });
  },
);
