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

/// Build information of this interface: product version, build time and revision.
export const build: { version: string; made: string; commit: string } = __BUILD__;

/// The name that stands for `{app}` in catalogue messages.
export const appName = "Lumisoria";
