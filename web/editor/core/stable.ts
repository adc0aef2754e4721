// Derived values that keep their identity while their JSON text stays the same, so watchers see only real changes.

/// A function that returns its last result again while the new value has the same JSON text.
export function keepWhileSame<T>(): (value: T) => T {
  let last: T | undefined;
  let text: string | undefined;
  return (value) => {
    const next = JSON.stringify(value);
    if (text !== next) {
      text = next;
      last = value;
    }
    return last as T;
  };
}
