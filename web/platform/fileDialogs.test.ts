import { describe, expect, it, vi } from "vitest";
import { createAppPlatform } from "./app";
import { fakeShell } from "./fakeShell";

const stampReply = (bytes: number[]) => new Uint8Array([...bytes, 1, 0, 0, 0, 0, 0, 0, 0]).buffer;

describe("the pickers", () => {
  it.each([
    ["/d/Report.DOCX", ["docx"], "read_bytes"],
    ["/d/Trip.TextBundle", ["docx"], "bundle_files"],
    ["/d/notes.md", ["docx"], "read_file"],
    ["/d/notes", [], "read_file"],
  ])("reads %s (extensions %j) with %s", async (path, extensions, command) => {
    const shell = fakeShell({
      "plugin:dialog|open": path,
      read_bytes: stampReply([1]),
      read_file: { text: "", modified: 1, encoding: "utf-8" },
      bundle_files: { root: path + "/", text: "text.md", assets: [] },
    });
    await createAppPlatform(shell, null).pickFile(extensions);
    expect(shell.sent[0]).toEqual({
      name: "plugin:dialog|open",
      args: { multiple: false, filters: [{ name: "Documents", extensions: ["md", "markdown", "txt", ...extensions] }] },
    });
    expect(shell.sent[1].name).toBe(command);
  });

  it("gives null, an empty list or no path when the dialog is cancelled", async () => {
    const platform = createAppPlatform(fakeShell({ "plugin:dialog|open": null }), null);
    await expect(platform.pickFile(["docx"])).resolves.toBeNull();
    await expect(platform.pickPath()).resolves.toBeNull();
    await expect(platform.pickImages()).resolves.toEqual([]);
  });

  it("gives the picked path, and picked images with their bytes", async () => {
    await expect(createAppPlatform(fakeShell({ "plugin:dialog|open": "/d/a.md" }), null).pickPath(["docx"])).resolves.toBe("/d/a.md");
    const shell = fakeShell({ "plugin:dialog|open": ["/p/a.png", "/p/b.HEIC"], read_bytes: stampReply([5]) });
    const images = await createAppPlatform(shell, null).pickImages();
    expect(images.map(({ name, path, bytes }) => [name, path, [...bytes]])).toEqual([
      ["a.png", "/p/a.png", [5]],
      ["b.HEIC", "/p/b.HEIC", [5]],
    ]);
    expect(shell.sent[0].args).toEqual({
      multiple: true,
      filters: [{ name: "Images", extensions: ["png", "jpg", "jpeg", "gif", "webp", "svg", "heic", "avif", "bmp", "tif", "tiff"] }],
    });
  });

  it("passes a failed read on as a file error", async () => {
    const shell = fakeShell({ "plugin:dialog|open": "/d/a.md", read_file: () => Promise.reject({ kind: "notText" }) });
    await expect(createAppPlatform(shell, null).pickFile()).rejects.toEqual({ kind: "notText" });
  });
});

describe("saving under a chosen name", () => {
  it("saves Markdown where the user chose", async () => {
    const shell = fakeShell({ "plugin:dialog|save": "/d/New.md", write_file: 12 });
    await expect(createAppPlatform(shell, null).saveAs("text", "Untitled.md", "/d")).resolves.toEqual({
      path: "/d/New.md",
      name: "New.md",
      modified: 12,
    });
    expect(shell.sent).toEqual([
      {
        name: "plugin:dialog|save",
        args: { defaultPath: "/d/Untitled.md", filters: [{ name: "Markdown", extensions: ["md", "markdown", "txt"] }] },
      },
      { name: "write_file", args: { path: "/d/New.md", text: "text", expected: null, encoding: null } },
    ]);
  });

  it("saves nothing when the dialog is cancelled", async () => {
    const shell = fakeShell({ "plugin:dialog|save": null });
    await expect(createAppPlatform(shell, null).saveAs("text", "a.md")).resolves.toBeNull();
    expect(shell.sent[0].args.defaultPath).toBe("a.md");
    expect(shell.sent).toHaveLength(1);
  });

  const formats = [
    { name: "PDF", extensions: ["pdf"] },
    { name: "Word", extensions: ["docx"] },
    { name: "TextPack", extensions: ["textpack"] },
  ];

  it("offers a free name in the chosen format first and writes what it makes", async () => {
    const shell = fakeShell({ free_name: "Trip 2", "plugin:dialog|save": { path: "/d/Trip 2.DOCX", filter: 0 }, write_bytes: 30 });
    const make = vi.fn(() => new Uint8Array([1, 2]));
    const saved = await createAppPlatform(shell, null).saveWithFormat("Export", "/d", "Trip", formats, "docx", make);
    expect(saved).toEqual({ path: "/d/Trip 2.DOCX", name: "Trip 2.DOCX", modified: 30, extension: "docx" });
    expect(make).toHaveBeenCalledWith("docx", "Trip 2.DOCX");
    expect(shell.sent.slice(0, 2)).toEqual([
      { name: "free_name", args: { directory: "/d", stem: "Trip", extension: "docx" } },
      {
        name: "plugin:dialog|save",
        args: { title: "Export", defaultPath: "/d/Trip 2.docx", filters: [formats[1], formats[0], formats[2]], withFilter: true },
      },
    ]);
    expect(shell.sent[2]).toMatchObject({ name: "write_bytes", options: { headers: { path: encodeURIComponent("/d/Trip 2.DOCX") } } });
  });

  // The Word file proposed for an imported DOCX, with Markdown chosen in the dialog.
  it.each([
    ["the name the dialog renamed", "/d/report 2.md", "/d/report 2.md", "md"],
    ["the proposed name kept", "/d/report 2.docx", "/d/report 2.md", "md"],
    ["a name without an extension", "/d/report", "/d/report.md", "md"],
    ["a typed name with another format's extension", "/d/summary.docx", "/d/summary.docx", "docx"],
  ])("writes the format chosen in the dialog, or the one of a typed extension, under %s", async (_, answered, path, extension) => {
    const markdown = { name: "Markdown", extensions: ["md", "markdown", "txt"] };
    const shell = fakeShell({
      free_name: "report 2",
      "plugin:dialog|save": { path: answered, filter: 1 },
      file_modified: null,
      write_bytes: 9,
    });
    const make = vi.fn(() => new Uint8Array([1]));
    const saved = await createAppPlatform(shell, null).saveWithFormat("Save As", "/d", "report", [formats[1], markdown], "docx", make);
    expect(make).toHaveBeenCalledWith(extension, path.slice(3));
    expect(saved).toEqual({ path, name: path.slice(3), modified: 9, extension });
  });

  it("writes a bundle as a folder in the format of the chosen extension", async () => {
    const shell = fakeShell({
      free_name: "Trip",
      "plugin:dialog|save": { path: "/d/Trip.textpack", filter: null },
      make_bundle: { root: "/d/Trip.textpack/", text: "text.md", assets: [] },
      write_file: 8,
    });
    const make = () => ({ bundle: { info: "{}", text: "t", images: [] } });
    const saved = await createAppPlatform(shell, null).saveWithFormat("Export", "/d", "Trip", formats, "odt", make);
    expect(shell.sent[0].args.extension).toBe("pdf");
    expect(shell.sent[1].args.defaultPath).toBe("/d/Trip.pdf");
    expect(saved).toEqual({ path: "/d/Trip.textpack", name: "Trip.textpack", modified: 8, extension: "textpack" });
    expect(shell.sent.map((each) => each.name).slice(2)).toEqual(["make_bundle", "write_file", "remove_assets"]);
  });

  // A failed look-up is no answer: neither "the name is free" nor "no such file".
  it.each([
    ["free_name fails", { free_name: () => Promise.reject("Command free_name not found") }, "/d", "Command free_name not found"],
    ["free_name gives no name", { free_name: "" }, "/d", "No free name for “Trip” was found."],
    [
      "file_modified fails",
      { file_modified: () => Promise.reject("Command file_modified not found") },
      null,
      "Command file_modified not found",
    ],
    ["file_modified gives no stamp", { file_modified: "yes" }, null, "Whether “report.docx” exists could not be told."],
  ])("fails and writes nothing when %s", async (_, answers, directory, failure) => {
    const shell = fakeShell({ "plugin:dialog|save": { path: "/d/report", filter: 0 }, write_bytes: 4, ...answers });
    const make = vi.fn(() => new Uint8Array());
    const saving = createAppPlatform(shell, null).saveWithFormat("Export", directory, "Trip", formats, "docx", make);
    await expect(saving).rejects.toSatisfy((error) => error === failure || (error as { message?: string }).message === failure);
    expect(make).not.toHaveBeenCalled();
    expect(shell.sent.map((each) => each.name)).not.toContain("write_bytes");
  });

  it("fails when no format is offered", async () => {
    const shell = fakeShell({ "plugin:dialog|save": "/d/a.md" });
    await expect(createAppPlatform(shell, null).saveWithFormat("Save", null, "a", [], "md", () => new Uint8Array())).rejects.toMatchObject({
      kind: "io",
    });
    expect(shell.sent).toEqual([]);
  });

  it("appends the default extension to a typed name and writes when no such file exists", async () => {
    const shell = fakeShell({ "plugin:dialog|save": { path: "/d/report", filter: null }, file_modified: null, write_bytes: 4 });
    const saved = await createAppPlatform(shell, null).saveWithFormat("Export", null, "Trip", formats, "docx", () => new Uint8Array());
    expect(shell.sent.map((each) => each.name)).toEqual(["plugin:dialog|save", "file_modified", "write_bytes"]);
    expect(shell.sent[0].args.defaultPath).toBe("Trip.docx");
    expect(shell.sent[1].args).toEqual({ path: "/d/report.docx" });
    expect(saved).toEqual({ path: "/d/report.docx", name: "report.docx", modified: 4, extension: "docx" });
  });

  it.each([
    ["Replace", true],
    ["Cancel", false],
    [null, false],
  ])("asks before replacing the file the appended name hits; pressed %j writes: %s", async (pressed, writes) => {
    const shell = fakeShell({
      "plugin:dialog|save": { path: "/d/report.old", filter: null },
      file_modified: 1700000000000,
      "plugin:dialog|message": pressed,
      write_bytes: 4,
    });
    const make = vi.fn(() => new Uint8Array());
    const saved = await createAppPlatform(shell, null).saveWithFormat("Export", null, "Trip", formats, "docx", make);
    const question = shell.sent.find((each) => each.name === "plugin:dialog|message");
    expect(question?.args).toMatchObject({
      title: "“report.old.docx” already exists.",
      kind: "warning",
      buttons: { ok: "Replace", cancel: "Cancel" },
    });
    expect(saved?.path ?? null).toBe(writes ? "/d/report.old.docx" : null);
    expect(make).toHaveBeenCalledTimes(writes ? 1 : 0);
    expect(shell.sent.some((each) => each.name === "write_bytes")).toBe(writes);
  });

  it("passes the failure of making the contents on", async () => {
    const shell = fakeShell({ "plugin:dialog|save": { path: "/d/a.pdf", filter: null } });
    const failure = new Error("no pages");
    await expect(
      createAppPlatform(shell, null).saveWithFormat("Export", null, "a", formats, "pdf", () => {
        throw failure;
      }),
    ).rejects.toBe(failure);
  });
});
