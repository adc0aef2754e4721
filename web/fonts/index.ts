export { coverageOf, lineFactorOf, ascentOf, trackingOf, withoutTracking, type Coverage, type Tracking } from "./cmap";
export { fontUrl, defaultSans, defaultMonospace } from "./embedded";
export {
  systemAlias,
  quoteFamily,
  familiesWithDefault,
  cssStack,
  leadSystemStack,
  printFamily,
  exportFamily,
  registerSymbolFonts,
  preloadFonts,
  preloadFamilies,
  createFonts,
  fetchBytes,
  documentFaces,
  type FaceSink,
  type FontRecord,
  type FontSources,
} from "./fonts";
export { pageFonts } from "./shared";
export { regionOrder, regionPreference, regionOf, regionCovers, type Region } from "./regions";
