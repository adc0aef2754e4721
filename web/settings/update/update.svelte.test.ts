import { describe, expect, it, vi } from "vitest";
import { UpdateState, askAgainMs, checkShownMs, type UpdateNative } from "./update.svelte";

const release = (version: string, releasedAt = "2026-12-01T10:00:00Z") => ({ version, releasedAt });

function made(native: Partial<UpdateNative> = {}, { quiet = null as string | null, isAutomatic = false } = {}) {
  const calls: string[] = [];
  const reports: string[] = [];
  const timers: (() => void)[] = [];
  let now = 0;
  let quietVersion: string | null = quiet;
  const full: UpdateNative = {
    checkUpdate: vi.fn(async () => "latest"),
    setUpdateCheck: vi.fn(async () => undefined),
    openReleases: vi.fn(async () => undefined),
    canUpdate: vi.fn(async () => true),
    updateApp: vi.fn(async () => undefined),
    updateProgress: vi.fn(async () => null),
    relaunchApp: vi.fn(async () => undefined),
    ...native,
  };
  const state = new UpdateState({
    native: full,
    quiet: () => quietVersion,
    keepQuiet: (version) => {
      quietVersion = version;
      calls.push(`quiet ${version}`);
    },
    isAutomatic: () => isAutomatic,
    language: () => "de",
    report: (what) => reports.push(what),
    now: () => now,
    later: (run) => timers.push(run),
    cancel: () => undefined,
  });
  return { state, native: full, calls, reports, timers, advance: (ms: number) => (now += ms) };
}

describe("the update state", () => {
  it("shows a release until its version is quiet, and skipping keeps it quiet", () => {
    const { state, calls } = made({}, { quiet: "1.0.1" });
    state.setNewRelease(release("1.0.1"));
    expect([state.isUpdateShown, state.isUpdateQuiet]).toEqual([false, true]);
    state.setNewRelease(release("1.0.1", "2026-12-24T00:00:00Z"));
    expect(state.isUpdateShown).toBe(false);
    state.setNewRelease(release("1.0.2"));
    expect([state.isUpdateShown, state.isUpdateQuiet]).toEqual([true, false]);
    state.skipUpdate();
    expect(calls).toEqual(["quiet 1.0.2"]);
    expect([state.isUpdateShown, state.isUpdateQuiet]).toEqual([false, true]);
    state.setNewRelease(release("1.0.3"), { isAsked: true });
    expect(calls).toEqual(["quiet 1.0.2", "quiet 1.0.3"]);
    state.setNewRelease(null);
    expect([state.isUpdateShown, state.isUpdateQuiet, state.availableRelease]).toEqual([false, false, null]);
  });

  it("shows a user's check for a moment, a failed one as unreachable and reported", async () => {
    const { state, timers, reports } = made({ checkUpdate: vi.fn(async () => Promise.reject(new Error("gone"))) });
    const checking = state.checkUpdate();
    expect(state.updateCheck).toBe("checking");
    await checking;
    expect(state.updateCheck).toBe("unreachable");
    expect(reports).toEqual(["the update check failed"]);
    expect(timers).toHaveLength(1);
    timers[0]();
    expect(state.updateCheck).toBeNull();
    expect(checkShownMs).toBe(2500);
  });

  it("makes a release found by the user's check quiet at once", async () => {
    const { state, calls } = made({ checkUpdate: vi.fn(async () => "newer") });
    state.setNewRelease(release("1.0.1"));
    await state.checkUpdate();
    expect(calls).toEqual(["quiet 1.0.1"]);
    expect(state.updateCheck).toBeNull();
  });

  it("asks again about a quiet release at most once an hour, and only while automatic checks are off", () => {
    const { state, native, advance } = made({}, { quiet: "1.0.1" });
    state.setNewRelease(release("1.0.1"));
    state.askAgain();
    state.askAgain();
    expect(native.checkUpdate).toHaveBeenCalledTimes(1);
    advance(askAgainMs);
    state.askAgain();
    expect(native.checkUpdate).toHaveBeenCalledTimes(2);

    const automatic = made({}, { quiet: "1.0.1", isAutomatic: true });
    automatic.state.setNewRelease(release("1.0.1"));
    automatic.state.askAgain();
    expect(automatic.native.checkUpdate).not.toHaveBeenCalled();
  });

  it("steps from update to running to ready, and relaunches when ready", async () => {
    const { state, native } = made();
    await state.startUpdate();
    expect(state.isUpdatable).toBe(true);
    const steps = [
      [null, "update"],
      [{ state: "downloading", version: "1.0.1", received: 0, total: null }, "running"],
      [{ state: "installing", version: "1.0.1" }, "running"],
      [{ state: "failed", version: "1.0.1" }, "update"],
      [{ state: "ready", version: "1.0.1" }, "ready"],
    ] as const;
    for (const [progress, step] of steps) {
      state.setUpdateProgress(progress);
      expect(state.updateStep).toBe(step);
    }
    state.pressUpdate();
    expect(native.relaunchApp).toHaveBeenCalled();
    expect(native.updateApp).not.toHaveBeenCalled();
  });

  it("takes a failed update request as a failed update, and a failed start read as no answer", async () => {
    const { state, reports } = made({
      updateApp: vi.fn(async () => Promise.reject(new Error("no"))),
      canUpdate: vi.fn(async () => Promise.reject(new Error("no"))),
    });
    await state.startUpdate();
    expect(state.canUpdate).toBe(false);
    await state.update();
    expect(state.updateProgress).toEqual({ state: "failed" });
    expect(reports).toEqual(["whether this build updates itself could not be read", "the update could not start"]);
  });
});
