import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createAppPlatform } from "./app";
import { fakeShell } from "./fakeShell";
import type { Platform } from "./types";

type Case = [member: keyof Platform, values: unknown[], command: string, args: Record<string, unknown>, skipped: boolean];

// Written out independently of the facade's own table, so a slip in either shows.
const printJob = {
  html: "<p>a</p>",
  title: "a",
  paper: { width: 595, height: 842 },
  margins: { top: 48, right: 64, bottom: 48, left: 64 },
};
const commands: Case[] = [
  ["systemLanguages", [], "system_languages", {}, false],
  ["quit", [], "quit_app", {}, false],
  ["openWebsite", ["https://a.example"], "open_website", { address: "https://a.example" }, false],
  ["setShortcuts", [{ save: "<Primary>s" }], "set_shortcuts", { shortcuts: { save: "<Primary>s" } }, true],
  ["holdShortcuts", [true], "hold_shortcuts", { held: true }, true],
  ["setLanguage", ["de"], "set_language", { language: "de" }, true],
  ["newVersion", [], "new_version", {}, false],
  ["setUpdateCheck", [true], "set_update_check", { isOn: true }, false],
  ["checkUpdate", [], "check_update", {}, false],
  ["openReleases", ["ja"], "open_releases", { language: "ja" }, false],
  ["canUpdate", [], "can_update", {}, false],
  ["updateApp", [], "update_app", {}, false],
  ["updateProgress", [], "update_progress", {}, false],
  ["relaunchApp", [], "relaunch_app", {}, false],
  ["newWindow", [], "open_window", {}, false],
  ["recentFiles", [], "recent_files", {}, false],
  ["fileModified", ["/a.md"], "file_modified", { path: "/a.md" }, false],
  ["setRecent", [[{ path: "/a.md" }]], "set_recent", { files: [{ path: "/a.md" }] }, true],
  ["openPaths", [["/a.md", "/b.md"]], "open_paths", { paths: ["/a.md", "/b.md"] }, false],
  ["closeSpare", [], "close_spare", {}, false],
  ["printPage", [printJob], "print_page", { job: printJob }, false],
  ["listFonts", [], "list_fonts", {}, false],
  ["systemFontName", [], "system_font", {}, false],
  ["fontWeights", ["Inter"], "font_weights", { family: "Inter" }, false],
  ["setViewItem", ["outline", false], "set_view_item", { id: "outline", shown: false }, true],
  ["setNativeTitleHidden", [true], "set_title_hidden", { hidden: true }, false],
  ["screenDensity", [], "screen_density", {}, false],
  ["setDocument", [null, true], "set_document", { path: null, untouched: true }, false],
  ["watchImages", [["/p.png"]], "watch_images", { paths: ["/p.png"] }, false],
  ["shareSetting", ["app.settings", { a: 1 }], "share_setting", { key: "app.settings", value: { a: 1 } }, true],
  [
    "takeScreenshot",
    [[1, 2, 3, 4, 5, 6, 7, 8], null, "T", [1, 2, 3], []],
    "take_screenshot",
    { crop: [1, 2, 3, 4, 5, 6, 7, 8], error: null, title: "T", titleBar: [1, 2, 3], marks: [] },
    false,
  ],
  ["shotPart", [[0, 0, 1, 1], 2], "shot_part", { crop: [0, 0, 1, 1], scale: 2 }, false],
  ["shotCursor", [true], "shot_cursor", { resize: true }, false],
  ["ready", [], "show_window", {}, false],
  ["setTitle", ["a.md"], "plugin:window|set_title", { title: "a.md" }, false],
  ["close", [], "plugin:window|close", {}, false],
  ["setTheme", ["dark"], "set_theme", { theme: "dark" }, true],
  ["setTheme", ["auto"], "set_theme", { theme: null }, true],
  ["setBackground", ["rgb(12, 34, 56)"], "set_background", { red: 12, green: 34, blue: 56 }, false],
  ["setBackground", ["transparent"], "set_background", { red: 255, green: 255, blue: 255 }, false],
  ["setTitleBar", ["rgb(1, 2, 3)", true], "set_title_bar", { red: 1, green: 2, blue: 3, fading: true }, true],
];

function call(platform: Platform, member: keyof Platform, values: unknown[]): Promise<unknown> {
  return (platform[member] as (...values: unknown[]) => Promise<unknown>)(...values);
}

describe("the app platform's commands", () => {
  it.each(commands)("%s(%j) sends %s %j", async (member, values, command, args) => {
    const shell = fakeShell({ [command]: "answer" });
    const platform = createAppPlatform(shell, null);
    await expect(call(platform, member, values)).resolves.toBe("answer");
    expect(shell.sent).toEqual([{ name: command, args }]);
  });

  it.each(commands)("%s(%j) in a screenshot window: skipped %s", async (member, values, command, args, skipped) => {
    const shell = fakeShell({ [command]: "answer" });
    const platform = createAppPlatform(shell, { document: "/a.md" });
    await expect(call(platform, member, values)).resolves.toBe(skipped ? undefined : "answer");
    expect(shell.sent).toEqual(skipped ? [] : [{ name: command, args }]);
  });

  it("passes a command's failure on as the exact value", async () => {
    const fileError = { kind: "changed", message: "x" };
    const shell = fakeShell({
      open_website: () => Promise.reject("no browser"),
      font_weights: () => Promise.reject(fileError),
    });
    const platform = createAppPlatform(shell, null);
    await expect(platform.openWebsite("https://a.example")).rejects.toBe("no browser");
    await expect(platform.fontWeights("Inter")).rejects.toBe(fileError);
  });

  it("reads its flags", () => {
    const app = createAppPlatform(fakeShell(), null, { navigator: { pdfViewerEnabled: true } });
    expect([app.isApp, app.hasWindows, app.canPlaceWindow, app.hasOverlayTitleBar, app.printsPdf, app.shot]).toEqual([
      true,
      true,
      false,
      false,
      true,
      null,
    ]);
    expect(createAppPlatform(fakeShell(), null).printsPdf).toBe(false);
  });
});

describe("the app platform's events", () => {
  it.each([
    ["onMenu", "menu", "save", ["save"]],
    ["onNewVersion", "new-version", { release: "1.1", isAsked: true }, [{ release: "1.1", isAsked: true }]],
    ["onUpdateProgress", "update-progress", { done: 1 }, [{ done: 1 }]],
    ["onRecent", "recent", [{ path: "/a" }], [[{ path: "/a" }]]],
    ["onFileChanged", "file-changed", "/a.md", ["/a.md"]],
    ["onImagesChanged", "images-changed", ["/p.png"], [["/p.png"]]],
    ["onSetting", "setting", ["app.settings", { a: 1 }], ["app.settings", { a: 1 }]],
  ] as const)("%s hears %s", async (member, event, payload, expected) => {
    const shell = fakeShell();
    const handler = vi.fn();
    const stop = await (createAppPlatform(shell, null)[member] as (h: unknown) => Promise<() => void>)(handler);
    shell.emit(event, payload);
    expect(handler.mock.calls).toEqual([expected]);
    stop();
    shell.emit(event, payload);
    expect(handler).toHaveBeenCalledTimes(1);
  });
});

describe("the app platform's window members", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("opens the path the window was made for first, after listening, then later ones", async () => {
    const shell = fakeShell({ take_opened_file: "/made/for.md" });
    const handler = vi.fn();
    await createAppPlatform(shell, null).onFileOpen(handler);
    expect(shell.sent.map((each) => each.name + (each.args.event ? " " + each.args.event : ""))).toEqual([
      "listen open-file",
      "take_opened_file",
    ]);
    shell.emit("open-file", "/later.md");
    expect(handler.mock.calls).toEqual([
      ["/made/for.md", true],
      ["/later.md", false],
    ]);
  });

  it("tells of a file the last page died opening, and opens nothing", async () => {
    const handler = vi.fn();
    const stopped = vi.fn();
    await createAppPlatform(fakeShell({ take_opened_file: { stopped: "/bomb.docx" } }), null).onFileOpen(handler, stopped);
    expect(handler).not.toHaveBeenCalled();
    expect(stopped.mock.calls).toEqual([["/bomb.docx"]]);
  });

  it("gives no first path when the window was made for none", async () => {
    const handler = vi.fn();
    await createAppPlatform(fakeShell({ take_opened_file: null }), null).onFileOpen(handler);
    expect(handler).not.toHaveBeenCalled();
  });

  it("hands a screenshot window its scene's document and listens to nothing", async () => {
    const shell = fakeShell();
    const handler = vi.fn();
    await createAppPlatform(shell, { document: "/scene.md" }).onFileOpen(handler);
    expect(handler.mock.calls).toEqual([["/scene.md", true]]);
    expect(shell.sent).toEqual([]);
  });

  it.each([
    [true, "plugin:window|destroy"],
    ["yes", "plugin:window|destroy"],
    [false, "close_cancelled"],
    [null, "close_cancelled"],
  ])("ends a close request answered %j with %s", async (answer, command) => {
    const shell = fakeShell();
    await createAppPlatform(shell, null).onCloseRequested(async () => answer);
    shell.sent.length = 0;
    shell.emit("close-requested");
    await vi.runAllTimersAsync();
    expect(shell.sent.map((each) => each.name)).toEqual([command]);
  });

  it("keeps the window when the close handler fails", async () => {
    const shell = fakeShell();
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    await createAppPlatform(shell, null).onCloseRequested(() => Promise.reject(new Error("save failed")));
    shell.sent.length = 0;
    shell.emit("close-requested");
    await vi.runAllTimersAsync();
    expect(shell.sent.map((each) => each.name)).toEqual(["close_cancelled"]);
  });

  it("asks about full screen now and after every resize", async () => {
    let isFullscreen = false;
    const shell = fakeShell({ "plugin:window|is_fullscreen": () => isFullscreen });
    const handler = vi.fn();
    await createAppPlatform(shell, null).onFullscreen(handler);
    await vi.runAllTimersAsync();
    isFullscreen = true;
    shell.emit("resized", { width: 10, height: 10 });
    await vi.runAllTimersAsync();
    expect(handler.mock.calls).toEqual([[false], [true]]);
  });

  it("asks for the accent now and when the window gains focus, and hears accent changes", async () => {
    const shell = fakeShell({ system_accent: "#3584e4" });
    const handler = vi.fn();
    await createAppPlatform(shell, null).onAccent(handler);
    shell.emit("focus", { focused: false });
    shell.emit("focus", { focused: true });
    shell.emit("accent", "#e01b24");
    await vi.runAllTimersAsync();
    expect(handler.mock.calls).toEqual([["#3584e4"], ["#e01b24"], ["#3584e4"]]);
  });

  it("passes the corner radius now and on changes, except in a screenshot window", async () => {
    const shell = fakeShell({ window_corners: 12 });
    const handler = vi.fn();
    await createAppPlatform(shell, null).onCorners(handler);
    shell.emit("corners", 0);
    expect(handler.mock.calls).toEqual([[12], [0]]);

    const shot = fakeShell({ window_corners: 12 });
    await createAppPlatform(shot, {}).onCorners(handler);
    expect(shot.sent).toEqual([]);
  });

  it("reports a screen change 300 ms after the last move or scale change", async () => {
    const shell = fakeShell();
    const handler = vi.fn();
    await createAppPlatform(shell, null).onScreenChange(handler);
    shell.emit("moved", { x: 1, y: 1 });
    await vi.advanceTimersByTimeAsync(250);
    shell.emit("scale-changed", { scaleFactor: 2 });
    await vi.advanceTimersByTimeAsync(250);
    expect(handler).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(50);
    expect(handler).toHaveBeenCalledTimes(1);
  });

  it("follows a drag: remembered paths while over, null when it ends, paths on a drop", async () => {
    const shell = fakeShell();
    const onDrop = vi.fn();
    const onDrag = vi.fn();
    await createAppPlatform(shell, null).onFileDrop(onDrop, onDrag);
    const at = { x: 5, y: 6 };
    shell.emit("drag", { type: "enter", paths: ["/a.png"], position: at });
    shell.emit("drag", { type: "over", position: at });
    shell.emit("drag", { type: "leave", position: null });
    shell.emit("drag", { type: "enter", position: null });
    shell.emit("drag", { type: "drop", paths: ["/b.md"], position: at });
    shell.emit("drag", { type: "drop", paths: [], position: at });
    expect(onDrag.mock.calls).toEqual([[["/a.png"], at], [["/a.png"], at], [null], [[], null], [null], [null]]);
    expect(onDrop.mock.calls).toEqual([[["/b.md"], at]]);
  });

  it("shrinks a full-screen, maximised window after leaving full screen, and restores both", async () => {
    let polls = 0;
    let isMaximized = true;
    const shell = fakeShell({
      "plugin:window|is_fullscreen": () => polls++ < 3,
      "plugin:window|is_maximized": () => isMaximized,
      "plugin:window|unmaximize": () => void (isMaximized = false),
      shrink_window: { from: { x: 1 }, first: { x: 2 } },
      set_window_frame: ({ frame }: { frame: unknown }) => frame,
    });
    const platform = createAppPlatform(shell, null);
    const shrinking = platform.shrinkWindow(300, 400);
    await vi.runAllTimersAsync();
    const state = await shrinking;
    expect(state).toEqual({ frame: { x: 1 }, first: { x: 2 }, isMaximized: true, isFullscreen: true });
    expect(shell.sent.map((each) => each.name)).toEqual([
      "plugin:window|is_fullscreen",
      "plugin:window|set_fullscreen",
      "plugin:window|is_fullscreen",
      "plugin:window|is_fullscreen",
      "plugin:window|is_fullscreen",
      "plugin:window|is_maximized",
      "plugin:window|unmaximize",
      "plugin:window|is_maximized",
      "shrink_window",
    ]);
    expect(shell.sent.at(-1)!.args).toEqual({ width: 300, height: 400, frame: null });

    shell.sent.length = 0;
    await expect(platform.restoreWindow(state!)).resolves.toEqual({ x: 1 });
    expect(shell.sent).toEqual([
      { name: "set_window_frame", args: { frame: { x: 1 } } },
      { name: "plugin:window|maximize", args: {} },
      { name: "plugin:window|set_fullscreen", args: { value: true } },
    ]);

    shell.sent.length = 0;
    await platform.resetNoteWindow(200, 100, state!);
    expect(shell.sent).toEqual([{ name: "reset_note_window", args: { width: 200, height: 100, normal: { x: 1 } } }]);
  });

  it("gives a window whose shrink failed its maximised and full-screen states back, and fails", async () => {
    let isFullscreen = true;
    let isMaximized = true;
    const shell = fakeShell({
      "plugin:window|is_fullscreen": () => isFullscreen,
      "plugin:window|set_fullscreen": ({ value }: { value: boolean }) => void (isFullscreen = value),
      "plugin:window|is_maximized": () => isMaximized,
      "plugin:window|unmaximize": () => void (isMaximized = false),
      "plugin:window|maximize": () => void (isMaximized = true),
      shrink_window: () => {
        throw "the window is gone";
      },
    });
    const shrinking = createAppPlatform(shell, null).shrinkWindow(480, 320);
    const failed = expect(shrinking).rejects.toBe("the window is gone");
    await vi.runAllTimersAsync();
    await failed;
    expect(shell.sent.slice(-3)).toEqual([
      { name: "shrink_window", args: { width: 480, height: 320, frame: null } },
      { name: "plugin:window|maximize", args: {} },
      { name: "plugin:window|set_fullscreen", args: { value: true } },
    ]);
  });

  it("stops waiting for full screen to end after 2 s", async () => {
    const shell = fakeShell({ "plugin:window|is_fullscreen": true, shrink_window: { from: null, first: null } });
    const shrinking = createAppPlatform(shell, null).shrinkWindow(300, 400, { x: 0 });
    await vi.advanceTimersByTimeAsync(2299);
    expect(shell.sent.at(-1)!.name).toBe("plugin:window|is_fullscreen");
    await vi.advanceTimersByTimeAsync(1);
    await expect(shrinking).resolves.toMatchObject({ isFullscreen: true, isMaximized: false });
    expect(shell.sent.filter((each) => each.name === "plugin:window|is_fullscreen")).toHaveLength(41);
  });
});
