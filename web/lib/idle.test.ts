import { afterEach, describe, expect, test, vi } from "vitest";
import { installIdleCallbacks, whenIdle } from "./idle";

type Page = Parameters<typeof installIdleCallbacks>[0];

// A page without idle callbacks whose frames come only when the test says so.
function pageWithoutIdle() {
  const frames = new Map<number, () => void>();
  let next = 1;
  const page = {
    requestAnimationFrame: (run: () => void) => {
      frames.set(next, run);
      return next++;
    },
    cancelAnimationFrame: (id: number) => frames.delete(id),
  } as unknown as Page;
  const drawFrame = () => {
    const due = [...frames.values()];
    frames.clear();
    for (const run of due) run();
  };
  return { page, drawFrame };
}

afterEach(() => vi.useRealTimers());

describe("idle callbacks where the page has none", () => {
  test("the callback runs after the next frame, with a short deadline, and once", () => {
    vi.useFakeTimers();
    const { page, drawFrame } = pageWithoutIdle();
    installIdleCallbacks(page);
    const run = vi.fn((deadline: { timeRemaining: () => number }) => expect(deadline.timeRemaining()).toBeLessThanOrEqual(8));
    page.requestIdleCallback!(run);
    vi.advanceTimersByTime(10);
    expect(run).not.toHaveBeenCalled();
    drawFrame();
    vi.advanceTimersByTime(1000);
    expect(run).toHaveBeenCalledTimes(1);
  });

  test("without frames (a hidden page) the time-out runs it; a cancelled one never runs", () => {
    vi.useFakeTimers();
    const { page, drawFrame } = pageWithoutIdle();
    installIdleCallbacks(page);
    const late = vi.fn();
    const cancelled = vi.fn();
    page.requestIdleCallback!(late, { timeout: 150 });
    page.cancelIdleCallback!(page.requestIdleCallback!(cancelled));
    vi.advanceTimersByTime(149);
    expect(late).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    drawFrame();
    vi.advanceTimersByTime(1000);
    expect([late.mock.calls.length, cancelled.mock.calls.length]).toEqual([1, 0]);
  });

  test("work that asks whether input waits hears so once the slice is spent, and outside a slice", () => {
    vi.useFakeTimers();
    const { page, drawFrame } = pageWithoutIdle();
    (page as { navigator?: object }).navigator = {};
    installIdleCallbacks(page);
    const waits = () => page.navigator!.scheduling!.isInputPending!();
    const seen: boolean[] = [];
    page.requestIdleCallback!(() => {
      seen.push(waits());
      vi.advanceTimersByTime(7);
      seen.push(waits());
      vi.advanceTimersByTime(1);
      seen.push(waits());
    });
    drawFrame();
    vi.advanceTimersByTime(1);
    expect(seen).toEqual([false, false, true]);
    expect(waits()).toBe(true);
  });

  test("a page that has idle callbacks keeps its own", () => {
    const own = () => 1;
    const page = { requestIdleCallback: own } as unknown as Page;
    installIdleCallbacks(page);
    expect(page.requestIdleCallback).toBe(own);
  });
});

describe("work put off until idle", () => {
  test("runs once through the page's idle callbacks, with its time-out, unless cancelled", () => {
    vi.useFakeTimers();
    const { page, drawFrame } = pageWithoutIdle();
    installIdleCallbacks(page);
    vi.stubGlobal("requestIdleCallback", page.requestIdleCallback);
    vi.stubGlobal("cancelIdleCallback", page.cancelIdleCallback);
    try {
      const kept = vi.fn();
      const dropped = vi.fn();
      whenIdle(kept, 150);
      whenIdle(dropped, 150)();
      vi.advanceTimersByTime(150);
      drawFrame();
      vi.advanceTimersByTime(1000);
      expect([kept.mock.calls.length, dropped.mock.calls.length]).toEqual([1, 0]);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  test("runs after a frame's time where there are no idle callbacks at all", () => {
    vi.useFakeTimers();
    const kept = vi.fn();
    const dropped = vi.fn();
    whenIdle(kept, 150);
    whenIdle(dropped, 150)();
    vi.advanceTimersByTime(15);
    expect(kept).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect([kept.mock.calls.length, dropped.mock.calls.length]).toEqual([1, 0]);
  });
});
