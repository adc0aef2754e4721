import { describe, expect, it } from "vitest";
import { sceneRead, shownBuild } from "./scene";
import { createStored } from "./stored";

describe("sceneRead", () => {
  it("gives the scene's window values and falls back where the scene is silent", () => {
    const scene = { outline: { show: true, width: 300 }, format: { show: false, width: 280 }, toolbar: { show: false }, layout: "flush" };
    const reads: [string, unknown, unknown][] = [
      ["outline.isShown", false, true],
      ["outline.width", 200, 300],
      ["format.isShown", true, false],
      ["settings.width", 240, 280],
      ["settings.isShown", false, false],
      ["toolbar.isShown", true, false],
      ["editor.layout", null, "flush"],
      ["note.view", "text", "text"],
    ];
    for (const [key, fallback, expected] of reads) expect(sceneRead(scene, key, fallback), key).toEqual(expected);
  });

  it("lays the scene's settings over a copy of the defaults", () => {
    const defaults = { appearance: { theme: "auto", topBar: { light: { buttons: "flat" } } }, kept: 1 };
    const app = sceneRead(
      {
        theme: "dark",
        locale: "ja",
        appearance: { toolbar: "glass", colors: "vivid" },
        look: "round",
        values: { app: { "appearance.colors.accent": "#ff0000", "appearance.tone.light.paper": 3, "functionality.x": true } },
      },
      "app.settings",
      defaults,
    );
    expect(app).toEqual({
      kept: 1,
      appearance: {
        theme: "dark",
        language: "ja",
        topBars: { light: "glass", dark: "glass" },
        palette: { light: "vivid", dark: "vivid" },
        topBar: { light: { buttons: "round" }, dark: { buttons: "round" } },
        colors: { light: { accent: "#ff0000" }, dark: { accent: "#ff0000" } },
        tone: { light: { paper: 3 } },
      },
      functionality: { x: true },
    });
    expect(defaults.appearance.theme).toBe("auto");
    expect(sceneRead({ zoom: 1.5, values: { editor: { "page.margin": 2 } } }, "editor.settings", {})).toEqual({
      page: { zoom: 1.5, margin: 2 },
    });
    expect(sceneRead({ values: { style: { "body.size": 12 } } }, "defaults.settings", {})).toEqual({ body: { size: 12 } });
    expect(sceneRead({ theme: null }, "app.settings", { a: 1 })).toEqual({ a: 1 });
  });

  it("is what a screenshot window's storage reads, leaving the user's storage alone", () => {
    const touched: string[] = [];
    const storage = {
      getItem: (key: string) => (touched.push(key), '{"appearance":{"theme":"light"}}'),
      setItem: (key: string) => void touched.push(key),
    };
    const stored = createStored({
      storage: () => storage,
      isShot: () => true,
      scene: () => ({ theme: "dark" }),
      share: async () => undefined,
    });
    expect(stored.readStored("app.settings", {})).toEqual({ appearance: { theme: "dark" } });
    stored.writeStored("app.settings", {});
    expect(touched).toEqual([]);
  });
});

describe("shownBuild", () => {
  it("shows a screenshot window the fixed build and every other window its own", () => {
    const real = { version: "1.0.0", made: "261216-025352", commit: "8f7aaf3" };
    expect(shownBuild({ platform: "linux" }, real)).toEqual({ version: "1.2.3", made: "261201-192314", commit: "e4b71c9" });
    expect(shownBuild(null, real)).toBe(real);
  });
});
