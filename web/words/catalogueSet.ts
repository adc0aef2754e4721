import JSON5 from "json5";
import deText from "./de.json5?raw";
import enText from "./en.json5?raw";
import jaText from "./ja.json5?raw";

/// A catalogue node: a text, or a record of nodes (its own name under "").
export type WordNode = string | { [key: string]: WordNode };

/// One catalogue document, keyed at the top by `language`, `groups`, …, `ui`.
export type Catalogue = { [key: string]: WordNode };

/// The product name, the value of `{app}`.
export const appName = "Lumisoria";

// The build runs catalogues.mjs first, so a broken file never gets this far;
// the message still names the file should it happen in development.
function parse(file: string, text: string): Catalogue {
  try {
    return JSON5.parse(text) as Catalogue;
  } catch (error) {
    throw new Error(`${file}: ${error instanceof Error ? error.message : String(error)}`);
  }
}

/// Language code to catalogue document, named after the catalogue files.
export const catalogues: Readonly<Record<string, Catalogue>> = {
  de: parse("de.json5", deText),
  en: parse("en.json5", enText),
  ja: parse("ja.json5", jaText),
};

/// The interface languages: English first, then the others in code order.
export const languages: readonly string[] = [
  "en",
  ...Object.keys(catalogues).filter((code) => code !== "en").sort(),
];
