// Font registration: role fonts under their own family, embedded families fetched once.
import { fetchBytes, fontUrl, type FontRecord } from "../../fonts";
import { say } from "../../words/words.svelte";
import type { FontFamily, FontFile } from "./types";
import { mono, ownFamily, sans } from "./roles";

/// The files of the embedded families the engine knows.
export const embeddedFamilies: Readonly<Record<string, Record<keyof FontFamily, string>>> = {
  [sans]: { normal: "Inter-Regular", bold: "Inter-Bold", italics: "Inter-Italic", bolditalics: "Inter-BoldItalic" },
  [mono]: {
    normal: "SourceCodePro-Regular",
    bold: "SourceCodePro-Bold",
    italics: "SourceCodePro-Italic",
    bolditalics: "SourceCodePro-BoldItalic",
  },
  ...Object.fromEntries(
    ["JP", "SC", "TC", "KR"].map((region) => {
      const [regular, bold] = [`NotoSans${region}-Regular`, `NotoSans${region}-Bold`];
      return [`Noto${region}`, { normal: regular, bold, italics: regular, bolditalics: bold }];
    }),
  ),
};

/// Gives an embedded font file by its name.
export type EmbeddedFonts = (name: string) => Promise<FontFile>;

const fromResources: EmbeddedFonts = (name) => {
  const url = fontUrl(name);
  if (!url) return Promise.reject(new Error(`${name} is not carried`));
  return fetchBytes(url);
};

let source: EmbeddedFonts = fromResources;
const fetched = new Map<string, Promise<FontFile>>();

/// Replaces where embedded font files come from (the page's resources by default); Node reads
/// them from the build's files.
export function useEmbeddedFonts(next: EmbeddedFonts | null): void {
  source = next ?? fromResources;
  fetched.clear();
}

/// An embedded font file, fetched once; a file that cannot be had ends the export.
export function embeddedFile(name: string): Promise<FontFile> {
  let known = fetched.get(name);
  if (!known) {
    known = source(name).catch(() => {
      fetched.delete(name);
      throw new Error(say("messages.problems.fontLoad", { name }));
    });
    fetched.set(name, known);
  }
  return known;
}

/// The engine's font table: every role with font files under its own family, and every used
/// embedded family.
export async function fontTable(fonts: Record<string, FontRecord>, used: ReadonlySet<string>): Promise<Record<string, FontFamily>> {
  const out: Record<string, FontFamily> = {};
  for (const [key, record] of Object.entries(fonts)) {
    const { normal, bold, italics, bolditalics } = record.files;
    out[ownFamily(key)] = { normal, bold, italics, bolditalics };
  }
  const wanted = [...used].filter((family) => embeddedFamilies[family] && !out[family]);
  await Promise.all(
    wanted.map(async (family) => {
      const names = embeddedFamilies[family];
      const [normal, bold, italics, bolditalics] = await Promise.all(
        [names.normal, names.bold, names.italics, names.bolditalics].map(embeddedFile),
      );
      out[family] = { normal, bold, italics, bolditalics };
    }),
  );
  return out;
}
