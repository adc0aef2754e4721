/// Receives one event's payload.
export type EventHandler = (payload: unknown) => void;

/// The page's end of the native events: the native side calls the installed dispatcher with
/// each event's name and payload, and the hub hands the payload to that event's subscribers.
export class EventHub {
  #handlers = new Map<string, Set<EventHandler>>();

  /// Adds a handler of an event; the returned function removes it again.
  subscribe(name: string, handler: EventHandler): () => void {
    let handlers = this.#handlers.get(name);
    if (!handlers) this.#handlers.set(name, (handlers = new Set()));
    // Each subscription is its own entry, so the same function may be subscribed twice.
    const entry: EventHandler = (payload) => handler(payload);
    handlers.add(entry);
    return () => {
      handlers.delete(entry);
      if (handlers.size === 0 && this.#handlers.get(name) === handlers) this.#handlers.delete(name);
    };
  }

  /// Whether any handler listens to an event.
  has(name: string): boolean {
    return (this.#handlers.get(name)?.size ?? 0) > 0;
  }

  /// Hands a payload to every handler of the event; a failing handler does not stop the others.
  dispatch(name: string, payload: unknown): void {
    const handlers = this.#handlers.get(name);
    if (!handlers) return;
    for (const handler of [...handlers]) {
      try {
        handler(payload);
      } catch (error) {
        console.error(`handler of "${name}" failed`, error);
      }
    }
  }

  /// Makes this hub the receiver of the native side's events on the given global.
  install(target: { __lumisoriaEvent?: (name: string, payload: unknown) => void }): void {
    target.__lumisoriaEvent = (name, payload) => this.dispatch(name, payload);
  }
}
