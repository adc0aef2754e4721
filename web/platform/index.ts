export { default } from "./platform";
export { choosePlatform, type PageGlobal } from "./platform";
export { createAppPlatform, commandMembers, eventMembers } from "./app";
export { createBrowserPlatform, type BrowserEnvironment } from "./browser";
export { createShell, createInvoke, commandBase, type Invoke, type Shell, type RequestOptions } from "./shell";
export type * from "./types";
