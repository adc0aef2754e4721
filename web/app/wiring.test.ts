import { describe, expect, it, vi } from "vitest";
import { createAppPlatform } from "../platform/app";
import { fakeShell } from "../platform/fakeShell";
import type { Scene } from "../platform/types";
import { services, type StartServices } from "./services";
import { nativeEventWiring, openShotDocument } from "./wiring";

// A copy of the services whose every member records its calls.
function recorded(): { calls: unknown[][]; services: StartServices } {
  const calls: unknown[][] = [];
  const wrap = (value: unknown, path: string): unknown => {
    if (typeof value === "function")
      return (...args: unknown[]) => {
        calls.push([path, ...args]);
        return path === "document.files.openGiven" ? Promise.resolve(true) : (value as (...a: unknown[]) => unknown)(...args);
      };
    if (value && typeof value === "object")
      return Object.fromEntries(Object.entries(value).map(([key, inner]) => [key, wrap(inner, path ? `${path}.${key}` : key)]));
    return value;
  };
  return { calls, services: wrap(services, "") as StartServices };
}

function root() {
  const classes: string[] = [];
  const style: Record<string, string> = {};
  const target = {
    classList: { add: (name: string) => void classes.push(name) },
    style: { setProperty: (name: string, value: string) => void (style[name] = value) },
  };
  return { classes, style, target };
}

const settle = () => new Promise((done) => setTimeout(done, 0));

async function wired(scene: Scene | null, answers: Record<string, unknown> = {}) {
  const shell = fakeShell({ take_opened_file: "/a.md", new_version: { version: "2" }, window_corners: 8, ...answers });
  const platform = createAppPlatform(shell, scene);
  const { calls, services } = recorded();
  const element = root();
  const connect = nativeEventWiring();
  expect(connect(platform, services, element.target)).toBe(true);
  expect(connect(platform, services, element.target)).toBe(false);
  await settle();
  return { shell, calls, element };
}

describe("the native events of a document window", () => {
  it("reach their stores", async () => {
    const { shell, calls, element } = await wired(null);
    expect(calls).toEqual(
      expect.arrayContaining([
        ["settings.setNewRelease", { version: "2" }],
        ["settings.startUpdate"],
        ["document.files.openGiven", "/a.md", true],
        ["window.setFullscreen", false],
        ["pageView.readScreen"],
      ]),
    );
    calls.length = 0;
    shell.emit("setting", ["app.settings", { a: 1 }]);
    shell.emit("new-version", { release: { version: "3" }, isAsked: true });
    shell.emit("update-progress", 0.5);
    shell.emit("open-file", "/b.md");
    shell.emit("file-changed", "/b.md");
    shell.emit("images-changed", ["/p.png"]);
    shell.emit("accent", "#ff0000");
    shell.emit("drag", { type: "enter", paths: ["/p.png"], position: { x: 1, y: 2 } });
    shell.emit("drag", { type: "drop", paths: ["/p.png"], position: { x: 1, y: 2 } });
    expect(calls).toEqual([
      ["editor.applySetting", "app.settings", { a: 1 }],
      ["settings.setNewRelease", { version: "3" }, { isAsked: true }],
      ["settings.setUpdateProgress", 0.5],
      ["document.files.openGiven", "/b.md", false],
      ["document.files.fileChanged", "/b.md"],
      ["document.images.filesChanged", ["/p.png"]],
      ["window.setSystemAccent", "#ff0000"],
      ["document.dragFiles", ["/p.png"], { x: 1, y: 2 }],
      ["document.dragFiles", null, undefined],
      ["document.dropFiles", ["/p.png"], { x: 1, y: 2 }],
    ]);
    expect(element.classes).toEqual(["round-corners"]);
    expect(element.style).toEqual({ "--window--corners": "8px" });
  });

  it("reports a failed read of the newer release instead of taking it for none", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { calls } = await wired(null, {
      new_version: () => {
        throw new Error("unknown command new_version");
      },
    });
    expect(calls.map(([name]) => name)).not.toContain("settings.setNewRelease");
    expect(errors).toHaveBeenCalledWith("the newer release could not be read", expect.any(Error));
    errors.mockRestore();
  });

  it("closes the window when the document is released", async () => {
    const { shell, calls } = await wired(null);
    shell.sent.length = 0;
    shell.emit("close-requested");
    await settle();
    expect(calls.at(-1)).toEqual(["document.saving.release"]);
    expect(shell.sent.map((each) => each.name)).toEqual(["plugin:window|destroy"]);
  });
});

describe("the native events of a screenshot window", () => {
  it("make no update subscriptions and open the scene's document, then shoot", async () => {
    const { shell, calls } = await wired({ document: "/scene.md" });
    const names = calls.map(([name]) => name);
    expect(names).not.toContain("settings.startUpdate");
    expect(names).not.toContain("settings.setNewRelease");
    expect(shell.sent.map((each) => each.name)).not.toContain("new_version");
    expect(shell.sent.map((each) => each.name)).not.toContain("take_opened_file");
    expect(calls).toEqual(expect.arrayContaining([["document.files.openGiven", "/scene.md", true], ["shoot"]]));
  });

  it.each([
    ["an empty scene", { isEmpty: true, document: "/a.md" }, "/a.md", "shoot", null],
    ["no path with toolbars", { toolbars: ["main"] }, null, "shoot", null],
    ["no document", {}, null, null, "No document"],
    ["a document that is not a text", {}, 3, null, "Not a document: 3"],
    ["a record as document", {}, { a: 1 }, null, 'Not a document: {"a":1}'],
  ])("handles %s", async (_, scene, path, shot, error) => {
    const shell = fakeShell({ take_screenshot: () => Promise.reject("not a screenshot window") });
    const platform = createAppPlatform(shell, scene);
    const { calls, services } = recorded();
    await openShotDocument(platform, services, scene, path, true);
    expect(calls.map(([name]) => name)).toEqual(shot ? [shot] : []);
    expect(shell.sent).toEqual(
      error ? [{ name: "take_screenshot", args: { crop: null, error, title: null, titleBar: null, marks: null } }] : [],
    );
  });

  it("takes no picture when the scene's document fails to open", async () => {
    const platform = createAppPlatform(fakeShell(), { document: "/gone.md" });
    const { calls, services } = recorded();
    services.document.files.openGiven = async () => false;
    await openShotDocument(platform, services, platform.shot!, "/gone.md", true);
    expect(calls.map(([name]) => name)).not.toContain("shoot");
  });
});
