import type { RequestOptions, Shell } from "./shell";

/// One request the fake shell received; `options` only when a raw body or headers were given.
export interface SentRequest {
  name: string;
  args: Record<string, unknown>;
  options?: RequestOptions;
}

/// A shell that records requests, answers them from a table and lets tests raise events.
export interface FakeShell extends Shell {
  sent: SentRequest[];
  /// Answers per command name: a value, or a function of the arguments and options; a thrown
  /// value fails.
  answers: Record<string, unknown>;
  emit(event: string, payload?: unknown): void;
  listeners(event: string): number;
}

/// Builds a fake shell for facade tests.
export function fakeShell(answers: Record<string, unknown> = {}): FakeShell {
  const handlers = new Map<string, Set<(payload: unknown) => void>>();
  const fake: FakeShell = {
    sent: [],
    answers,
    async invoke<T>(name: string, args: Record<string, unknown> = {}, options?: RequestOptions) {
      fake.sent.push(options ? { name, args, options } : { name, args });
      const answer = fake.answers[name];
      return (typeof answer === "function" ? await answer(args, options) : (answer ?? null)) as T;
    },
    async listen(event, handler) {
      fake.sent.push({ name: "listen", args: { event } });
      if (!handlers.has(event)) handlers.set(event, new Set());
      const entry = (payload: unknown) => handler(payload);
      handlers.get(event)!.add(entry);
      return () => handlers.get(event)?.delete(entry);
    },
    window(operation, args = {}) {
      return fake.invoke("plugin:window|" + operation, args);
    },
    emit(event, payload = {}) {
      for (const handler of [...(handlers.get(event) ?? [])]) handler(payload);
    },
    listeners: (event) => handlers.get(event)?.size ?? 0,
  };
  return fake;
}
