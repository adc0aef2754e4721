// Idle callbacks where the web view has none (WebKitGTK): the callback runs in a task after the
// next frame, with a short deadline, so that work done in idle slices (the background parse among
// it) never holds a typed key's frame back for long. Installed before anything that looks for them.

type IdleDeadline = { didTimeout: boolean; timeRemaining: () => number };
type IdleGlobal = {
  requestIdleCallback?: (run: (deadline: IdleDeadline) => void, options?: { timeout?: number }) => number;
  cancelIdleCallback?: (id: number) => void;
  navigator?: { scheduling?: { isInputPending?: () => boolean } };
};

// Long enough for a useful slice of work, short enough to leave room in a frame.
const slice = 8;

/// Installs the stand-in on a global that lacks idle callbacks; a global that has them is left alone.
export function installIdleCallbacks(page: IdleGlobal & typeof globalThis): void {
  if (typeof page.requestIdleCallback === "function") return;
  const pending = new Map<number, () => void>();
  let next = 1;
  // When the running slice ends; 0 outside one.
  let sliceEnd = 0;
  // The background parse works at least 25 ms whatever the deadline, unless the page can say that
  // input waits: it is told so once the slice is spent, which keeps its work within a frame.
  if (page.navigator && !page.navigator.scheduling?.isInputPending) {
    Object.defineProperty(page.navigator, "scheduling", {
      value: { ...page.navigator.scheduling, isInputPending: () => performance.now() >= sliceEnd },
      configurable: true,
    });
  }
  page.requestIdleCallback = (run, options) => {
    const id = next++;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const start = () => {
      cancel();
      pending.delete(id);
      const begun = performance.now();
      sliceEnd = begun + slice;
      try {
        run({ didTimeout: false, timeRemaining: () => Math.max(0, slice - (performance.now() - begun)) });
      } finally {
        sliceEnd = 0;
      }
    };
    // A hidden page draws no frames: the time-out runs the callback all the same.
    const late = setTimeout(start, options?.timeout ?? 500);
    const frame = page.requestAnimationFrame(() => {
      timer = setTimeout(start, 0);
    });
    const cancel = () => {
      page.cancelAnimationFrame(frame);
      clearTimeout(late);
      if (timer !== undefined) clearTimeout(timer);
    };
    pending.set(id, cancel);
    return id;
  };
  page.cancelIdleCallback = (id) => {
    pending.get(id)?.();
    pending.delete(id);
  };
}

/// Runs a callback once the page is idle, at the latest after `timeout` ms, and gives back its
/// cancel. Where there are no idle callbacks at all (tests outside a page), a frame's time stands in.
export function whenIdle(run: () => void, timeout: number): () => void {
  const page = globalThis as IdleGlobal;
  if (typeof page.requestIdleCallback === "function" && typeof page.cancelIdleCallback === "function") {
    const id = page.requestIdleCallback(() => run(), { timeout });
    return () => page.cancelIdleCallback?.(id);
  }
  const timer = setTimeout(run, 16);
  return () => clearTimeout(timer);
}

if (typeof window !== "undefined") installIdleCallbacks(window);

/// Runs after the next frame has been drawn (at once where there are no frames); returns a cancel.
export function afterPaint(run: () => void): () => void {
  if (typeof requestAnimationFrame !== "function") {
    const timer = setTimeout(run, 0);
    return () => clearTimeout(timer);
  }
  let timer: ReturnType<typeof setTimeout> | undefined;
  const frame = requestAnimationFrame(() => (timer = setTimeout(run, 0)));
  return () => {
    cancelAnimationFrame(frame);
    if (timer !== undefined) clearTimeout(timer);
  };
}
