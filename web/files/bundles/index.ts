export { bundleConvert } from "./convert";
export { bundleInfo, readTextpack, writeTextpack, isSafeEntry, largestUnpacked, type Textpack } from "./textpack";
