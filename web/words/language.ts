import { resolveLanguage, setCurrentLanguage } from "./words.svelte";

/// What applying the language needs from the page and the native side.
export interface LanguageSinks {
  /// Sends `set_language` to the native side; a failure is ignored.
  sendLanguage: (code: string) => Promise<unknown> | unknown;
  /// Sets the page's document language attribute.
  setDocumentLanguage?: (code: string) => void;
  /// Runs a callback on the next animation frame.
  nextFrame?: (callback: () => void) => void;
}

function browserFrame(callback: () => void): void {
  if (typeof requestAnimationFrame === "function") requestAnimationFrame(() => callback());
  else setTimeout(callback, 0);
}

function browserLanguage(code: string): void {
  if (typeof document !== "undefined") document.documentElement.lang = code;
}

/// Applies the setting `appearance.language`: switches the interface at once, sets the
/// page's language and, two frames later, tells the native side; returns the code.
export function applyLanguage(setting: string, sinks: LanguageSinks): string {
  const code = resolveLanguage(setting);
  setCurrentLanguage(code);
  (sinks.setDocumentLanguage ?? browserLanguage)(code);
  const frame = sinks.nextFrame ?? browserFrame;
  // Two frames let the page repaint in the new language before the menus follow.
  frame(() =>
    frame(() => {
      try {
        Promise.resolve(sinks.sendLanguage(code)).catch(() => undefined);
      } catch {
        // The native menus keep their language; nothing else depends on it.
      }
    }),
  );
  return code;
}
