import { describe, expect, it, vi } from "vitest";
import { createBrowserPlatform } from "./browser";

describe("the browser's file members", () => {
  it.each([
    ["readFile", ["/a.md"], "A browser cannot read files by path."],
    ["readBytes", ["/a.png"], "A browser cannot read files by path."],
    ["readBundle", ["/a.textbundle"], "A browser cannot read folders."],
    ["writeFile", ["/a.md", "x", null], "A browser cannot write files."],
    ["keepCopy", ["/a.md", "a copy"], "A browser cannot write files."],
    ["writeBytes", ["/a.png", new Uint8Array(), null], "A browser cannot write files."],
    ["writeBundle", ["/a.textbundle", { info: "", text: "", images: [] }, null], "A browser cannot write files."],
  ])("%s fails as io: %s", async (member, values, message) => {
    const platform = createBrowserPlatform({});
    const call = platform[member as "readFile"] as (...values: unknown[]) => Promise<unknown>;
    await expect(call(...values)).rejects.toEqual({ kind: "io", message });
  });

  it.each([
    ["heldBeside", ["/a.md"], []],
    ["writeBeside", ["/a.md", [["assets/a.png", new Uint8Array()]]], undefined],
    ["pickPath", [], null],
    ["ownHeif", [], null],
    ["askToReplace", ["a.docx", "comments"], "cancel"],
    ["askToBundle", ["a.md"], "markdown"],
    ["askToOverwrite", ["a.md"], false],
    ["askToReplaceFile", ["a.md"], false],
    ["askToReload", ["a.md"], false],
    ["askToConvert", ["a.md", "€"], false],
    ["askToClose", ["a.md", { kind: "changed" }], false],
    ["writeClipboard", ["a", "<p>a</p>"], undefined],
  ])("%s answers %j", async (member, values, answer) => {
    const call = createBrowserPlatform({})[member as "heldBeside"] as (...values: unknown[]) => Promise<unknown>;
    await expect(call(...values)).resolves.toEqual(answer);
  });

  it.each([
    [true, "discard"],
    [false, "cancel"],
  ])("asks to save with the browser's confirmation: %s gives %s", async (confirmed, answer) => {
    const confirm = vi.fn(() => confirmed);
    await expect(createBrowserPlatform({ confirm }).askToSave("Trip.md")).resolves.toBe(answer);
    expect(confirm).toHaveBeenCalledWith("“Trip.md” has changes that are not saved. Discard them?");
  });

  it("tells with the browser's alert", async () => {
    const alert = vi.fn();
    await createBrowserPlatform({ alert }).tell("Shot", "It failed.");
    expect(alert).toHaveBeenCalledWith("Shot\n\nIt failed.");
  });

  it("refuses fonts with the catalogue's texts", async () => {
    const platform = createBrowserPlatform({});
    await expect(platform.fontFile("Inter", 400, false)).rejects.toThrow("The font “Inter” cannot be read in the browser.");
    await expect(platform.instanceFont(new Uint8Array(), 400)).rejects.toThrow(
      "A variable font cannot be made into a font of its own in the browser.",
    );
  });

  it("fetches addresses, failing with the HTTP status", async () => {
    const fetch = vi.fn(async (address: string) =>
      address.endsWith("missing") ? new Response("no", { status: 404 }) : new Response(new Uint8Array([1, 2])),
    );
    const platform = createBrowserPlatform({ fetch });
    expect([...(await platform.fetchUrl("https://a.example/p"))]).toEqual([1, 2]);
    await expect(platform.fetchUrl("https://a.example/missing")).rejects.toThrow(/^404$/);
  });

  it("refuses to save a folder", async () => {
    const make = vi.fn(() => ({ bundle: { info: "", text: "", images: [] } }));
    await expect(createBrowserPlatform({}).saveWithFormat("Export", null, "Trip", [], "textbundle", make)).rejects.toEqual({
      kind: "io",
      message: "A browser cannot save folders.",
    });
    expect(make).toHaveBeenCalledWith("textbundle", "Trip.textbundle");
  });
});
