// The writer's answers to bad input: pictures named outside the document's folder are not
// attached, and a font file that cannot be had ends the export with the font's name.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, afterEach, describe, expect, test } from "vitest";
import { parseBlocks } from "../../document";
import type { ExportPicture } from "../options";
import { isAttachablePath, useEmbeddedFonts, write } from ".";
import { nodeFonts } from "./nodeFonts";

const folder = mkdtempSync(join(tmpdir(), "lumisoria-pdf-faults-"));
afterAll(() => rmSync(folder, { recursive: true, force: true }));
afterEach(() => useEmbeddedFonts(nodeFonts));

describe("attachments", () => {
  test.each([
    ["assets/photo.png", true],
    ["assets/sub/photo.jpg", true],
    ["photo.png", false],
    ["../photo.png", false],
    ["assets/../../photo.png", false],
    ["assets/./photo.png", false],
    ["/etc/photo.png", false],
    ["assets//photo.png", false],
    ["assets\\..\\photo.png", false],
    ["https://example.com/assets/photo.png", false],
    ["data:image/png;base64,iVBORw0KGgo=", false],
    ["file:///home/photo.png", false],
  ])("%s is attached: %s", (path, isAttached) => {
    expect(isAttachablePath(path)).toBe(isAttached);
  });

  test("a PDF attaches only the Markdown and the pictures inside assets/", async () => {
    useEmbeddedFonts(nodeFonts);
    const bytes = new Uint8Array(execFileSync("convert", ["-size", "8x8", "xc:red", "png:-"]));
    const picture: ExportPicture = { kind: "png", type: "image/png", extension: "png", width: 8, height: 8, bytes };
    const paths = ["assets/ok.png", "../../.config/autostart/x.png", "/tmp/abs.png", "https://example.com/web.png"];
    const text = paths.map((path) => `![p](${path})`).join("\n\n") + "\n";
    const pdf = (await write(parseBlocks(text, { images: true }), "doc", text, {
      pictures: new Map(paths.map((path) => [path, picture])),
    })) as Uint8Array;
    const path = join(folder, "doc.pdf");
    writeFileSync(path, pdf);
    const listed = execFileSync("pdfdetach", ["-list", path], { encoding: "utf8" }).split("\n").slice(1).filter(Boolean);
    expect(listed.map((line) => line.replace(/^\d+: /, "")).sort()).toEqual(["assets/ok.png", "doc.md"]);
  });
});

describe("fonts", () => {
  const failing = (missing: string) => (name: string) => (name === missing ? Promise.reject(new Error("gone")) : nodeFonts(name));

  test("a font file that cannot be loaded ends the export with its name", async () => {
    useEmbeddedFonts(failing("SourceCodePro-Italic"));
    const text = "Some text.\n\n```\ncode\n```\n";
    await expect(write(parseBlocks(text, { images: true }), "doc", text, {})).rejects.toThrow(
      "The font SourceCodePro-Italic could not be loaded.",
    );
  });

  test("a family the document does not use is never loaded", async () => {
    useEmbeddedFonts(failing("SourceCodePro-Italic"));
    const text = "Only **text** here.\n";
    const pdf = (await write(parseBlocks(text, { images: true }), "doc", text, {})) as Uint8Array;
    expect(new TextDecoder().decode(pdf.subarray(0, 5))).toBe("%PDF-");
  });

  test("a file that failed is asked for again by the next export", async () => {
    let calls = 0;
    useEmbeddedFonts((name) => (name === "Inter-Bold" && calls++ === 0 ? Promise.reject(new Error("busy")) : nodeFonts(name)));
    const text = "Plain.\n";
    await expect(write(parseBlocks(text), "doc", text, {})).rejects.toThrow("The font Inter-Bold could not be loaded.");
    await expect(write(parseBlocks(text), "doc", text, {})).resolves.toBeInstanceOf(Uint8Array);
  });
});
