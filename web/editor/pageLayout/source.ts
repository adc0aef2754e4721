// The page view's own page source while the document store has none: the document's looks, page
// and paper from the settings, no font files of its own (the embedded faces serve) and the
// frontmatter's values.
import { frontmatterValues } from "../../document";
import type { PageSource } from "../../write/options";
import type { LayoutSettings } from "./controller";

/// A page source on the settings store; `name` gives the document's title.
export function settingsPageSource(settings: LayoutSettings, name: () => string): PageSource {
  const values = (text = "") => {
    const front = frontmatterValues(text);
    return {
      file: name(),
      date: new Date().toLocaleDateString(),
      title: front.title ?? null,
      author: front.author ?? null,
      meta: front.meta ?? {},
    };
  };
  return {
    options: async (text) => ({
      styles: settings.looks,
      page: settings.page as Record<string, unknown>,
      paper: settings.paper,
      file: name(),
      date: values(text).date,
    }),
    sizes: () => ({}),
    values,
  };
}
