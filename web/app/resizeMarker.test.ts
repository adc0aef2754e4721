import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resizingClass, startResizeMarker } from "./resizeMarker";

describe("the window-resizing marker", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("stays on until 300 ms after the last resize, then restyles once", () => {
    const events = new EventTarget();
    const classes = new Set<string>();
    const root = { classList: { add: (name: string) => void classes.add(name), remove: (name: string) => void classes.delete(name) } };
    const style = { textContent: "" as string | null };
    const stop = startResizeMarker({ events: events as unknown as Window, root, style });

    for (let step = 0; step < 5; step++) {
      events.dispatchEvent(new Event("resize"));
      vi.advanceTimersByTime(200);
      expect(classes.has(resizingClass)).toBe(true);
    }
    expect(style.textContent).toBe("");
    vi.advanceTimersByTime(100);
    expect(classes.has(resizingClass)).toBe(false);
    const restyled = style.textContent;
    expect(restyled).not.toBe("");

    events.dispatchEvent(new Event("resize"));
    vi.advanceTimersByTime(300);
    expect(style.textContent).toBe("");

    stop();
    events.dispatchEvent(new Event("resize"));
    expect(classes.has(resizingClass)).toBe(false);
  });
});
