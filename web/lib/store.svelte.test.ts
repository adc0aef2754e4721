import { describe, expect, it } from "vitest";
import { flushSync } from "svelte";
import { defineStore, effectScope, storeContext, watch } from "./store.svelte";

class Counter {
  count = $state(1);
  doubled = $derived(this.count * 2);
  get tripled() {
    return this.count * 3;
  }
  add() {
    this.count += 1;
  }
}

describe("stores", () => {
  it("make one instance per id on first use", () => {
    let makes = 0;
    const counter = defineStore("counter-test", () => (makes++, new Counter()));
    expect(counter.use()).toBe(counter.use());
    expect(makes).toBe(1);
    expect(storeContext().get("counter-test")).toBe(counter.use());
    counter.provide();
    counter.use();
    expect(makes).toBe(2);
  });

  it("recompute a derived value when what it reads changes", () => {
    const counter = new Counter();
    expect([counter.doubled, counter.tripled]).toEqual([2, 3]);
    counter.add();
    expect([counter.doubled, counter.tripled]).toEqual([4, 6]);
  });

  it("run watchers on changes until their scope stops", () => {
    const counter = new Counter();
    const seen: [number, number | undefined][] = [];
    const stop = effectScope(() =>
      watch(
        () => counter.doubled,
        (value, former) => seen.push([value, former]),
        { immediate: true },
      ),
    );
    flushSync();
    counter.add();
    flushSync();
    stop();
    counter.add();
    flushSync();
    expect(seen).toEqual([
      [2, undefined],
      [4, 2],
    ]);
  });
});
