// What a screenshot window reads instead of the user's storage: the defaults with the scene's
// values laid over them, so the picture shows the scene whatever the user has set.
import { setPath } from "../document";
import type { Scene } from "../platform/types";
import { presetFamilies, type PresetKind } from "./presets";

type Plain = Record<string, unknown>;

const recordOf = (value: unknown): Plain => (typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Plain) : {});

const shown = (part: string) => (scene: Scene) => recordOf(scene[part]).show;
const width = (part: string) => (scene: Scene) => recordOf(scene[part]).width;

/// The window keys a scene gives directly.
const windowKeys: Record<string, (scene: Scene) => unknown> = {
  "editor.view": (scene) => scene.view,
  "editor.layout": (scene) => scene.layout,
  "outline.isShown": shown("outline"),
  "outline.width": width("outline"),
  "format.isShown": shown("format"),
  "format.width": width("format"),
  "settings.isShown": shown("settings"),
  "settings.width": (scene) => width("settings")(scene) ?? width("format")(scene),
  "toolbar.isShown": shown("toolbar"),
};

/// The scene's `appearance` names by family.
const appearanceNames: Record<string, PresetKind> = { toolbar: "topBars", colors: "palette", tones: "tones" };
const ownRecords = new Set(Object.values(presetFamilies).map((family) => family.own));

function entries(scene: Scene, part: string): [string, unknown][] {
  return Object.entries(recordOf(recordOf(scene.values)[part]));
}

/// The paths and values a scene sets in one stored settings record, in the order they apply.
export function sceneOverrides(scene: Scene, key: string): [string, unknown][] {
  const overrides: [string, unknown][] = [];
  if (key === "app.settings") {
    overrides.push(["appearance.theme", scene.theme], ["appearance.language", scene.locale]);
    for (const [name, family] of Object.entries(appearanceNames)) {
      const preset = recordOf(scene.appearance)[name];
      if (preset === undefined || preset === null) continue;
      overrides.push([`appearance.${family}`, { light: preset, dark: preset }], [`appearance.${presetFamilies[family].own}`, {}]);
    }
    if (scene.look !== undefined && scene.look !== null) {
      overrides.push(["appearance.topBar", { light: { buttons: scene.look }, dark: { buttons: scene.look } }]);
    }
    for (const [path, value] of entries(scene, "app")) {
      const [first, second, third, ...rest] = path.split(".");
      const isBothThemes = first === "appearance" && ownRecords.has(second) && third !== undefined && third !== "light" && third !== "dark";
      if (!isBothThemes) overrides.push([path, value]);
      else for (const theme of ["light", "dark"]) overrides.push([[first, second, theme, third, ...rest].join("."), value]);
    }
  } else if (key === "editor.settings") {
    overrides.push(["page.zoom", scene.zoom], ...entries(scene, "editor"));
  } else if (key === "defaults.settings") {
    overrides.push(...entries(scene, "style"));
  }
  return overrides.filter(([, value]) => value !== undefined && value !== null);
}

/// A read in a screenshot window: the scene's window value, or the default with its overrides.
export function sceneRead<T>(scene: Scene, key: string, fallback: T): T {
  const direct = windowKeys[key];
  if (direct) {
    const value = direct(scene);
    return value === undefined || value === null ? fallback : (value as T);
  }
  const overrides = sceneOverrides(scene, key);
  if (overrides.length === 0) return fallback;
  const copy = structuredClone(recordOf(fallback));
  for (const [path, value] of overrides) setPath(copy, path, value);
  return copy as T;
}

/// What a window shows of its build.
export interface ShownBuild {
  readonly version: string;
  readonly made: string;
  readonly commit: string;
}

/// The version and build every screenshot shows, so that pictures do not change with each build.
export const shotBuild: ShownBuild = Object.freeze({ version: "1.2.3", made: "261201-192314", commit: "e4b71c9" });

/// The build a window shows: a screenshot window's fixed one, else this build's.
export function shownBuild(scene: Scene | null, real: ShownBuild = __BUILD__): ShownBuild {
  return scene ? shotBuild : real;
}
