import { mount } from "svelte";
import { languages, resolveLanguage, setCurrentLanguage, setSystemLanguages } from "../words";
import { readStored } from "../settings/stored";
import type { Platform } from "../platform/types";
import type { StartServices } from "./services";
import { platformClass, type PlatformName } from "./system";
import App from "./App.svelte";

/// The root element as the start of the interface changes it.
export interface StartRoot {
  classList: { add(name: string): void; toggle(name: string, force: boolean): void };
}

/// What the start of the interface works with.
export interface StartPage {
  platform: Platform;
  services: StartServices;
  /// The platform this page runs on.
  platformName: PlatformName;
  root: StartRoot;
  /// The language setting, "auto" or a language code.
  languageSetting: () => string;
  /// Mounts the root component.
  mount: () => void;
}

/// The user's interface language setting: "auto" or a catalogue language.
export function storedLanguageSetting(): string {
  const app = readStored<{ appearance?: { language?: unknown } }>("app.settings", {});
  const setting = app?.appearance?.language;
  return typeof setting === "string" && (setting === "auto" || languages.includes(setting)) ? setting : "auto";
}

/// Runs the start of the interface: root classes, system languages and scene fonts, the
/// interface language, then the root component.
export async function startInterface(page: StartPage): Promise<void> {
  const scene = page.platform.shot;
  const platform = scene?.platform ?? page.platformName;
  page.root.classList.add(platformClass(platform));
  page.root.classList.toggle("no-scrollbars", scene?.scrollbars === false);

  const [systemLanguages] = await Promise.all([
    page.platform.systemLanguages().then(
      (list) => (Array.isArray(list) ? list.filter((tag): tag is string => typeof tag === "string") : []),
      () => [],
    ),
    // Only Linux and Windows have interface fonts of their own.
    scene?.platform === "linux" || scene?.platform === "windows"
      ? page.services.loadShotFonts(scene.platform).catch(() => undefined)
      : undefined,
  ]);
  setSystemLanguages(systemLanguages);
  setCurrentLanguage(resolveLanguage(page.languageSetting()));
  page.mount();
}

/// Mounts the interface root on `#app` with the stores' context.
export function mountApp(services: StartServices): void {
  const target = document.getElementById("app");
  if (target) mount(App, { target, context: services.storeContext() });
}
