// The interface fonts of the platform a screenshot scene pretends to be, so that its pictures
// show that platform's lettering whatever this machine has installed.
import { documentFaces, leadSystemStack, type FaceSink } from "../fonts";

/// The family every screenshot interface font is registered under.
export const shotFamily = "Shot Interface";

/// Where the page finds the font files.
export const shotFontFolder = "/src/config/shot/fonts/";

/// The font files (without ".ttf") and their weights, by platform.
export const shotFonts: Readonly<Record<string, readonly (readonly [file: string, weight: string])[]>> = {
  linux: [["AdwaitaSans-Regular", "100 900"]],
  windows: [
    ["Selawik-Regular", "400"],
    ["Selawik-Semibold", "600"],
    ["Selawik-Bold", "700"],
  ],
};

/// What loading changes of the page.
export interface ShotFontPage {
  sink: FaceSink;
  body: { style: { fontFamily: string } } | null;
  lead: (family: string) => void;
}

const thisPage = (): ShotFontPage => ({
  sink: documentFaces,
  body: typeof document === "undefined" ? null : document.body,
  lead: leadSystemStack,
});

/// Loads a platform's interface fonts; a file that fails to load is skipped, and with none loaded
/// the page keeps its own fonts.
export async function loadShotFonts(platform: string, page: ShotFontPage = thisPage()): Promise<void> {
  const faces = shotFonts[platform] ?? [];
  const loaded = await Promise.all(
    faces.map(([file, weight]) =>
      page.sink.add(shotFamily, `${shotFontFolder}${file}.ttf`, { weight }).then(
        () => true,
        () => false,
      ),
    ),
  );
  if (!loaded.includes(true)) return;
  if (page.body) page.body.style.fontFamily = `'Keys', '${shotFamily}', sans-serif`;
  page.lead(shotFamily);
}
