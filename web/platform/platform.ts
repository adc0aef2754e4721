import { createAppPlatform } from "./app";
import { createBrowserPlatform, type BrowserEnvironment } from "./browser";
import { suppressContextMenu } from "./contextMenu";
import { readScene, type SceneSource } from "./scene";
import { createShell, type Fetch } from "./shell";
import type { Platform } from "./types";

/// The page's global as the choice of the facade sees it.
export type PageGlobal = BrowserEnvironment &
  SceneSource & {
    __LUMISORIA__?: unknown;
    __lumisoriaEvent?: (name: string, payload: unknown) => void;
    fetch?: Fetch;
  };

/// The app platform when the program's marker is on the global, else the browser platform.
export function choosePlatform(page: PageGlobal): Platform {
  if (!page.__LUMISORIA__ || !page.fetch) return createBrowserPlatform(page);
  const fetch = page.fetch.bind(page) as Fetch;
  return createAppPlatform(createShell({ fetch, target: page }), readScene(page), page);
}

const page = globalThis as unknown as PageGlobal;

/// The facade of this page, chosen once when the module loads.
const platform: Platform = choosePlatform(page);

if (typeof document !== "undefined") suppressContextMenu(document);

export default platform;
