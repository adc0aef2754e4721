// The Japanese, Chinese and Korean faces a PDF embeds are not carried inside the program: the
// system's collections give them through the font services, each face made a file of its own.
import { fetchBytes, fontUrl } from "../../fonts";
import type { FontFiles } from "./options";

const regionFamilies: Readonly<Record<string, string>> = {
  JP: "Noto Sans CJK JP",
  SC: "Noto Sans CJK SC",
  TC: "Noto Sans CJK TC",
  KR: "Noto Sans CJK KR",
};

let installed: Promise<void> | null = null;

/// Makes the PDF writer take its region faces from the system; the carried files stay its own.
export function useSystemRegionFaces(fontFiles: FontFiles): Promise<void> {
  installed ??= import("../../write/pdf").then(({ useEmbeddedFonts }) =>
    useEmbeddedFonts(async (name) => {
      const url = fontUrl(name);
      if (url) return fetchBytes(url);
      const face = /^NotoSans(JP|SC|TC|KR)-(Regular|Bold)$/.exec(name);
      if (!face) throw new Error(`${name} is not carried`);
      const record = await fontFiles(regionFamilies[face[1]], 400, 700);
      return face[2] === "Bold" ? record.files.bold : record.files.normal;
    }),
  );
  // A writer module that could not load is asked for again by the next export.
  installed.catch(() => (installed = null));
  return installed;
}
