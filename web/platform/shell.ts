import { EventHub } from "./events";
import type { Subscription } from "./types";

/// Where the program answers commands; the command's name follows, percent-encoded.
export const commandBase = "lumisoria://app/__cmd/";

/// A raw body and the arguments that travel beside it as request headers.
export interface RequestOptions {
  headers?: Record<string, string>;
  body?: Uint8Array | ArrayBuffer;
}

/// Sends one command and resolves with its result: JSON, or an ArrayBuffer for raw replies.
/// A failure rejects with the value the native side sent: a string or an object with `kind`.
export type Invoke = <T = unknown>(name: string, args?: Record<string, unknown>, options?: RequestOptions) => Promise<T>;

/// The request function of the page (the part of `fetch` the shell uses).
export type Fetch = (address: string, init: RequestInit) => Promise<Response>;

/// The page's side of the program's shell: commands, events of this window, window operations.
export interface Shell {
  /// Sends a command.
  invoke: Invoke;
  /// Subscribes to an event of this window.
  listen(event: string, handler: (payload: unknown) => void): Subscription;
  /// Runs an operation of this window (`plugin:window|…`).
  window<T = unknown>(operation: string, args?: Record<string, unknown>): Promise<T>;
}

/// The events of the window itself; the native side is told when the page listens to them
/// (for "close-requested" that means the page takes over closing).
export const windowEvents: ReadonlySet<string> = new Set(["close-requested", "resized", "moved", "scale-changed", "focus", "drag"]);

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

async function replyValue(name: string, reply: Response): Promise<unknown> {
  const type = reply.headers.get("content-type") ?? "";
  if (reply.ok && type.startsWith("application/octet-stream")) return reply.arrayBuffer();
  const text = await reply.text();
  let value: unknown;
  try {
    value = text === "" ? null : JSON.parse(text);
  } catch {
    value = reply.ok ? text : text || `Command ${name} failed with status ${reply.status}`;
  }
  if (!reply.ok) throw value;
  return value;
}

/// The request function over a `fetch`: JSON arguments in the body, or a raw body with headers.
export function createInvoke(fetch: Fetch, base: string = commandBase): Invoke {
  return async <T>(name: string, args: Record<string, unknown> = {}, options: RequestOptions = {}): Promise<T> => {
    const isRaw = options.body !== undefined;
    const init: RequestInit = {
      method: "POST",
      headers: { "Content-Type": isRaw ? "application/octet-stream" : "application/json", ...options.headers },
      body: isRaw ? (options.body as BodyInit) : JSON.stringify(args),
    };
    let reply: Response;
    try {
      reply = await fetch(base + encodeURIComponent(name), init);
    } catch (error) {
      // Callers expect the bridge's shape of failure: a text, never a transport exception.
      throw messageOf(error);
    }
    return (await replyValue(name, reply)) as T;
  };
}

/// What the shell needs of the page: its request function and the global that receives events.
export interface ShellEnvironment {
  fetch: Fetch;
  target: { __lumisoriaEvent?: (name: string, payload: unknown) => void };
  base?: string;
}

/// Builds the shell layer and installs its event receiver on the given global.
export function createShell(environment: ShellEnvironment): Shell {
  const invoke = createInvoke(environment.fetch, environment.base);
  const hub = new EventHub();
  hub.install(environment.target);

  async function listen(event: string, handler: (payload: unknown) => void): Subscription {
    const isWindowEvent = windowEvents.has(event);
    const isFirst = !hub.has(event);
    const remove = hub.subscribe(event, handler);
    if (isWindowEvent && isFirst) {
      try {
        await invoke("plugin:event|listen", { event });
      } catch (failure) {
        // Without the native side's consent the page has not taken over closing.
        if (event === "close-requested") {
          remove();
          throw failure;
        }
      }
    }
    let isOn = true;
    return () => {
      if (!isOn) return;
      isOn = false;
      remove();
      if (isWindowEvent && !hub.has(event)) invoke("plugin:event|unlisten", { event }).catch(() => undefined);
    };
  }

  return {
    invoke,
    listen,
    window: (operation, args = {}) => invoke("plugin:window|" + operation, args),
  };
}
