/// The PDF writer: the document definition of a block model, its layout without writing a file,
/// and the PDF itself.
import type { ParseResult } from "../../document";
import type { ExportOptions, Writer } from "../options";
import { build } from "./definition";
import { layOut, render, tracedLines, type LayOutOptions } from "./engine";
import { enginePicture } from "./pictures";
import type { Definition, EnginePage, PdfNode, TracedLine } from "./types";

export type { Definition, PdfNode, TracedLine } from "./types";
export { useEmbeddedFonts, type EmbeddedFonts } from "./fonts";
export { isAttachablePath } from "./attachments";

/// The engine's document definition of a block model; every node built from a block carries the
/// offset its text starts at in `text` (`_source`), headings their level (`_level`).
export async function definitionOf(model: ParseResult, name: string, text: string, options: ExportOptions): Promise<Definition> {
  return (await build(model, name, text, options)).definition;
}

/// What laying a definition out without writing a file finds.
export interface Layout {
  pages: number;
  lines: TracedLine[];
  /// The text margins as grown by running rows.
  margins: { top: number; bottom: number };
}

/// Lays a definition out with the program's extensions and writes nothing.
export function layOutOnly(definition: Definition, options: LayOutOptions = {}): Layout {
  const { pages } = layOut(definition, options);
  return { pages: pages.length, lines: tracedLines(pages), margins: { top: definition.pageMargins[1], bottom: definition.pageMargins[3] } };
}

/// The PDF of a document: with inline pictures, a first layout finds where their placeholders
/// landed and the pictures are drawn there on each page's background.
export const write: Writer = async (model: ParseResult, name: string, text: string, options: ExportOptions) => {
  const { definition, context, inlinePictures } = await build(model, name, text, options);
  if (inlinePictures.length) {
    const spots = placeholders(layOut(definition).pages);
    const byPage = new Map<number, PdfNode[]>();
    for (const picture of inlinePictures) {
      const spot = spots.get(picture.id);
      const drawn = enginePicture(picture.path, context);
      if (!spot || !drawn) continue;
      const node = { image: drawn.name, width: picture.width, height: picture.height, absolutePosition: { x: spot.x, y: spot.y } };
      byPage.set(spot.page, [...(byPage.get(spot.page) ?? []), node]);
    }
    definition.background = (page: number) => (byPage.has(page) ? { stack: byPage.get(page)! } : null);
  }
  const laidOut = layOut(definition);
  const unset = unsetCharacters(laidOut.pages);
  if (unset.length > 0) options.onUnset?.(unset);
  return render(definition, laidOut);
};

// Characters that take no room and draw nothing of their own: joiners, variation selectors.
const drawsNothing = /[\p{White_Space}\p{Cc}\p{Default_Ignorable_Code_Point}]/u;

/// The characters of laid-out pages that the face each is set in does not hold (they show as a
/// box), each once, in the order they first appear.
export function unsetCharacters(pages: readonly EnginePage[]): string[] {
  const out = new Set<string>();
  for (const page of pages) {
    for (const { type, item: line } of page.items) {
      if (type !== "line") continue;
      for (const inline of line.inlines ?? []) {
        const face = inline.font?.font as { hasGlyphForCodePoint?(code: number): boolean } | undefined;
        if (inline._hidden || typeof face?.hasGlyphForCodePoint !== "function") continue;
        for (const ch of String(inline.text ?? "")) {
          if (!drawsNothing.test(ch) && !face.hasGlyphForCodePoint(ch.codePointAt(0)!)) out.add(ch);
        }
      }
    }
  }
  return [...out];
}

// Where each inline picture's placeholder landed: its page (from 1) and the picture's top left.
function placeholders(pages: readonly EnginePage[]) {
  const out = new Map<string, { page: number; x: number; y: number }>();
  pages.forEach((page, index) => {
    for (const { type, item: line } of page.items) {
      if (type !== "line") continue;
      for (const inline of line.inlines) {
        if (!inline._picture || out.has(inline._picture)) continue;
        const height = inline._pictureHeight;
        out.set(inline._picture, { page: index + 1, x: line.x + inline.x, y: line.y + line.getAscenderHeight() + 0.2 * height - height });
      }
    }
  });
  return out;
}
