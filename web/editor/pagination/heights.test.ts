import { expect, test } from "vitest";
import { ChangeSet } from "@codemirror/state";
import { HeightCaches } from "./heights";

const cachesOf = () => {
  const caches = new HeightCaches();
  caches.check(600, 1, [
    { from: 0, to: 9, height: 20 },
    { from: 10, to: 19, height: 40 },
    { from: 20, to: 29, height: 20 },
  ]);
  return caches;
};

test("an edit drops the heights it touches and moves the others along", () => {
  const caches = cachesOf();
  caches.follow(ChangeSet.of({ from: 12, insert: "abc" }, 30).desc);
  expect([...caches.blocks]).toEqual([
    [0, { to: 9, height: 20 }],
    [23, { to: 32, height: 20 }],
  ]);
});

test.each<[string, number, number, number]>([
  ["a new width clears every height", 500, 1, 20],
  ["a drawn block whose height changed clears every height", 600, 1, 25],
  ["a scaled drawing of the same height keeps them", 600, 2, 40],
])("%s", (name, width, scale, height) => {
  const caches = cachesOf();
  caches.pages.set(0, { to: 29, height: 80 });
  caches.check(width, scale, [{ from: 0, to: 9, height }]);
  const isKept = name.endsWith("keeps them");
  expect(caches.extent(caches.pages, 0, 29)).toBe(isKept ? 80 : null);
  expect(caches.blocks.has(10)).toBe(isKept);
});

test("the worker's line heights follow later edits, and an edited run has none", () => {
  const caches = new HeightCaches();
  const record = {};
  caches.take(record, [
    [20, 30, 44],
    [0, 10, 22],
  ]);
  caches.follow(ChangeSet.of({ from: 5, insert: "xy" }, 40).desc);
  expect(caches.workerAt(22)).toEqual({ to: 32, height: 44 });
  expect(caches.workerAt(0)).toBeNull();
  // The same record again does not undo the edits.
  caches.take(record, [[0, 10, 22]]);
  expect(caches.workerAt(22)).toEqual({ to: 32, height: 44 });
});
