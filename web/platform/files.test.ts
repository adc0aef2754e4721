import { describe, expect, it } from "vitest";
import { fakeShell } from "./fakeShell";
import { fileMembers, splitStamp, wellFormed } from "./files";

// A read_bytes reply: the bytes, then the stamp as 8 little-endian bytes.
function bytesReply(bytes: number[], stamp: bigint): ArrayBuffer {
  const reply = new Uint8Array(bytes.length + 8);
  reply.set(bytes);
  new DataView(reply.buffer).setBigUint64(bytes.length, stamp, true);
  return reply.buffer;
}

describe("the file commands", () => {
  it("reads a text file with its name, stamp and encoding", async () => {
    const shell = fakeShell({ read_file: { text: "\uFEFFHi", modified: 1700000000123, encoding: "utf-16le" } });
    await expect(fileMembers(shell).readFile("/docs/Trip.md")).resolves.toEqual({
      path: "/docs/Trip.md",
      name: "Trip.md",
      text: "\uFEFFHi",
      modified: 1700000000123,
      encoding: "utf-16le",
    });
    expect(shell.sent).toEqual([{ name: "read_file", args: { path: "/docs/Trip.md" } }]);
  });

  it.each([
    [[null], { path: "/a.md", text: "x", expected: null, encoding: null }],
    [[5, "windows-1252"], { path: "/a.md", text: "x", expected: 5, encoding: "windows-1252" }],
  ])("writes text with the expected stamp and encoding %j", async (rest, args) => {
    const shell = fakeShell({ write_file: 42 });
    await expect(fileMembers(shell).writeFile("/a.md", "x", ...(rest as [number | null, string?]))).resolves.toBe(42);
    expect(shell.sent).toEqual([{ name: "write_file", args }]);
  });

  it("sends text the native JSON reader accepts: lone surrogates become U+FFFD", async () => {
    const shell = fakeShell();
    await fileMembers(shell).writeFile("/a.md", "a\uD83D b\uDE00 😀 \uD83D", null);
    expect(shell.sent[0].args.text).toBe("a\uFFFD b\uFFFD 😀 \uFFFD");
    expect(wellFormed("plain ü 😀")).toBe("plain ü 😀");
  });

  it("splits an 11-byte reply into 3 bytes and the little-endian stamp", async () => {
    // 1700000000123 = 0x18B_CFE5_687B, lowest byte first.
    const reply = new Uint8Array([1, 2, 3, 0x7b, 0x68, 0xe5, 0xcf, 0x8b, 0x01, 0, 0]);
    const shell = fakeShell({ read_bytes: reply.buffer });
    const read = await fileMembers(shell).readBytes("/p/x.png");
    expect([...read.bytes]).toEqual([1, 2, 3]);
    expect(read.modified).toBe(1700000000123);
    expect([read.path, read.name]).toEqual(["/p/x.png", "x.png"]);
    expect(splitStamp(bytesReply([], 7n)).bytes.length).toBe(0);
  });

  it("fails on a reply shorter than a stamp as io", async () => {
    const shell = fakeShell({ read_bytes: new ArrayBuffer(3) });
    await expect(fileMembers(shell).readBytes("/x")).rejects.toMatchObject({ kind: "io" });
  });

  it.each([
    [null, { path: "%2Ftmp%2Fa%20b%2F%C3%BC.bin" }],
    [0, { path: "%2Ftmp%2Fa%20b%2F%C3%BC.bin", expected: "0" }],
    [1700000000123, { path: "%2Ftmp%2Fa%20b%2F%C3%BC.bin", expected: "1700000000123" }],
  ])("writes bytes with expected %j as the headers %j", async (expected, headers) => {
    const shell = fakeShell({ write_bytes: 9 });
    const body = new Uint8Array([1, 2]);
    await expect(fileMembers(shell).writeBytes("/tmp/a b/ü.bin", body, expected)).resolves.toBe(9);
    expect(shell.sent).toEqual([{ name: "write_bytes", args: {}, options: { headers, body } }]);
    expect(decodeURIComponent(headers.path)).toBe("/tmp/a b/ü.bin");
  });

  it.each([
    ["a file error", { kind: "changed" }, { kind: "changed" }],
    ["a file error with its fields", { kind: "notEncodable", character: "€" }, { kind: "notEncodable", character: "€" }],
    ["an error text", "Command read_file not found", { kind: "io", message: "Command read_file not found" }],
    ["an exception", new TypeError("boom"), { kind: "io", message: "boom" }],
    ["an object without kind", { code: 3 }, { kind: "io", message: '{"code":3}' }],
  ])("turns %s into a file error", async (_what, failure, error) => {
    const fail = () => Promise.reject(failure);
    const shell = fakeShell({
      read_file: fail,
      write_file: fail,
      read_bytes: fail,
      write_bytes: fail,
      keep_copy: fail,
      assets_beside: fail,
    });
    const files = fileMembers(shell);
    for (const attempt of [
      files.readFile("/a"),
      files.writeFile("/a", "", null),
      files.readBytes("/a"),
      files.writeBytes("/a", new Uint8Array(), null),
      files.keepCopy("/a", "b"),
      files.heldBeside("/a"),
    ]) {
      await expect(attempt).rejects.toEqual(error);
    }
  });

  it("passes the byte members' failures on unchanged and gives null for an empty decoder", async () => {
    const shell = fakeShell({ fetch_url: () => Promise.reject("timed out"), own_heif: new ArrayBuffer(0) });
    const files = fileMembers(shell);
    await expect(files.fetchUrl("https://a.example/p.png")).rejects.toBe("timed out");
    await expect(files.ownHeif()).resolves.toBeNull();
  });

  it("asks for font bytes, and an instance with the weight as a header", async () => {
    const shell = fakeShell({
      font_file: new Uint8Array([7]).buffer,
      instance_font: new Uint8Array([8]).buffer,
      own_heif: new Uint8Array([9]).buffer,
    });
    const files = fileMembers(shell);
    const font = new Uint8Array([1]);
    expect([...(await files.fontFile("Inter", 700, true))]).toEqual([7]);
    expect([...(await files.instanceFont(font, 350))]).toEqual([8]);
    expect([...((await files.ownHeif()) ?? [])]).toEqual([9]);
    expect(shell.sent).toEqual([
      { name: "font_file", args: { family: "Inter", weight: 700, italic: true } },
      { name: "instance_font", args: {}, options: { headers: { weight: "350" }, body: font } },
      { name: "own_heif", args: {} },
    ]);
  });
});

describe("bundles and pictures beside a document", () => {
  const steps = (shell: ReturnType<typeof fakeShell>) =>
    shell.sent.map(({ name, args, options }) => [name, options ? decodeURIComponent(options.headers?.path ?? "") : args]);

  it("reads a bundle: its listing, its text, then each picture in order", async () => {
    const shell = fakeShell({
      bundle_files: { root: "/d/Trip.textbundle/", text: "text.md", assets: ["assets/a.png", "assets/sub/b.png"] },
      read_file: { text: "# Trip", modified: 5, encoding: "utf-8" },
      read_bytes: (args: { path: string }) => bytesReply([args.path.length], 1n),
    });
    const read = await fileMembers(shell).readBundle("/d/Trip.textbundle");
    expect(steps(shell)).toEqual([
      ["bundle_files", { path: "/d/Trip.textbundle" }],
      ["read_file", { path: "/d/Trip.textbundle/text.md" }],
      ["read_bytes", { path: "/d/Trip.textbundle/assets/a.png" }],
      ["read_bytes", { path: "/d/Trip.textbundle/assets/sub/b.png" }],
    ]);
    expect(read).toMatchObject({ path: "/d/Trip.textbundle", name: "Trip.textbundle", text: "# Trip", modified: 5, encoding: "utf-8" });
    expect(read.images.map(([path, bytes]) => [path, [...bytes]])).toEqual([
      ["assets/a.png", [31]],
      ["assets/sub/b.png", [35]],
    ]);
  });

  it("writes a bundle: made, text, new pictures only, then the others removed", async () => {
    const shell = fakeShell({
      make_bundle: { root: "/d/T.textbundle/", text: "text.md", assets: ["assets/old.png"] },
      write_file: 77,
      write_bytes: 1,
    });
    const images: [string, Uint8Array][] = [
      ["assets/old.png", new Uint8Array([1])],
      ["assets/new.png", new Uint8Array([2])],
    ];
    const stamp = await fileMembers(shell).writeBundle("/d/T.textbundle", { info: "{}\n", text: "x", images }, 3, "utf-8");
    expect(stamp).toBe(77);
    expect(steps(shell)).toEqual([
      ["make_bundle", { path: "/d/T.textbundle", info: "{}\n" }],
      ["write_file", { path: "/d/T.textbundle/text.md", text: "x", expected: 3, encoding: "utf-8" }],
      ["write_bytes", "/d/T.textbundle/assets/new.png"],
      ["remove_assets", { path: "/d/T.textbundle", keep: ["assets/old.png", "assets/new.png"] }],
    ]);
    expect(shell.sent[2].options?.headers).not.toHaveProperty("expected");
  });

  it("writes pictures beside a document after making its assets folder", async () => {
    const shell = fakeShell({ assets_beside: [] });
    await fileMembers(shell).writeBeside("/d/Trip.md", [["assets/a b.png", new Uint8Array([1])]]);
    expect(steps(shell)).toEqual([
      ["assets_beside", { path: "/d/Trip.md", make: true }],
      ["write_bytes", "/d/assets/a b.png"],
    ]);
    await fileMembers(shell).heldBeside("/d/Trip.md");
    expect(shell.sent.at(-1)).toEqual({ name: "assets_beside", args: { path: "/d/Trip.md", make: false } });
  });

  it.each(["../x.png", "assets/../../x.png", "/etc/x.png", "assets//x.png", "assets/./x.png", "assets\\..\\x.png", "assets/x\0.png", ""])(
    "refuses the picture path %j before writing anything",
    async (path) => {
      const shell = fakeShell({ make_bundle: { root: "/d/T.textbundle/", text: "text.md", assets: [] } });
      const files = fileMembers(shell);
      const images: [string, Uint8Array][] = [
        ["assets/fine.png", new Uint8Array()],
        [path, new Uint8Array()],
      ];
      await expect(files.writeBundle("/d/T.textbundle", { info: "", text: "", images }, null)).rejects.toMatchObject({ kind: "io" });
      await expect(files.writeBeside("/d/Trip.md", images)).rejects.toMatchObject({ kind: "io", message: expect.any(String) });
      expect(shell.sent).toEqual([]);
    },
  );

  it("keeps pictures beside a document inside its assets folder", async () => {
    const shell = fakeShell();
    await expect(fileMembers(shell).writeBeside("/d/Trip.md", [["notes.md", new Uint8Array()]])).rejects.toMatchObject({ kind: "io" });
    await expect(fileMembers(shell).writeBeside("/d/Trip.md", [["assets", new Uint8Array()]])).rejects.toMatchObject({ kind: "io" });
    expect(shell.sent).toEqual([]);
  });
});
