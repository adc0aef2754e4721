// Embedded font files for the writer running in Node (tests and benchmarks): the program's own
// files from the source tree, the CJK faces from the system's collections.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { EmbeddedFonts } from "./fonts";

const root = fileURLToPath(new URL("../../../", import.meta.url));
const code = `${root}node_modules/source-code-pro/TTF/`;
const files: Record<string, string> = {
  "Inter-Regular": `${root}web/fonts/files/Inter-Regular.otf`,
  "Inter-Bold": `${root}web/fonts/files/Inter-Bold.otf`,
  "Inter-Italic": `${root}web/fonts/files/Inter-Italic.otf`,
  "Inter-BoldItalic": `${root}web/fonts/files/Inter-BoldItalic.otf`,
  "SourceCodePro-Regular": `${code}SourceCodePro-Regular.ttf`,
  "SourceCodePro-Bold": `${code}SourceCodePro-Bold.ttf`,
  "SourceCodePro-Italic": `${code}SourceCodePro-It.ttf`,
  "SourceCodePro-BoldItalic": `${code}SourceCodePro-BoldIt.ttf`,
};
const collections = "/usr/share/fonts/opentype/noto/";
const cache = new Map<string, Uint8Array>();

function read(path: string): Uint8Array {
  let bytes = cache.get(path);
  if (!bytes) {
    bytes = new Uint8Array(readFileSync(path));
    cache.set(path, bytes);
  }
  return bytes;
}

/// Reads embedded font files from disk.
export const nodeFonts: EmbeddedFonts = async (name) => {
  if (files[name]) return read(files[name]);
  const cjk = /^NotoSans(JP|SC|TC|KR)-(Regular|Bold)$/.exec(name);
  if (cjk) return [read(`${collections}NotoSansCJK-${cjk[2]}.ttc`), `NotoSansCJK${cjk[1].toLowerCase()}-${cjk[2]}`];
  throw new Error(`${name} is not carried`);
};
