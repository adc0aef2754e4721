import { expect, test, vi } from "vitest";
import { partLoader } from "./parts";

test("a part loads once; a failed load is told, reaches the caller, and the next use tries again", async () => {
  const part = { name: "part" };
  const load = vi.fn().mockRejectedValueOnce(new Error("gone")).mockResolvedValue(part);
  const report = vi.fn();
  const loadPart = partLoader(load, report);

  await expect(loadPart()).rejects.toThrow("gone");
  expect(report).toHaveBeenCalledWith(new Error("gone"));

  await expect(Promise.all([loadPart(), loadPart()])).resolves.toEqual([part, part]);
  expect(await loadPart()).toBe(part);
  expect(load).toHaveBeenCalledTimes(2);
  expect(report).toHaveBeenCalledTimes(1);
});
