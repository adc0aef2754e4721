// The event emitter the layout engine's modules import as "events": the page has no Node
// built-ins, so the bundle resolves that name here.
type Listener = (...args: unknown[]) => void;

/// Named events with listeners called in the order they were added.
export class EventEmitter {
  #listeners = new Map<string, Listener[]>();

  on(name: string, listener: Listener): this {
    this.#listeners.set(name, [...(this.#listeners.get(name) ?? []), listener]);
    return this;
  }

  addListener(name: string, listener: Listener): this {
    return this.on(name, listener);
  }

  once(name: string, listener: Listener): this {
    const once: Listener = (...args) => {
      this.removeListener(name, once);
      listener(...args);
    };
    return this.on(name, once);
  }

  removeListener(name: string, listener: Listener): this {
    const list = this.#listeners.get(name) ?? [];
    const at = list.lastIndexOf(listener);
    if (at >= 0) this.#listeners.set(name, [...list.slice(0, at), ...list.slice(at + 1)]);
    return this;
  }

  off(name: string, listener: Listener): this {
    return this.removeListener(name, listener);
  }

  emit(name: string, ...args: unknown[]): boolean {
    const list = this.#listeners.get(name) ?? [];
    for (const listener of list) listener.apply(this, args);
    return list.length > 0;
  }
}

export default EventEmitter;
