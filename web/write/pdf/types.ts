// The shapes the PDF writer and its engine share.

/// A node of the engine's document definition.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type PdfNode = Record<string, any>;

/// A font file: its bytes, or a collection's bytes with the face's PostScript name.
export type FontFile = Uint8Array | [Uint8Array, string];

/// The four faces the engine knows a family by.
export interface FontFamily {
  normal: FontFile;
  bold: FontFile;
  italics: FontFile;
  bolditalics: FontFile;
}

/// A file attached to the PDF.
export interface Attachment {
  name: string;
  src: Uint8Array;
  type: string;
  description: string;
}

/// The document definition the engine lays out and writes.
export interface Definition {
  info: { title: string; creator: string; producer: string };
  pageSize: { width: number; height: number };
  /// Left, top, right, bottom.
  pageMargins: [number, number, number, number];
  /// The running rows of a page; `landed` holds the headings of levels 1 and 2 by page.
  header?: (page: number, pages: number, landed?: PageHeading[]) => PdfNode | null;
  footer?: (page: number, pages: number, landed?: PageHeading[]) => PdfNode | null;
  background?: (page: number) => PdfNode | null;
  defaultStyle: PdfNode;
  content: PdfNode[];
  /// Engine image name to data URL.
  images: Record<string, string>;
  pageBreakBefore?: (node: PdfNode, nodes: BreakNodes) => boolean;
  files: Record<string, Attachment>;
  /// Family name to its faces; the engine opens no other font.
  fonts: Record<string, FontFamily>;
}

/// A heading of level 1 or 2 and the page it landed on.
export interface PageHeading {
  page: number;
  text: string;
}

/// What the page-break hook may ask about the nodes around the one it decides on.
export interface BreakNodes {
  getFollowingNodesOnPage(): PdfNode[];
  getNodesOnNextPage(): PdfNode[];
  getPreviousNodesOnPage(): PdfNode[];
}

/// One laid-out line of a traced node.
export interface TracedLine {
  node: PdfNode;
  /// The page, from 1.
  page: number;
  /// The line's top in points.
  top: number;
  /// The node's plain-text characters before this line.
  before: number;
}

/// A laid-out page of the engine.
export interface EnginePage {
  items: { type: string; item: PdfNode }[];
  pageSize: { width: number; height: number };
}

/// Page settings as the definition reads them, in points.
export interface PageSettings {
  margin: { top: number; bottom: number; left: number; right: number };
  header: { margin: number };
  footer: { margin: number };
}
