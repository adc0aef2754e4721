// The worker's request loop: one layout at a time, in arrival order, each answered by its id.
import type { LayoutEngine } from "./functions";
import { answerOf, messageOf } from "./answer";
import { FontTable, type LayoutReply, type LayoutRequest } from "./protocol";

/// A loop that answers requests through `post`; the engine is loaded by the first request;
/// `begin` learns which request is being laid out.
export function requestLoop(
  engine: () => Promise<LayoutEngine>,
  post: (reply: LayoutReply) => void,
  begin?: (id: number) => void,
): (request: LayoutRequest) => void {
  const fonts = new FontTable();
  let last: Promise<void> = Promise.resolve();
  const handle = async (request: LayoutRequest) => {
    begin?.(request.id);
    try {
      const { fonts: entries, ...options } = request.options ?? {};
      const resolved = fonts.resolve(entries);
      const answer = await answerOf(await engine(), request.text, options, resolved);
      post({ id: request.id, ...answer });
    } catch (error) {
      post({ id: request.id, error: messageOf(error) });
    }
  };
  return (request) => {
    last = last.then(() => handle(request));
  };
}
