import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// The platform is not what these tests look at; a stand-in keeps each fresh import light.
vi.mock("../platform", () => ({ default: { ownHeif: async () => null } }));

class FakeWorker {
  static made: FakeWorker[] = [];
  posted: { message: unknown; transfer: unknown[] }[] = [];
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;
  terminated = false;
  constructor(
    readonly url: URL,
    readonly options: WorkerOptions,
  ) {
    FakeWorker.made.push(this);
  }
  postMessage(message: unknown, transfer: unknown[] = []) {
    this.posted.push({ message, transfer });
  }
  terminate() {
    this.terminated = true;
  }
  reply(data: unknown) {
    this.onmessage?.({ data } as MessageEvent);
  }
  crash() {
    const event = new Event("error", { cancelable: true });
    this.onerror?.(event);
    return event.defaultPrevented;
  }
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  vi.resetModules();
  FakeWorker.made = [];
  vi.stubGlobal("Worker", FakeWorker);
});
afterEach(() => vi.unstubAllGlobals());

async function load(own: () => Promise<Uint8Array | null>) {
  const module = await import("./heif");
  module.heifSource.own = own;
  return module;
}

describe("the HEIC worker", () => {
  it("starts one module worker with the user's module first, and matches replies by id", async () => {
    const { heicPixels } = await load(async () => new Uint8Array([0, 97, 115, 109]));
    const first = heicPixels(new Uint8Array([1]));
    const second = heicPixels(new Uint8Array([2]));
    await settle();
    expect(FakeWorker.made).toHaveLength(1);
    const [worker] = FakeWorker.made;
    expect(worker.options).toEqual({ type: "module" });
    expect(worker.posted.map(({ message }) => message)).toEqual([
      { own: new Uint8Array([0, 97, 115, 109]) },
      { id: 1, bytes: new Uint8Array([1]) },
      { id: 2, bytes: new Uint8Array([2]) },
    ]);
    expect(worker.posted[0].transfer).toHaveLength(1);
    worker.reply({ id: 2, pixels: { width: 2, height: 1, data: new Uint8Array(8) } });
    worker.reply({ id: 1, pixels: null });
    await expect(second).resolves.toMatchObject({ width: 2 });
    await expect(first).resolves.toBeNull();
    const failed = heicPixels(new Uint8Array([3]));
    await settle();
    worker.reply({ id: 3, error: "inner detail" });
    await expect(failed).rejects.toThrow("The HEIC picture could not be decoded.");
  });

  it("rejects every pending request when the worker fails, and the next request starts a new one", async () => {
    const { heicPixels } = await load(async () => null);
    const pending = [heicPixels(new Uint8Array([1])), heicPixels(new Uint8Array([2]))];
    await settle();
    expect(FakeWorker.made[0].posted[0].message).toEqual({ own: null });
    expect(FakeWorker.made[0].crash()).toBe(true);
    for (const request of pending) await expect(request).rejects.toThrow("The HEIC picture could not be decoded.");
    expect(FakeWorker.made[0].terminated).toBe(true);
    const next = heicPixels(new Uint8Array([3]));
    await settle();
    expect(FakeWorker.made).toHaveLength(2);
    FakeWorker.made[1].reply({ id: 3, pixels: null });
    await expect(next).resolves.toBeNull();
  });

  it("takes a failed request for the user's module as a failure, not as no module", async () => {
    let fails = true;
    const { heicPixels } = await load(async () => {
      if (fails) throw new Error("Load failed");
      return null;
    });
    await expect(heicPixels(new Uint8Array([1]))).rejects.toThrow("The HEIC picture could not be decoded.");
    expect(FakeWorker.made).toHaveLength(0);
    fails = false;
    const next = heicPixels(new Uint8Array([2]));
    await settle();
    expect(FakeWorker.made).toHaveLength(1);
    const { id } = FakeWorker.made[0].posted[1].message as { id: number };
    FakeWorker.made[0].reply({ id, pixels: null });
    await expect(next).resolves.toBeNull();
  });
});
