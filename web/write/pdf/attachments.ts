// The files attached inside the PDF: the Markdown source and the document's pictures.
import { isCleanPicturePath } from "../../pictures/store";
import type { ExportPicture, StandInPicture } from "../options";
import type { Attachment } from "./types";

/// Whether a picture path may name an attachment: a clean relative path inside `assets/`, so a
/// reader that writes attachments back never leaves the document's folder.
export function isAttachablePath(path: string): boolean {
  return path.startsWith("assets/") && isCleanPicturePath(path);
}

/// The attachments of a document: "<name>.md" and every picture with bytes, in their bytes and
/// type from before any conversion.
export function attachmentsOf(
  name: string,
  text: string,
  pictures: ReadonlyMap<string, ExportPicture | StandInPicture | null>,
): Record<string, Attachment> {
  const markdown = `${name}.md`;
  const out: Record<string, Attachment> = {
    [markdown]: { name: markdown, src: new TextEncoder().encode(text), type: "text/markdown", description: "The document as Markdown" },
  };
  for (const [path, picture] of pictures) {
    if (!picture || picture.kind === "stand-in" || !isAttachablePath(path) || path === markdown) continue;
    const own = picture as ExportPicture;
    const { bytes, type } = own.original ?? own;
    if (!bytes?.length) continue;
    out[path] = { name: path, src: bytes, type, description: "An image of the document" };
  }
  return out;
}
