import { describe, expect, it, vi } from "vitest";
import { createShell, type Fetch } from "./shell";

interface Sent {
  address: string;
  headers: Record<string, string>;
  body: unknown;
}

function reply(status: number, type: string, body: BodyInit | null): Response {
  return new Response(body, { status, headers: { "Content-Type": type } });
}

function fakeFetch(answer: (sent: Sent) => Response | Promise<Response> = () => reply(200, "application/json", "null")) {
  const sent: Sent[] = [];
  const fetch: Fetch = async (address, init) => {
    const each = { address, headers: init.headers as Record<string, string>, body: init.body };
    sent.push(each);
    return answer(each);
  };
  return { sent, fetch };
}

describe("the shell's requests", () => {
  it("posts JSON arguments to the command's address", async () => {
    const { sent, fetch } = fakeFetch(() => reply(200, "application/json", '{"done":true}'));
    const shell = createShell({ fetch, target: {} });
    await expect(shell.invoke("plugin:window|set_title", { title: "a b.md" })).resolves.toEqual({ done: true });
    await shell.invoke("show_window");
    expect(sent).toEqual([
      {
        address: "lumisoria://app/__cmd/plugin%3Awindow%7Cset_title",
        headers: { "Content-Type": "application/json" },
        body: '{"title":"a b.md"}',
      },
      { address: "lumisoria://app/__cmd/show_window", headers: { "Content-Type": "application/json" }, body: "{}" },
    ]);
  });

  it("sends a raw body with its arguments as headers, and gives raw replies as bytes", async () => {
    const bytes = new Uint8Array([1, 2, 3]);
    const { sent, fetch } = fakeFetch(() => reply(200, "application/octet-stream", new Uint8Array([9, 8])));
    const shell = createShell({ fetch, target: {} });
    const answer = await shell.invoke("write_bytes", {}, { body: bytes, headers: { path: "%2Fa", expected: "0" } });
    expect(answer).toBeInstanceOf(ArrayBuffer);
    expect([...new Uint8Array(answer as ArrayBuffer)]).toEqual([9, 8]);
    expect(sent[0].headers).toEqual({ "Content-Type": "application/octet-stream", path: "%2Fa", expected: "0" });
    expect(sent[0].body).toBe(bytes);
  });

  it.each([
    ["an Error text", '"Command foo not found"', "Command foo not found"],
    ["a FileError", '{"kind":"notFound","message":"gone"}', { kind: "notFound", message: "gone" }],
  ])("rejects with %s exactly as sent", async (_, body, value) => {
    const { fetch } = fakeFetch(() => reply(400, "application/json", body));
    await expect(createShell({ fetch, target: {} }).invoke("foo")).rejects.toEqual(value);
  });

  it("turns a transport failure into a text, never an exception object", async () => {
    const fetch: Fetch = () => Promise.reject(new TypeError("Load failed"));
    await expect(createShell({ fetch, target: {} }).invoke("foo")).rejects.toBe("Load failed");
  });
});

describe("the shell's events", () => {
  it("receives events through the global dispatcher and tells the native side about window events", async () => {
    const { sent, fetch } = fakeFetch();
    const target: { __lumisoriaEvent?: (name: string, payload: unknown) => void } = {};
    const shell = createShell({ fetch, target });
    const menu = vi.fn();
    const first = vi.fn();
    const second = vi.fn();
    const stopMenu = await shell.listen("menu", menu);
    const stopFirst = await shell.listen("resized", first);
    const stopSecond = await shell.listen("resized", second);
    target.__lumisoriaEvent!("menu", "save");
    target.__lumisoriaEvent!("resized", { width: 1, height: 2 });
    expect(menu.mock.calls).toEqual([["save"]]);
    expect(first.mock.calls).toEqual([[{ width: 1, height: 2 }]]);
    expect(second).toHaveBeenCalledTimes(1);
    stopFirst();
    stopFirst();
    stopSecond();
    stopMenu();
    target.__lumisoriaEvent!("resized", {});
    expect(first).toHaveBeenCalledTimes(1);
    await Promise.resolve();
    expect(sent.map((each) => [each.address.split("/").pop(), each.body])).toEqual([
      ["plugin%3Aevent%7Clisten", '{"event":"resized"}'],
      ["plugin%3Aevent%7Cunlisten", '{"event":"resized"}'],
    ]);
  });

  it("keeps other handlers running when one fails", async () => {
    const target: { __lumisoriaEvent?: (name: string, payload: unknown) => void } = {};
    const shell = createShell({ fetch: fakeFetch().fetch, target });
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const after = vi.fn();
    await shell.listen("menu", () => {
      throw new Error("broken");
    });
    await shell.listen("menu", after);
    target.__lumisoriaEvent!("menu", "x");
    expect(after).toHaveBeenCalledWith("x");
  });

  it("fails to take over closing when the native side refuses, and hears no close request then", async () => {
    const { fetch } = fakeFetch(() => reply(400, "application/json", '"event.listen not allowed"'));
    const target: { __lumisoriaEvent?: (name: string, payload: unknown) => void } = {};
    const shell = createShell({ fetch, target });
    const handler = vi.fn();
    await expect(shell.listen("close-requested", handler)).rejects.toBe("event.listen not allowed");
    await expect(shell.listen("focus", handler)).resolves.toBeTypeOf("function");
    target.__lumisoriaEvent!("close-requested", {});
    expect(handler).not.toHaveBeenCalled();
  });
});
