import { afterAll, describe, expect, it } from "vitest";
import * as engine from "../write/pdf";
import { nodeFonts } from "../write/pdf/nodeFonts";
import type { FontFile } from "../write/pdf/types";
import { LayoutClient, isCancelled, type LayoutWorker } from "./client";
import { FaceAsks } from "./faces";
import { requestLoop } from "./loop";
import type { FaceAsk, FaceReply, LayoutReply, LayoutRequest } from "./protocol";

afterAll(() => engine.useEmbeddedFonts(null));

const isRegionFace = (name: string) => /^NotoSans(JP|SC|TC|KR)-/.test(name);

// A worker run in this thread: the real request loop and face asks on the PDF engine, each
// message delivered on a later turn as between threads.
class ThreadWorker implements LayoutWorker {
  onmessage: LayoutWorker["onmessage"] = null;
  onerror: LayoutWorker["onerror"] = null;
  isTerminated = false;
  asks: string[] = [];
  #faces: FaceAsks;
  #take: (request: LayoutRequest) => void;

  constructor() {
    const post = (data: LayoutReply | FaceAsk) =>
      setTimeout(() => {
        if (!this.isTerminated) this.onmessage?.({ data });
      });
    this.#faces = new FaceAsks(
      (ask) => {
        this.asks.push(ask.face);
        post(ask);
      },
      (name) => (isRegionFace(name) ? null : nodeFonts(name)),
    );
    // A worker's engine starts without any faces.
    engine.useEmbeddedFonts(this.#faces.source);
    this.#take = requestLoop(
      async () => engine,
      (reply) => post(reply),
      (id) => (this.#faces.current = id),
    );
  }

  postMessage(message: LayoutRequest | FaceReply): void {
    setTimeout(() => {
      if (this.isTerminated) return;
      if ("face" in message) this.#faces.answer(message);
      else this.#take(message);
    });
  }

  terminate(): void {
    this.isTerminated = true;
  }
}

function client() {
  const workers: ThreadWorker[] = [];
  const layout = new LayoutClient({
    start: () => {
      const worker = new ThreadWorker();
      workers.push(worker);
      return worker;
    },
    inPage: () => Promise.reject(new Error("not in the page")),
  });
  return { layout, workers };
}

// The page's face source: the system's collections, counting what it was asked.
function systemFaces(fail?: string) {
  const asked: string[] = [];
  const faces = (name: string): Promise<FontFile> => {
    asked.push(name);
    if (fail) return Promise.reject(new Error(fail));
    return nodeFonts(name);
  };
  return { asked, faces };
}

const japanese = "# 拝啓\n\n春の候、皆様にはますますご清祥のこととお喜び申し上げます。\n\n" + "日本語の文章が続きます。".repeat(400) + "\n";

describe("region faces in the layout worker", () => {
  it("gives the worker a face it asks for once, and again to a new worker", { timeout: 60000 }, async () => {
    const { layout, workers } = client();
    const source = systemFaces();
    const first = await layout.layOut(japanese, { faces: source.faces });
    expect(first.starts.length).toBeGreaterThan(0);
    expect(workers[0].asks.sort()).toEqual(["NotoSansJP-Bold", "NotoSansJP-Regular"]);
    // The same worker keeps what it was given.
    const again = await layout.layOut(japanese + "終わり。\n", { faces: source.faces });
    expect(again.starts).toEqual(first.starts);
    expect(workers[0].asks).toHaveLength(2);
    expect(source.asked).toHaveLength(2);
    // A newer request replaces the worker; the new one has to ask again.
    const cancelled = layout.layOut(japanese, { faces: source.faces }).catch((error: unknown) => error);
    const newest = layout.layOut(japanese, { faces: source.faces });
    expect(isCancelled(await cancelled)).toBe(true);
    expect((await newest).starts).toEqual(first.starts);
    expect(workers).toHaveLength(2);
    expect(workers[1].asks.sort()).toEqual(["NotoSansJP-Bold", "NotoSansJP-Regular"]);
  });

  it("fails the request with the reason a face could not be had, and the worker goes on", { timeout: 60000 }, async () => {
    const { layout, workers } = client();
    const failing = systemFaces("The font “Noto Sans CJK JP” was not found.");
    await expect(layout.layOut(japanese, { faces: failing.faces })).rejects.toThrow("The font “Noto Sans CJK JP” was not found.");
    // Without a face source the face cannot be had either, and is not taken as absent.
    await expect(layout.layOut(japanese, {})).rejects.toThrow("The font NotoSansJP-");
    const working = systemFaces();
    expect((await layout.layOut(japanese, { faces: working.faces })).starts.length).toBeGreaterThan(0);
    expect(workers).toHaveLength(1);
  });
});
