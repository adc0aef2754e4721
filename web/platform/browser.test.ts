import { describe, expect, it, vi } from "vitest";
import { createBrowserPlatform } from "./browser";
import { choosePlatform } from "./platform";
import type { Platform } from "./types";

describe("the browser platform", () => {
  it.each([
    ["systemLanguages", [], ["de-AT", "en"]],
    ["newVersion", [], null],
    ["checkUpdate", [], "latest"],
    ["canUpdate", [], false],
    ["updateProgress", [], null],
    ["recentFiles", [], null],
    ["fileModified", ["/a.md"], null],
    ["listFonts", [], []],
    ["systemFontName", [], null],
    ["fontWeights", ["Inter"], []],
    ["screenDensity", [], null],
    ["shotPart", [[0, 0, 1, 1], 1], null],
    ["shotCursor", [false], null],
    ["shrinkWindow", [300, 400], null],
    ["restoreWindow", [{}], null],
    ["quit", [], undefined],
    ["shareSetting", ["app.settings", {}], undefined],
    ["takeScreenshot", [], undefined],
    ["ready", [], undefined],
  ] as const)("%s answers %j", async (member, values, answer) => {
    const platform = createBrowserPlatform({ navigator: { languages: ["de-AT", "en"] } });
    const call = platform[member as keyof Platform] as (...values: unknown[]) => Promise<unknown>;
    await expect(call(...values)).resolves.toEqual(answer);
  });

  it("opens websites in a new tab without opener, prints and titles the page", async () => {
    const page = { open: vi.fn(), print: vi.fn(), document: { title: "" } };
    const platform = createBrowserPlatform(page);
    await platform.openWebsite("https://a.example");
    await platform.printPage({
      html: "<p>a</p>",
      title: "a",
      paper: { width: 595, height: 842 },
      margins: { top: 1, right: 1, bottom: 1, left: 1 },
    });
    await platform.setTitle("a.md");
    expect(page.open).toHaveBeenCalledWith("https://a.example", "_blank", "noopener,noreferrer");
    expect(page.print).toHaveBeenCalledOnce();
    expect(page.document.title).toBe("a.md");
  });

  it("never calls event handlers, except full screen once with false", async () => {
    const platform = createBrowserPlatform({});
    const handler = vi.fn();
    for (const member of ["onMenu", "onSetting", "onFileOpen", "onCloseRequested", "onAccent", "onCorners"] as const) {
      await expect((platform[member] as (h: unknown) => Promise<unknown>)(handler)).resolves.toBeTypeOf("function");
    }
    expect(handler).not.toHaveBeenCalled();
    await platform.onFullscreen(handler);
    expect(handler.mock.calls).toEqual([[false]]);
  });

  it("reads its flags", () => {
    const plain = createBrowserPlatform({ location: { search: "" } });
    expect([plain.isApp, plain.hasWindows, plain.canPlaceWindow, plain.hasOverlayTitleBar, plain.printsPdf, plain.shot]).toEqual([
      false,
      false,
      true,
      false,
      false,
      null,
    ]);
    const overlay = createBrowserPlatform({ location: { search: "?overlay-title-bar" }, navigator: { pdfViewerEnabled: true } });
    expect([overlay.hasOverlayTitleBar, overlay.printsPdf]).toEqual([true, true]);
  });
});

describe("choosePlatform", () => {
  it("takes the app platform only when the program's marker is there, and installs the event receiver", async () => {
    const fetch = vi.fn(async () => new Response("null", { headers: { "Content-Type": "application/json" } }));
    const marked: Record<string, unknown> = { __LUMISORIA__: { label: "main" }, fetch };
    const app = choosePlatform(marked);
    expect(app.isApp).toBe(true);
    expect(marked.__lumisoriaEvent).toBeTypeOf("function");
    await app.quit();
    expect(fetch).toHaveBeenCalledWith("lumisoria://app/__cmd/quit_app", expect.objectContaining({ method: "POST" }));

    const plain: Record<string, unknown> = { fetch };
    expect(choosePlatform(plain).isApp).toBe(false);
    expect(plain.__lumisoriaEvent).toBeUndefined();
  });

  it("gives the app platform the scene of a screenshot window", () => {
    const scene = { document: "/a.md", platform: "linux" };
    expect(choosePlatform({ __LUMISORIA__: { label: "screenshot-1" }, __LUMISORIA_SHOT__: scene, fetch: vi.fn() }).shot).toBe(scene);
  });
});
