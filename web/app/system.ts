/// The operating system family of the page, from the browser's user-agent text.
export type PlatformName = "macos" | "windows" | "linux";

/// "macos" when the user agent mentions Mac, "windows" when it mentions Windows, else "linux".
export function platformOf(userAgent: string): PlatformName {
  if (userAgent.includes("Mac")) return "macos";
  if (userAgent.includes("Windows")) return "windows";
  return "linux";
}

/// The root-element class that marks a platform.
export function platformClass(platform: PlatformName): string {
  return platform === "macos" ? "mac" : platform;
}

/// The platform this page runs on, fixed when the module loads.
export const platformName: PlatformName = platformOf(typeof navigator === "undefined" ? "" : navigator.userAgent);

/// Build information of this interface: product version, build time (YYMMDD-HHmmss) and revision.
export const build: { readonly version: string; readonly made: string; readonly commit: string } = Object.freeze({
  ...__BUILD__,
});

export { appName } from "../words/catalogueSet";
