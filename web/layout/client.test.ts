import { afterEach, describe, expect, it, vi } from "vitest";
import type { FontRecord } from "../fonts";
import { LayoutClient, isCancelled, type LayoutWorker } from "./client";
import type { LayoutAnswer, LayoutReply, LayoutRequest } from "./protocol";

class FakeWorker implements LayoutWorker {
  posted: LayoutRequest[] = [];
  isTerminated = false;
  onmessage: LayoutWorker["onmessage"] = null;
  onerror: LayoutWorker["onerror"] = null;
  postMessage(request: LayoutRequest): void {
    this.posted.push(request);
  }
  terminate(): void {
    this.isTerminated = true;
  }
  ready(): void {
    this.onmessage?.({ data: { ready: true } });
  }
  answer(id: number, reply: Partial<LayoutAnswer> | { error: string } = {}): void {
    const full =
      "error" in reply
        ? { id, ...reply }
        : { id, starts: [], forced: [], margins: { top: 1, bottom: 2 }, headings: [], heights: [], ...reply };
    this.onmessage?.({ data: full as LayoutReply });
  }
}

function client() {
  const workers: FakeWorker[] = [];
  const layout = new LayoutClient({
    start: () => {
      const worker = new FakeWorker();
      workers.push(worker);
      return worker;
    },
    inPage: () => Promise.reject(new Error("not in the page")),
  });
  return { layout, workers };
}

const bytes = new Uint8Array([1, 2, 3]);
const record: FontRecord = {
  files: { normal: bytes, bold: bytes, italics: bytes, bolditalics: bytes },
  has: () => true,
  lineFactor: 1.2,
  ascent: 0.9,
};
const settled = async (promise: Promise<unknown>) =>
  promise.then(
    (value) => ({ value }),
    (error: unknown) => ({ error }),
  );

describe("layout client", () => {
  it("starts its worker once when prepared, and lays out in that worker", async () => {
    const { layout, workers } = client();
    layout.prepare();
    layout.prepare();
    expect(workers).toHaveLength(1);
    const answer = layout.layOut("Text", {});
    expect(workers).toHaveLength(1);
    expect(workers[0].posted.map((request) => request.text)).toEqual(["Text"]);
    workers[0].answer(workers[0].posted[0].id, { starts: [3] });
    expect((await answer).starts).toEqual([3]);
    const none = new LayoutClient({
      start: null,
      inPage: async () => ({ starts: [], forced: [], margins: { top: 0, bottom: 0 }, headings: [], heights: [] }),
    });
    none.prepare();
    expect(none.hasWorker).toBe(false);
  });

  it("cancels the first of two real requests and sends the fonts again to the new worker", async () => {
    const { layout, workers } = client();
    const first = settled(layout.layOut("one", { fonts: { text: record } }));
    const second = layout.layOut("two", { fonts: { text: record, "heading.1": record } });
    const outcome = await first;
    expect(workers).toHaveLength(2);
    expect(workers[0].isTerminated).toBe(true);
    expect("error" in outcome && isCancelled(outcome.error)).toBe(true);
    expect("error" in outcome && (outcome.error as Error).message).toBe("The layout was stopped for a newer one.");
    const sent = workers[1].posted[0];
    expect(sent.options.fonts?.text).toHaveProperty("files");
    // The same record within one request goes once with its files, then by key.
    expect(sent.options.fonts?.["heading.1"]).toEqual({ key: sent.options.fonts?.text.key });
    workers[1].answer(sent.id, { starts: [10] });
    expect((await second).starts).toEqual([10]);
    // The worker that lives on has the files already: only the key goes.
    void layout.layOut("three", { fonts: { text: record } });
    expect(workers).toHaveLength(2);
  });

  it("keeps the worker of a warm-up and resolves both in order", async () => {
    const { layout, workers } = client();
    const order: string[] = [];
    const warm = layout.layOut("a\n", {}, true).then(() => order.push("warm"));
    const real = layout.layOut("real", {}).then(() => order.push("real"));
    expect(workers).toHaveLength(1);
    expect(workers[0].posted.map((request) => request.text)).toEqual(["a\n", "real"]);
    workers[0].answer(workers[0].posted[0].id);
    workers[0].answer(workers[0].posted[1].id);
    await Promise.all([warm, real]);
    expect(order).toEqual(["warm", "real"]);
  });

  it("cancels warm-ups too when a real request is outstanding", async () => {
    const { layout, workers } = client();
    const warm = settled(layout.layOut("a\n", {}, true));
    const real = settled(layout.layOut("real", {}));
    void layout.layOut("newer", {});
    for (const outcome of [await warm, await real]) expect("error" in outcome && isCancelled(outcome.error)).toBe(true);
    expect(workers).toHaveLength(2);
  });

  it("rejects with the worker's error message and ignores answers of a former worker", async () => {
    const { layout, workers } = client();
    const failing = settled(layout.layOut("one", {}));
    workers[0].answer(workers[0].posted[0].id, { error: "The font Inter could not be loaded." });
    const outcome = await failing;
    expect("error" in outcome && (outcome.error as Error).message).toBe("The font Inter could not be loaded.");
    expect("error" in outcome && isCancelled(outcome.error)).toBe(false);
    const old = workers[0];
    const cancelled = settled(layout.layOut("two", {}));
    const newest = layout.layOut("three", {});
    await cancelled;
    old.answer(3, { starts: [99] });
    workers[workers.length - 1].answer(workers[workers.length - 1].posted[0].id, { starts: [5] });
    expect((await newest).starts).toEqual([5]);
  });

  it.each([
    {
      name: "with the error's message",
      event: { message: "SyntaxError: bad", filename: "lumisoria://app/assets/worker-1.js" },
      text: "SyntaxError: bad",
    },
    {
      name: "naming the script",
      event: { filename: "lumisoria://app/assets/worker-1.js" },
      text: "The layout's thread could not start (worker-1.js)",
    },
    { name: "naming worker.js without a script", event: {}, text: "The layout's thread could not start (worker.js)" },
  ])("fails every outstanding request when the worker cannot start, $name, then starts a new one", async ({ event, text }) => {
    const { layout, workers } = client();
    const warm = settled(layout.layOut("a\n", {}, true));
    const real = settled(layout.layOut("real", {}));
    let isPrevented = false;
    workers[0].onerror?.({ ...event, preventDefault: () => (isPrevented = true) });
    for (const outcome of [await warm, await real]) {
      expect("error" in outcome && (outcome.error as Error).message).toBe(text);
      expect("error" in outcome && isCancelled(outcome.error)).toBe(false);
    }
    expect(isPrevented).toBe(true);
    void layout.layOut("again", { fonts: { text: record } });
    expect(workers).toHaveLength(2);
    expect(workers[1].posted[0].options.fonts?.text).toHaveProperty("files");
  });

  describe("a worker that never says it is ready", () => {
    afterEach(() => vi.useRealTimers());

    it("fails its requests after half a minute and the next request starts a new worker", async () => {
      vi.useFakeTimers();
      const { layout, workers } = client();
      const real = settled(layout.layOut("real", {}));
      vi.advanceTimersByTime(29_999);
      expect(workers[0].isTerminated).toBe(false);
      vi.advanceTimersByTime(1);
      const outcome = await real;
      expect("error" in outcome && (outcome.error as Error).message).toBe("The layout's thread could not start (worker.js)");
      expect(workers[0].isTerminated).toBe(true);
      void layout.layOut("again", {});
      expect(workers).toHaveLength(2);
    });

    it("is kept, however long its layout takes, once it said so", async () => {
      vi.useFakeTimers();
      const { layout, workers } = client();
      const real = layout.layOut("real", {});
      workers[0].ready();
      vi.advanceTimersByTime(120_000);
      workers[0].answer(workers[0].posted[0].id, { starts: [4] });
      expect((await real).starts).toEqual([4]);
      expect(workers[0].isTerminated).toBe(false);
    });
  });

  it("lays out in the page without worker support", async () => {
    const answer: LayoutAnswer = { starts: [3], forced: [], margins: { top: 0, bottom: 0 }, headings: [], heights: [] };
    const layout = new LayoutClient({ start: null, inPage: async () => answer });
    expect(await layout.layOut("text", {})).toBe(answer);
  });
});
