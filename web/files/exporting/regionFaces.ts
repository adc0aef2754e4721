// The Japanese, Chinese and Korean faces a PDF embeds are not carried inside the program: the
// system's collections give them through the font services, each face made a file of its own.
// The export and the page view's layout both take them from here.
import { fetchBytes, fontUrl } from "../../fonts";
import type { FontFile } from "../../write/pdf/types";
import type { FontFiles } from "./options";

const regionFamilies: Readonly<Record<string, string>> = {
  JP: "Noto Sans CJK JP",
  SC: "Noto Sans CJK SC",
  TC: "Noto Sans CJK TC",
  KR: "Noto Sans CJK KR",
};

const sources = new WeakMap<FontFiles, (name: string) => Promise<FontFile>>();

/// The PDF writer's faces by file name: the carried files, and the region faces from the system.
export function systemFaces(fontFiles: FontFiles): (name: string) => Promise<FontFile> {
  let source = sources.get(fontFiles);
  if (!source) {
    source = async (name) => {
      const url = fontUrl(name);
      if (url) return fetchBytes(url);
      const face = /^NotoSans(JP|SC|TC|KR)-(Regular|Bold)$/.exec(name);
      if (!face) throw new Error(`${name} is not carried`);
      const record = await fontFiles(regionFamilies[face[1]], 400, 700);
      return face[2] === "Bold" ? record.files.bold : record.files.normal;
    };
    sources.set(fontFiles, source);
  }
  return source;
}

let installed: Promise<void> | null = null;

/// Makes the PDF writer take its region faces from the system; the carried files stay its own.
export function useSystemRegionFaces(fontFiles: FontFiles): Promise<void> {
  installed ??= import("../../write/pdf").then(({ useEmbeddedFonts }) => useEmbeddedFonts(systemFaces(fontFiles)));
  // A writer module that could not load is asked for again by the next export.
  installed.catch(() => (installed = null));
  return installed;
}
