// The page side of the layout: requests to the layout worker, of which only the newest real one
// is kept alive, with the fonts sent once per worker and the faces the worker asks for fetched
// here.
import type { FontRecord } from "../fonts";
import { say } from "../words";
import { messageOf } from "./answer";
import type { LayoutOptions } from "./functions";
import {
  FontKeys,
  type FaceAsk,
  type FaceReply,
  type LayoutAnswer,
  type LayoutReply,
  type LayoutRequest,
  type WorkerReady,
} from "./protocol";

/// What the client needs of a worker.
export interface LayoutWorker {
  postMessage(message: LayoutRequest | FaceReply): void;
  terminate(): void;
  onmessage: ((event: { data: LayoutReply | FaceAsk | WorkerReady }) => void) | null;
  onerror: ((event: { message?: string; filename?: string; preventDefault?(): void }) => void) | null;
}

/// A layout stopped because a newer one replaced it.
export class LayoutCancelled extends Error {
  readonly isCancelled = true;
  constructor() {
    super("The layout was stopped for a newer one.");
    this.name = "LayoutCancelled";
  }
}

/// Whether a layout failure is a cancellation.
export function isCancelled(error: unknown): boolean {
  return (
    error instanceof LayoutCancelled ||
    (typeof error === "object" && error !== null && (error as { isCancelled?: unknown }).isCancelled === true)
  );
}

interface Outstanding {
  isWarm: boolean;
  faces: LayoutOptions["faces"];
  resolve(answer: LayoutAnswer): void;
  reject(error: Error): void;
}

/// How the client lays out: a worker to start, or, without worker support, the page itself.
export interface LayoutClientOptions {
  /// Starts a worker; null when the web view has no workers.
  start: (() => LayoutWorker) | null;
  /// The layout in the page, for a web view without workers.
  inPage: (text: string, options: LayoutOptions) => Promise<LayoutAnswer>;
}

const startFailure = (name: string) => `The layout's thread could not start (${name})`;

// A worker whose script never runs need not report an error: without a bound its requests would
// wait for ever. Generous, for a loaded machine.
const readyBound = 30_000;

/// Requests layouts of one page.
export class LayoutClient {
  #options: LayoutClientOptions;
  #worker: LayoutWorker | null = null;
  #readyTimer: ReturnType<typeof setTimeout> | null = null;
  #keys: FontKeys | null = null;
  #outstanding = new Map<number, Outstanding>();
  #id = 0;
  #key = 0;

  constructor(options: LayoutClientOptions) {
    this.#options = options;
  }

  /// Whether a worker is running.
  get hasWorker(): boolean {
    return this.#worker !== null;
  }

  /// Starts the worker ahead of a layout, so that its start overlaps the page's own work; a start
  /// that fails is met again, and reported, by the next layout.
  prepare(): void {
    if (!this.#options.start || this.#worker) return;
    try {
      this.#begin(this.#options.start());
    } catch {
      // The layout that follows starts it again and rejects with the reason.
    }
  }

  /// Lays a text out; fails with the worker's message, as cancelled when a newer request replaced
  /// it, or with the worker's start failure.
  layOut(text: string, options: LayoutOptions, isWarm = false): Promise<LayoutAnswer> {
    if (!this.#options.start) return this.#options.inPage(text, options);
    if (this.#worker && [...this.#outstanding.values()].some((request) => !request.isWarm)) this.#stop();
    if (!this.#worker) {
      try {
        this.#begin(this.#options.start());
      } catch (error) {
        return Promise.reject(error instanceof Error && error.message ? error : new Error(startFailure("worker.js")));
      }
    }
    const worker = this.#worker!;
    const id = ++this.#id;
    const { fonts, faces, ...rest } = options;
    // Everything but the font bytes goes as a JSON copy.
    const copy = JSON.parse(JSON.stringify(rest)) as LayoutRequest["options"];
    const entries = this.#keys!.entries(fonts as Record<string, FontRecord> | undefined);
    if (entries) copy.fonts = entries;
    const answer = new Promise<LayoutAnswer>((resolve, reject) => this.#outstanding.set(id, { isWarm, faces, resolve, reject }));
    worker.postMessage({ id, text, options: copy });
    return answer;
  }

  /// Ends the worker; every outstanding request fails as cancelled.
  dispose(): void {
    if (this.#worker) this.#stop();
  }

  #begin(worker: LayoutWorker): void {
    this.#worker = worker;
    this.#keys = new FontKeys(() => ++this.#key);
    this.#readyTimer = setTimeout(() => this.#lose(worker, new Error(startFailure("worker.js"))), readyBound);
    worker.onmessage = (event) => {
      if (this.#worker !== worker) return;
      this.#clearReady();
      const message = event.data;
      if ("ready" in message) return;
      if ("face" in message) void this.#giveFace(worker, message);
      else this.#settle(message);
    };
    worker.onerror = (event) => {
      event.preventDefault?.();
      const name = event.filename ? event.filename.split(/[\\/]/).pop() || "worker.js" : "worker.js";
      this.#lose(worker, new Error(event.message || startFailure(name)));
    };
  }

  // A worker that failed: its requests fail with the reason, and the next request starts another.
  #lose(worker: LayoutWorker, error: Error): void {
    if (this.#worker !== worker) return;
    this.#clearReady();
    this.#fail(error);
    this.#worker = null;
    this.#keys = null;
    worker.terminate();
  }

  #clearReady(): void {
    if (this.#readyTimer !== null) clearTimeout(this.#readyTimer);
    this.#readyTimer = null;
  }

  // The worker caches what it is given, so each face crosses once per worker; a face that cannot
  // be had fails the request with its own reason, and the worker is told so that it goes on.
  async #giveFace(worker: LayoutWorker, ask: FaceAsk): Promise<void> {
    const faces = this.#outstanding.get(ask.id)?.faces;
    let reply: FaceReply;
    let failure: Error | null = null;
    try {
      if (!faces) throw new Error(say("messages.problems.fontLoad", { name: ask.face }));
      reply = { face: ask.face, file: await faces(ask.face) };
    } catch (error) {
      failure = error instanceof Error && error.message ? error : new Error(messageOf(error));
      reply = { face: ask.face, error: failure.message };
    }
    if (this.#worker !== worker) return;
    worker.postMessage(reply);
    const request = failure && this.#outstanding.get(ask.id);
    if (!request || !failure) return;
    this.#outstanding.delete(ask.id);
    request.reject(failure);
  }

  #settle(reply: LayoutReply): void {
    const request = this.#outstanding.get(reply.id);
    if (!request) return;
    this.#outstanding.delete(reply.id);
    if ("error" in reply) request.reject(new Error(reply.error));
    else
      request.resolve({
        starts: reply.starts,
        forced: reply.forced,
        margins: reply.margins,
        headings: reply.headings,
        heights: reply.heights,
      });
  }

  #fail(error: () => Error): void;
  #fail(error: Error): void;
  #fail(error: Error | (() => Error)): void {
    const all = [...this.#outstanding.values()];
    this.#outstanding.clear();
    for (const request of all) request.reject(typeof error === "function" ? error() : error);
  }

  #stop(): void {
    const worker = this.#worker!;
    this.#clearReady();
    this.#worker = null;
    this.#keys = null;
    worker.terminate();
    this.#fail(() => new LayoutCancelled());
  }
}
