/// The PDF writer: the document definition of a block model, its layout without writing a file,
/// and the PDF itself.
import type { ParseResult } from "../../document";
import type { ExportOptions, Writer } from "../options";
import { build } from "./definition";
import { layOut, render, tracedLines } from "./engine";
import type { Definition, TracedLine } from "./types";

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
export function layOutOnly(definition: Definition): Layout {
  const { pages } = layOut(definition);
  return { pages: pages.length, lines: tracedLines(pages), margins: { top: definition.pageMargins[1], bottom: definition.pageMargins[3] } };
}

/// The PDF of a document.
export const write: Writer = async (model: ParseResult, name: string, text: string, options: ExportOptions) => {
  const built = await build(model, name, text, options);
  return render(built.definition, layOut(built.definition));
};
