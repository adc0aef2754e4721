import { beforeAll, describe, expect, it, vi } from "vitest";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { resolve } from "../document";
import { ImageStore, pictureOf } from "../pictures";
import { exportText, type Rasterise } from "./export";
import type { ExportOptions, ExportPicture, Writer } from "./options";

let folder = "";
const made = (name: string, ...args: string[]) => {
  const path = join(folder, name);
  execFileSync("convert", [...args, path]);
  return new Uint8Array(readFileSync(path));
};
const svg = new TextEncoder().encode('<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20"><rect width="30" height="20"/></svg>');

beforeAll(() => {
  folder = mkdtempSync(join(tmpdir(), "export-"));
});

// A writer that keeps what it was handed.
function spyWriter() {
  const seen: { name: string; text: string; options: ExportOptions }[] = [];
  const write: Writer = (_model, name, text, options) => {
    seen.push({ name, text, options });
    return "written";
  };
  return { seen, writer: vi.fn(async () => write) };
}

// Pixels of the asked size, as the web view's decoder would give them.
const rasterise: Rasterise = async (_bytes, _type, width, height) => ({
  width,
  height,
  data: new Uint8Array(width * height * 4).fill(200),
});

describe("the export dispatch", () => {
  it("exports htm exactly as html, with the same writer", async () => {
    const text = "# Title\n\nSome *words* and ![a dot](assets/dot.png).\n";
    const images = new ImageStore([["assets/dot.png", made("dot.png", "-size", "3x3", "xc:red")]]);
    const html = await exportText(text, "html", "notes", { images });
    expect(await exportText(text, "htm", "notes", { images })).toEqual(html);
    expect(await exportText(text, "HTM", "notes", { images })).toEqual(html);
    const page = new TextDecoder().decode(html);
    expect(page).toContain("<title>notes</title>");
    expect(page).toContain("data:image/png;base64,");
  });

  it("never reads a picture for plain text", async () => {
    const readImage = vi.fn(() => ({ bytes: new Uint8Array([1]) }));
    const bytes = await exportText("Before\n\n![alt](assets/a.png)\n\nAfter\n", "txt", "notes", { readImage });
    expect(readImage).not.toHaveBeenCalled();
    expect(new TextDecoder().decode(bytes)).toMatch(/^Before\n+After$/);
  });

  it("hands rich text GIF, BMP, WebP and SVG pictures as PNG and keeps PNG and JPEG as they are", async () => {
    const pictures: Record<string, Uint8Array> = {
      "assets/a.gif": made("a.gif", "-size", "7x5", "xc:red"),
      "assets/a.bmp": made("a.bmp", "-size", "7x5", "xc:green"),
      "assets/a.webp": made("a.webp", "-size", "7x5", "xc:blue"),
      "assets/a.svg": svg,
      "assets/a.png": made("a.png", "-size", "7x5", "xc:red"),
      "assets/a.jpg": made("a.jpg", "-size", "7x5", "xc:red"),
    };
    const text = Object.keys(pictures)
      .map((path) => `![${path}](${path})`)
      .join("\n\n");
    const { seen, writer } = spyWriter();
    const out = await exportText(text, "rtf", "notes", { images: new ImageStore(Object.entries(pictures)) }, { writer, rasterise });
    expect(new TextDecoder().decode(out)).toBe("written");
    expect(writer).toHaveBeenCalledWith("rtf");
    const got = seen[0].options.pictures as Map<string, ExportPicture>;
    const kinds = Object.fromEntries([...got].map(([path, picture]) => [path, [picture.kind, pictureOf(picture.bytes)?.kind]]));
    expect(kinds).toEqual({
      "assets/a.gif": ["png", "png"],
      "assets/a.bmp": ["png", "png"],
      "assets/a.webp": ["png", "png"],
      "assets/a.svg": ["png", "png"],
      "assets/a.png": ["png", "png"],
      "assets/a.jpg": ["jpeg", "jpeg"],
    });
    expect(got.get("assets/a.gif")).toMatchObject({
      width: 7,
      height: 5,
      type: "image/png",
      original: { bytes: pictures["assets/a.gif"] },
    });
    expect(got.get("assets/a.svg")).toMatchObject({ width: 30, height: 20, original: { type: "image/svg+xml" } });
    expect(got.get("assets/a.png")?.bytes).toBe(pictures["assets/a.png"]);
  });

  it("gives a DOCX SVG a PNG twin at twice its size", async () => {
    const { seen, writer } = spyWriter();
    await exportText("![v](assets/v.svg)", "docx", "notes", { images: new ImageStore([["assets/v.svg", svg]]) }, { writer, rasterise });
    const picture = (seen[0].options.pictures as Map<string, ExportPicture>).get("assets/v.svg")!;
    expect(picture).toMatchObject({ kind: "svg", bytes: svg, png: { width: 60, height: 40 } });
    expect(pictureOf(picture.png!.bytes)).toMatchObject({ kind: "png", width: 60, height: 40 });
  });

  it("hands the writer a picture that cannot be read or converted as missing", async () => {
    const good = made("good.png", "-size", "2x2", "xc:red");
    const readImage = async (path: string) => {
      if (path === "assets/throws.png") throw new Error("gone");
      if (path === "assets/none.png") return null;
      if (path === "assets/junk.png") return { bytes: new TextEncoder().encode("not a picture") };
      return { bytes: path === "assets/a.gif" ? made("b.gif", "-size", "2x2", "xc:red") : good };
    };
    const text = ["throws", "none", "junk", "good"].map((name) => `![${name}](assets/${name}.png)`).join("\n\n") + "\n\n![g](assets/a.gif)";
    const { seen, writer } = spyWriter();
    await exportText(text, "rtf", "notes", { readImage }, { writer, rasterise: async () => null });
    expect([...(seen[0].options.pictures as Map<string, unknown>).keys()]).toEqual(["assets/good.png"]);
  });

  it("writes a missing picture's alt text in the real writers that cannot show it", async () => {
    const text = "Before.\n\n![the harbour at noon](assets/gone.gif)\n";
    for (const format of ["rtf", "html"]) {
      const out = new TextDecoder().decode(await exportText(text, format, "notes", { readImage: () => null }));
      expect(out, format).toContain("the harbour at noon");
    }
  });

  it("writes on paper: looks in the document's tones, and kept properties renewed for the format", async () => {
    const styles = resolve({ colors: { primary: { light: "#123456" }, secondary: { light: "#654321" } } });
    const touched = vi.fn((properties: unknown, format: string) => ({ ...(properties as object), format }));
    const { seen, writer } = spyWriter();
    await exportText(
      "> quoted\n",
      "pdf",
      "notes",
      { styles, properties: { title: "T" }, checks: { ring: "#000000", fill: "#ffffff" } },
      { writer, touched },
    );
    const options = seen[0].options;
    expect(options.styles?.text.color).toBe("#123456");
    expect(options.styles?.quote.color).toBe("#654321");
    expect(options.checks).toEqual({ ring: "#654321", fill: "#ffffff" });
    expect(options.properties).toEqual({ title: "T", format: "pdf" });
    expect(touched).toHaveBeenCalledWith({ title: "T" }, "pdf");
  });

  it("refuses a format it has no writer for, and the bundle formats", async () => {
    for (const format of ["xyz", "textpack", "textbundle"]) await expect(exportText("a", format, "n")).rejects.toThrow();
  });
});
