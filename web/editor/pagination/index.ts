// The page view: pagination state, page breaks and running rows, the page measurer, the click
// rule for page blanks, scroll anchoring and smooth scrolling.
import type { Extension } from "@codemirror/state";
import { paginationField } from "./state";
import { pageMeasurer } from "./measurer";
import { pageClicks } from "./click";
import { scrollAnchoring } from "./scroll";
import { pageTheme, sheetTheme } from "./theme";

export * from "./effects";
export { breakPoint, snapStart, carryFills, type BreakPoint } from "./breaks";
export { paginationField, paginationOf, keptStarts, type Pagination } from "./state";
export { sendPages, sendRunning, holdBreaks, sendForced } from "./dispatch";
export {
  animatedScroll,
  keepScroll,
  documentTopOf,
  scrollerOf,
  scrollToCaret,
  scrollToPosition,
  scrollAnchorEffects,
  snapshotEffects,
  pageOf,
  scrollTopFor,
  anchorField,
  setAnchor,
  type ScrollAnchor,
} from "./scroll";
export { resolveRow, type ResolvedRow } from "./running";
export { PageBreakWidget, TableHeaderWidget, FirstHeaderWidget } from "./widgets";
export { pageTextEnd } from "./click";

/// The page view's editor extensions, installed first: the state, the measurer, the click rule,
/// the scroll anchor and the style rules.
export function pageViewExtensions(): Extension {
  return [paginationField, pageMeasurer, pageClicks, scrollAnchoring, pageTheme, sheetTheme];
}
