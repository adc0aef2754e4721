// The PDF reader: a PDF this program wrote reopens from the Markdown and pictures attached to
// it; any other is read for its text, by its structure tree when tagged, else by its layout.
import type { PDFDocumentProxy } from "pdfjs-dist/types/src/display/api";
import { ImageStore, imageLinksOf, pictureOf, readImages, withImageLinks } from "../../pictures";
import { isCleanPicturePath } from "../../pictures/store";
import { counted, maxPages, maxReadingMs, tooLarge, tooSlow } from "../bounds";
import { notDocument, type LostKey, type ReaderResult } from "../result";
import { boundContent } from "./content";
import { bodyOf, shapeBlocks } from "./blocks";
import { readLayout } from "./layout";
import { openPdf } from "./library";
import { readPage, type Page } from "./page";
import { hasTreeContent, readTagged } from "./tagged";

/// The creators whose PDFs carry their document's Markdown.
export const ownCreators = ["Lumisoria", "OrnVale", "Ornvale"];

type Paper = { width: number; height: number };

async function paperOf(document: PDFDocumentProxy): Promise<Paper | null> {
  try {
    const page = await document.getPage(1);
    const [x0, y0, x1, y1] = page.view;
    const turned = page.rotate % 180 !== 0;
    const width = Math.abs(x1 - x0);
    const height = Math.abs(y1 - y0);
    return width > 0 && height > 0 ? (turned ? { width: height, height: width } : { width, height }) : null;
  } catch {
    return null;
  }
}

const isAssetPath = (path: string) => path.startsWith("assets/") && isCleanPicturePath(path);

interface Attachment {
  filename?: string;
  rawFilename?: string;
  content?: Uint8Array;
}

/// The Markdown and pictures a PDF of this program carries, or null for any other PDF. A picture
/// keeps its name only when it is a clean "assets/…" path and its bytes are a picture; one under
/// any other name is stored under a new name and the text's links follow it.
export async function ownSource(document: PDFDocumentProxy): Promise<{ markdown: string; images: Map<string, Uint8Array> } | null> {
  const { info } = (await document.getMetadata()) as { info: { Creator?: unknown } };
  if (typeof info?.Creator !== "string" || !ownCreators.includes(info.Creator)) return null;
  const attachments = Object.values(((await document.getAttachments()) ?? {}) as Record<string, Attachment>);
  const source = attachments.find((attachment) => /\.md$/i.test(attachment.filename ?? ""));
  if (!source?.content) return null;
  let markdown = new TextDecoder().decode(source.content);
  const linked = new Set(imageLinksOf(markdown));
  const kept = new Map<string, Uint8Array>();
  const renamed = new Map<string, string>();
  const others: [string, Uint8Array][] = [];
  for (const attachment of attachments) {
    if (attachment === source || !attachment.content) continue;
    const name = attachment.rawFilename || attachment.filename || "";
    // A path with spaces or other characters stands percent-encoded in its link.
    if (name === "" || !(markdown.includes(name) || linked.has(name))) continue;
    const picture = pictureOf(attachment.content);
    if (!picture) continue;
    if (isAssetPath(name) && !kept.has(name)) kept.set(name, attachment.content);
    else others.push([name, attachment.content]);
  }
  if (others.length > 0) {
    const store = new ImageStore(kept);
    for (const [name, bytes] of others) {
      const kind = pictureOf(bytes)!.kind;
      renamed.set(name, store.add(bytes, "image." + (kind === "jpeg" ? "jpg" : kind)));
    }
    markdown = withImageLinks(markdown, renamed);
    return { markdown, images: new Map(store.entries()) };
  }
  return { markdown, images: kept };
}

/// The clock a reading is timed by; tests put another here.
export const clock = { now: () => performance.now() };

/// Waits for a step of the reading, no longer than until the deadline.
function beforeDeadline<T>(step: Promise<T>, deadline: number): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(tookTooLong()), Math.max(0, deadline - clock.now()));
  });
  return Promise.race([step, late]).finally(() => clearTimeout(timer));
}

const tookTooLong = () => tooSlow(maxReadingMs);

/// Reads a PDF's bytes; `onPage` hears of each page read, with the number of pages.
export async function readPdf(bytes: Uint8Array, onPage?: (done: number, total: number) => void): Promise<ReaderResult> {
  boundContent(bytes);
  const deadline = clock.now() + maxReadingMs;
  let opened: Awaited<ReturnType<typeof openPdf>>;
  try {
    opened = await openPdf(bytes);
  } catch (failure) {
    if ((failure as { name?: string } | null)?.name === "PasswordException") throw notDocument("It is protected with a password.");
    throw notDocument("It is not a PDF document.");
  }
  const { pdfjs, document } = opened;
  try {
    const paper = await paperOf(document);
    const own = await ownSource(document);
    if (own) return { markdown: own.markdown, images: own.images, lost: new Set(), paper };
    if (document.numPages > maxPages) throw tooLarge(counted(maxPages, "pages"));
    const pages: Page[] = [];
    for (let number = 1; number <= document.numPages; number++) {
      if (clock.now() > deadline) throw tookTooLong();
      // A page that takes past the deadline is given up; destroying the document stops its parser.
      pages.push(
        await beforeDeadline(
          document.getPage(number).then((page) => readPage(pdfjs, page)),
          deadline,
        ),
      );
      onPage?.(number, document.numPages);
    }
    const hasText = pages.some((page) => page.pieces.some((piece) => piece.text.trim() !== ""));
    if (!hasText && !pages.some((page) => page.pictures.length > 0)) throw notDocument("It has no text or pictures to read.");
    const lost = new Set<LostKey>();
    if (pages.some((page) => page.hasDrawings)) lost.add("drawings");
    const collector = readImages();
    const addPicture = (png: Uint8Array) => collector.add(png, "image.png");
    const isTagged = hasText && pages.some(hasTreeContent);
    const blocks = isTagged ? readTagged(pages.filter(hasTreeContent), lost, addPicture) : readLayout(pages, lost, addPicture);
    const hasTaggedHeadings = isTagged && blocks.some((block) => block.type === "heading");
    const body = bodyOf(shapeBlocks(blocks, hasTaggedHeadings, lost), globalThis.document);
    return { body, lost, images: new Map(collector.entries()), isScanned: !hasText, paper };
  } finally {
    await document.destroy().catch(() => undefined);
  }
}
