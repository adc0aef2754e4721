import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { changeWindow, type ChangeScene } from "./noteChange";

// A page element that records its fades; each finishes at once.
function sceneOf() {
  const fades: string[] = [];
  const page = {
    animate: vi.fn((frames: { opacity: number }[]) => {
      fades.push(`${frames[0].opacity}→${frames[1].opacity}`);
      return { finished: Promise.resolve(), cancel: vi.fn() };
    }),
  } as unknown as HTMLElement;
  const backdrop = { style: { transition: "", backgroundColor: "" } } as unknown as HTMLElement;
  const scene: ChangeScene = {
    page,
    backdrop,
    background: () => "rgb(1, 2, 3)",
    scrollToCaret: vi.fn(),
    settled: async () => undefined,
  };
  return { scene, fades, backdrop };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal("requestAnimationFrame", (callback: () => void) => setTimeout(callback, 16));
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("the window change of note mode", () => {
  it("switches the layout while the page is hidden, then shows it again with the command's result", async () => {
    const { scene, fades, backdrop } = sceneOf();
    const order: string[] = [];
    const changing = changeWindow(
      scene,
      async () => {
        order.push("command");
        return 42;
      },
      async () => void order.push("hidden"),
    );
    await vi.runAllTimersAsync();
    await expect(changing).resolves.toBe(42);
    expect(fades).toEqual(["1→0", "0→1"]);
    expect(order).toEqual(["hidden", "command"]);
    expect([backdrop.style.transition, backdrop.style.backgroundColor]).toEqual(["", ""]);
  });

  it("shows the page again when the command fails, and fails with it", async () => {
    const { scene, fades } = sceneOf();
    const changing = changeWindow(
      scene,
      async () => {
        throw "the window is gone";
      },
      async () => undefined,
    );
    const failed = expect(changing).rejects.toBe("the window is gone");
    await vi.runAllTimersAsync();
    await failed;
    expect(fades).toEqual(["1→0", "0→1"]);
    expect(scene.scrollToCaret).toHaveBeenCalled();
  });
});
