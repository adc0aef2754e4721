// What building the nodes of a definition passes down.
import type { Block, Looks } from "../../document";
import type { FontRecord, Region } from "../../fonts";
import type { ExportPicture, StandInPicture } from "../options";
import type { PdfNode } from "./types";
import type { InlineRecord, RoleRecord } from "./roles";

/// An inline picture waiting for its place on the page.
export interface InlinePicture {
  id: string;
  path: string;
  width: number;
  height: number;
}

/// What building nodes passes down.
export interface BuildContext {
  regions: Region[];
  /// The families used so far.
  used: Set<string>;
  roles: Record<string, RoleRecord>;
  inlines: Record<string, InlineRecord>;
  fonts: Record<string, FontRecord>;
  looks: Looks;
  checks: { ring: string; fill: string };
  /// A length given for an 11 pt text, for the document's text size.
  pt: (x: number) => number;
  outline: { count: number; above: { level: number; id: string }[] };
  width: number;
  pageHeight: number;
  pictures: Map<string, ExportPicture | StandInPicture | null>;
  /// Engine image name to data URL.
  images: Record<string, string>;
  /// The inline pictures met, by placeholder id.
  inlinePictures: InlinePicture[];
  /// Placed inline pictures by id, after a first layout.
  placed: Map<string, { page: number; x: number; y: number }> | null;
  role: RoleRecord;
  depth: number;
  quotes: number;
  isHeavy: boolean;
  /// Nodes the page-break hook knows more about, by node id.
  marks: Map<string, PdfNode>;
  /// Builds the nodes of blocks inside a block.
  nodesOf: (blocks: readonly Block[], context: BuildContext) => PdfNode[];
}

/// The context with some fields replaced.
export function within(context: BuildContext, change: Partial<BuildContext>): BuildContext {
  return { ...context, ...change };
}
