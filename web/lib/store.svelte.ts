// The one way the web side defines its named stores (settings, window, editor, document,
// pageView): a class whose `$state` fields are the state, whose `$derived` fields and getters
// are the derived values and whose methods are the actions, made once per window on first use.
import { untrack } from "svelte";

/// A named store: one instance per window, made on first use.
export interface StoreDefinition<T> {
  /// The store's id.
  readonly id: string;
  /// The window's instance, made on first use.
  use(): T;
  /// Replaces the window's instance (tests and screenshot staging); undefined forgets it.
  provide(instance?: T): void;
}

const made = new Map<string, unknown>();

/// Defines the store `id`, made by `make` the first time it is used in the window.
export function defineStore<T>(id: string, make: () => T): StoreDefinition<T> {
  return {
    id,
    use() {
      if (!made.has(id)) made.set(id, make());
      return made.get(id) as T;
    },
    provide(instance) {
      if (instance === undefined) made.delete(id);
      else made.set(id, instance);
    },
  };
}

/// The stores made so far by id, for the component context of the interface root.
export function storeContext(): Map<unknown, unknown> {
  return new Map(made);
}

/// Options of `watch`.
export interface WatchOptions {
  /// Also run the callback with the first value.
  immediate?: boolean;
}

/// Runs the callback (new value, former value) whenever the watched value changes; the
/// callback's own reads are not watched. Call inside `effectScope` (or a component) and stop
/// it with that scope.
export function watch<T>(source: () => T, callback: (value: T, former: T | undefined) => void, options: WatchOptions = {}): void {
  let isFirst = true;
  let former: T | undefined;
  $effect.pre(() => {
    const value = source();
    const previous = former;
    former = value;
    if (isFirst) {
      isFirst = false;
      if (!options.immediate) return;
    } else if (Object.is(value, previous)) return;
    untrack(() => callback(value, previous));
  });
}

/// Runs `start` in a scope of its own; the returned function stops every watcher made in it.
export function effectScope(start: () => void): () => void {
  return $effect.root(() => {
    start();
  });
}
