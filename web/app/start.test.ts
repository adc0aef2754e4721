import { afterEach, describe, expect, it, vi } from "vitest";
import { languageCode, setCurrentLanguage, setSystemLanguages, systemLanguages } from "../words";
import { createBrowserPlatform } from "../platform/browser";
import type { Platform, Scene } from "../platform/types";
import { services } from "./services";
import { startInterface, type StartPage } from "./start";

function root() {
  const classes = new Set<string>();
  return {
    classes,
    classList: {
      add: (name: string) => void classes.add(name),
      toggle: (name: string, force: boolean) => void (force ? classes.add(name) : classes.delete(name)),
    },
  };
}

function page(platform: Partial<Platform>, languageSetting = "auto", scene: Scene | null = null) {
  const element = root();
  const mount = vi.fn();
  const start: StartPage = {
    platform: { ...createBrowserPlatform({}), shot: scene, ...platform },
    services,
    platformName: "linux",
    root: element,
    languageSetting: () => languageSetting,
    mount,
  };
  return { start, element, mount };
}

afterEach(() => {
  setSystemLanguages([]);
  setCurrentLanguage("en");
  vi.restoreAllMocks();
});

describe("the start of the interface", () => {
  it.each([
    [["de-AT", "en-US"], "auto", "de"],
    [["pt-BR"], "auto", "en"],
    [[], "ja", "ja"],
    [["JA_jp"], "auto", "ja"],
    [["de-DE"], "en", "en"],
  ])("with system languages %j and the setting %j speaks %s", async (languages, setting, spoken) => {
    const { start } = page({ systemLanguages: async () => languages }, setting);
    await startInterface(start);
    expect(languageCode()).toBe(spoken);
  });

  it("counts unavailable system languages as none and still mounts", async () => {
    const { start, mount } = page({ systemLanguages: () => Promise.reject("Command system_languages not found") });
    await startInterface(start);
    expect(systemLanguages()).toEqual([]);
    expect(languageCode()).toBe("en");
    expect(mount).toHaveBeenCalledOnce();
  });

  it("marks the root with the platform, or the scene's, before mounting", async () => {
    const plain = page({});
    await startInterface(plain.start);
    expect([...plain.element.classes]).toEqual(["linux"]);

    const shot = page({}, "auto", { platform: "macos", scrollbars: false });
    await startInterface(shot.start);
    expect([...shot.element.classes].sort()).toEqual(["mac", "no-scrollbars"]);
  });

  it("mounts only once the system languages and the scene's fonts are there", async () => {
    const order: string[] = [];
    let giveFonts = () => undefined as void;
    vi.spyOn(services, "loadShotFonts").mockImplementation(
      (platform) => new Promise<void>((done) => (giveFonts = () => (order.push("fonts " + platform), done()))),
    );
    const { start, mount } = page({ systemLanguages: async () => (order.push("languages"), ["de"]) }, "auto", {
      platform: "windows",
    });
    mount.mockImplementation(() => order.push("mount " + languageCode()));
    const starting = startInterface(start);
    await new Promise((done) => setTimeout(done, 0));
    expect(mount).not.toHaveBeenCalled();
    giveFonts();
    await starting;
    expect(order).toEqual(["languages", "fonts windows", "mount de"]);
  });

  it("loads no fonts for a Mac scene or an ordinary window", async () => {
    const load = vi.spyOn(services, "loadShotFonts");
    await startInterface(page({}, "auto", { platform: "macos" }).start);
    await startInterface(page({}).start);
    expect(load).not.toHaveBeenCalled();
  });
});

describe("storedLanguageSetting", () => {
  it.each([
    ['{"appearance":{"language":"ja"}}', "ja"],
    ['{"appearance":{"language":"auto"}}', "auto"],
    ['{"appearance":{"language":"xx"}}', "auto"],
    ['{"appearance":3}', "auto"],
    [null, "auto"],
  ])("reads %j as %j", async (text, setting) => {
    const { storedLanguageSetting } = await import("./start");
    vi.stubGlobal("localStorage", { getItem: (key: string) => (key === "app.settings" ? text : null), setItem: vi.fn() });
    try {
      expect(storedLanguageSetting()).toBe(setting);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
