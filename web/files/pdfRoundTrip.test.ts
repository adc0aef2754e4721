// The PDF writer's own files reopen as the same Markdown, byte for byte, with the pictures the
// Markdown names.
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { beforeAll, expect, test } from "vitest";
import { parseBlocks } from "../document";
import { useEmbeddedFonts, write } from "../write/pdf";
import { nodeFonts } from "../write/pdf/nodeFonts";
import type { ExportPicture } from "../write/options";
import { importDocument } from "../read/dispatch";
import { useInstalledResources } from "../read/pdf/testPdf";

useInstalledResources();
beforeAll(() => useEmbeddedFonts(nodeFonts));

const fixtures = join(import.meta.dirname, "../read/fixtures");

function png(size: string, look: string): ExportPicture {
  const bytes = new Uint8Array(execFileSync("convert", ["-size", size, look, "png:-"]));
  const [width, height] = size.split("x").map(Number);
  return { kind: "png", type: "image/png", extension: "png", width, height, bytes };
}

const withPictures =
  '# Pictures\r\n\r\n![A red one](assets/red.png)\r\n\r\nText between, with ünïcode and a tab\tin it.\r\n\r\n![Blue](assets/blue%20one.png "Title")\r\n';

test.each([
  ...readdirSync(fixtures)
    .filter((name) => name.endsWith(".md"))
    .map((name) => [name, readFileSync(join(fixtures, name), "utf8"), {}] as const),
  [
    "pictures and CRLF lines",
    withPictures,
    { "assets/red.png": png("40x30", "xc:#c03020"), "assets/blue one.png": png("30x40", "xc:#2030c0") },
  ],
] as const)(
  "%s",
  async (_, text, pictures) => {
    const bytes = (await write(parseBlocks(text, { images: true }), "Document", text, {
      pictures: new Map(Object.entries(pictures)),
    })) as Uint8Array;
    const result = await importDocument(bytes, "Document.pdf");
    expect(result.text).toBe(text);
    expect(result.isSavable).toBe(true);
    expect(new Map([...result.images].map(([path, data]) => [path, [...data]]))).toEqual(
      new Map(Object.entries(pictures).map(([path, picture]) => [path, [...(picture as ExportPicture).bytes]])),
    );
  },
  60_000,
);
