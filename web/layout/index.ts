export { layOut, prepareLayout } from "./layOut";
export { LayoutClient, LayoutCancelled, isCancelled, type LayoutWorker, type LayoutClientOptions } from "./client";
export type { LayoutAnswer, LayoutRequest, LayoutReply, FontEntry } from "./protocol";
export {
  pageLayout,
  pageStarts,
  lineStarts,
  breakStarts,
  blockStart,
  standIns,
  type LayoutEngine,
  type LayoutOptions,
  type PageLayout,
} from "./functions";
export type { PageHeading } from "./trace";
