// Parses the three message catalogues and writes their `ui` sections as one JSON
// file for the native side to embed: node web/words/catalogues.mjs OUTPUT.json [FOLDER]
// (FOLDER holds the catalogues; this file's own folder when none is given).
// A catalogue that does not parse stops the build here, naming the file.
import { readFileSync, writeFileSync, mkdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import JSON5 from "json5";

const here = dirname(fileURLToPath(import.meta.url));
const codes = ["de", "en", "ja"];

/// Reads and parses every catalogue; throws with the file name on the first failure.
export function readCatalogues(folder = here) {
  const result = {};
  for (const code of codes) {
    const file = join(folder, code + ".json5");
    let text;
    try {
      text = readFileSync(file, "utf8");
    } catch (error) {
      throw new Error(`${code}.json5 cannot be read: ${error.message}`);
    }
    try {
      result[code] = JSON5.parse(text);
    } catch (error) {
      throw new Error(`${code}.json5 does not parse: ${error.message}`);
    }
    if (result[code] === null || typeof result[code] !== "object" || Array.isArray(result[code])) {
      throw new Error(`${code}.json5 is not a record`);
    }
  }
  return result;
}

/// Language code to the catalogue's `ui` section (null when it has none).
export function uiSections(all) {
  const result = {};
  for (const code of codes) result[code] = all[code].ui ?? null;
  return result;
}

const isMain = process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1];
if (isMain) {
  const output = process.argv[2];
  if (!output) {
    console.error("usage: node web/words/catalogues.mjs OUTPUT.json [FOLDER]");
    process.exit(2);
  }
  try {
    const sections = uiSections(readCatalogues(process.argv[3] ?? here));
    mkdirSync(dirname(output), { recursive: true });
    writeFileSync(output, JSON.stringify(sections) + "\n");
  } catch (error) {
    console.error("message catalogues: " + error.message);
    process.exit(1);
  }
}
