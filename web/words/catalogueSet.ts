import de from "./de.json5";
import en from "./en.json5";
import ja from "./ja.json5";

/// A catalogue node: a text, or a record of nodes (its own name under "").
export type WordNode = string | { [key: string]: WordNode };

/// One catalogue document, keyed at the top by `language`, `groups`, …, `ui`.
export type Catalogue = { [key: string]: WordNode };

/// The product name, the value of `{app}`.
export const appName = "Lumisoria";

/// Language code to catalogue document, named after the catalogue files.
export const catalogues: Readonly<Record<string, Catalogue>> = {
  de: de as Catalogue,
  en: en as Catalogue,
  ja: ja as Catalogue,
};

/// The interface languages: English first, then the others in code order.
export const languages: readonly string[] = [
  "en",
  ...Object.keys(catalogues)
    .filter((code) => code !== "en")
    .sort(),
];
