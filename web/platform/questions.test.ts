import { describe, expect, it, vi } from "vitest";
import { createAppPlatform } from "./app";
import { fakeShell } from "./fakeShell";
import { pressedKey } from "./questions";
import type { DialogRequest, FileMembers } from "./types";

type Ask = (platform: FileMembers) => Promise<unknown>;

// Each question: how it is asked, what the dialog shows, and the answer per pressed label;
// null is a dialog closed without a button.
const questions: [string, Ask, Record<string, unknown>, [string | null, unknown][]][] = [
  [
    "askToSave",
    (p) => p.askToSave("Trip.md"),
    {
      title: "Do you want to save the changes made to “Trip.md”?",
      message: "Your changes will be lost if you don’t save them.",
      kind: "warning",
      buttons: { yes: "Save", no: "Don’t Save", cancel: "Cancel" },
    },
    [
      ["Save", "save"],
      ["Don’t Save", "discard"],
      ["Cancel", "cancel"],
      [null, "cancel"],
    ],
  ],
  [
    "askToOverwrite",
    (p) => p.askToOverwrite("Trip.md"),
    {
      title: "“Trip.md” was changed by another app.",
      message: "Saving replaces the file with your version; the other changes are lost.",
      kind: "warning",
      buttons: { ok: "Replace", cancel: "Cancel" },
    },
    [
      ["Replace", true],
      ["Cancel", false],
      [null, false],
    ],
  ],
  [
    "askToReplaceFile",
    (p) => p.askToReplaceFile("report.md"),
    {
      title: "“report.md” already exists.",
      message: "Replacing it overwrites what the file holds now with this document.",
      kind: "warning",
      buttons: { ok: "Replace", cancel: "Cancel" },
    },
    [
      ["Replace", true],
      ["Cancel", false],
      [null, false],
    ],
  ],
  [
    "askToReload",
    (p) => p.askToReload("Trip.md"),
    { title: "“Trip.md” was changed by another app.", kind: "warning", buttons: { ok: "Reload", cancel: "Keep Mine" } },
    [
      ["Reload", true],
      ["Keep Mine", false],
      [null, false],
    ],
  ],
  [
    "askToReplace",
    (p) => p.askToReplace("Trip.docx", "comments"),
    {
      title: "Replace “Trip.docx”?",
      message: "Saving replaces it without its comments, which Markdown has no form for. Save As Markdown keeps the original as it is.",
      kind: "warning",
      buttons: { yes: "Replace", no: "Save As Markdown…", cancel: "Cancel" },
    },
    [
      ["Replace", "replace"],
      ["Save As Markdown…", "markdown"],
      ["Cancel", "cancel"],
      [null, "cancel"],
    ],
  ],
  [
    "askToConvert",
    (p) => p.askToConvert("Old.txt", "€"),
    { title: "“Old.txt” cannot be saved as it is.", kind: "warning", buttons: { ok: "Save as UTF-8", cancel: "Cancel" } },
    [
      ["Save as UTF-8", true],
      [null, false],
    ],
  ],
  [
    "askToClose with a message",
    (p) => p.askToClose("Trip.md", { kind: "io", message: "Disk full." }),
    {
      title: "“Trip.md” could not be saved.",
      message: "Disk full. Close anyway? Your changes will be lost.",
      kind: "error",
      buttons: { ok: "Close Anyway", cancel: "Cancel" },
    },
    [
      ["Close Anyway", true],
      ["Cancel", false],
      [null, false],
    ],
  ],
  [
    "askToClose with a kind only",
    (p) => p.askToClose("Trip.md", { kind: "changed" }),
    { message: "changed Close anyway? Your changes will be lost." },
    [["Close Anyway", true]],
  ],
  [
    "askToBundle",
    (p) => p.askToBundle("Trip.md"),
    {
      title: "Add images to “Trip.md”?",
      kind: "info",
      buttons: { yes: "Save as TextPack…", no: "Keep as Markdown", cancel: "Cancel" },
    },
    [
      ["Save as TextPack…", "textpack"],
      ["Keep as Markdown", "markdown"],
      ["Cancel", "cancel"],
      [null, "cancel"],
    ],
  ],
  [
    "tell",
    (p) => p.tell("Shot", "It failed."),
    { title: "Shot", message: "It failed.", kind: "warning", buttons: { ok: "OK" } },
    [
      ["OK", undefined],
      [null, undefined],
    ],
  ],
];

describe("the questions", () => {
  it.each(questions)("%s shows its message dialog and maps the pressed label back", async (_name, ask, shown, answers) => {
    for (const [pressed, answer] of answers) {
      const shell = fakeShell({ "plugin:dialog|message": pressed });
      await expect(ask(createAppPlatform(shell, null))).resolves.toBe(answer);
      expect(shell.sent).toHaveLength(1);
      expect(shell.sent[0]).toMatchObject({ name: "plugin:dialog|message", args: shown });
    }
  });

  it("asks the registered in-page dialog instead of the native one", async () => {
    const shell = fakeShell();
    const platform = createAppPlatform(shell, null);
    const dialog = vi.fn(async (request: DialogRequest) => request.buttons.cancel ?? null);
    platform.setAppDialog(dialog);
    await expect(platform.askToSave("a.md")).resolves.toBe("cancel");
    expect(dialog).toHaveBeenCalledWith({
      title: "Do you want to save the changes made to “a.md”?",
      text: "Your changes will be lost if you don’t save them.",
      kind: "warning",
      buttons: { yes: "Save", no: "Don’t Save", cancel: "Cancel" },
    });
    expect(shell.sent).toEqual([]);
  });

  it("passes a failing dialog on", async () => {
    const shell = fakeShell({ "plugin:dialog|message": () => Promise.reject("refused") });
    await expect(createAppPlatform(shell, null).askToOverwrite("a.md")).rejects.toBe("refused");
  });

  it("knows no key for a label no button carries", () => {
    expect(pressedKey({ ok: "Replace", cancel: "Cancel" }, "Save")).toBeNull();
    expect(pressedKey({ yes: "A", no: "B", cancel: "C" }, "B")).toBe("no");
  });
});

describe("the image size question", () => {
  const question = { title: "Shrink “a.png”?", text: "It is large.", options: ["1×", "2×", "Original size"], selected: 1 };

  it("needs the in-page dialog", async () => {
    await expect(createAppPlatform(fakeShell(), null).askImageSize(question)).rejects.toBeInstanceOf(Error);
  });

  it.each([
    ["Add", 2],
    ["Cancel", null],
    [null, null],
  ])("pressed %j gives %j, with the user's choice", async (pressed, answer) => {
    const platform = createAppPlatform(fakeShell(), null);
    let shown: DialogRequest | undefined;
    platform.setAppDialog(async (request) => {
      shown = request;
      if (request.choice) request.choice.selected = 2;
      return pressed;
    });
    await expect(platform.askImageSize(question)).resolves.toBe(answer);
    expect(shown).toEqual({
      title: "Shrink “a.png”?",
      text: "It is large.",
      kind: "info",
      buttons: { ok: "Add", cancel: "Cancel" },
      choice: { label: "Size", options: ["1×", "2×", "Original size"], selected: 2 },
    });
    expect(question.selected).toBe(1);
  });

  it("is asked in a dialog registered for choices only, while the other questions stay native", async () => {
    const shell = fakeShell({ "plugin:dialog|message": "Cancel" });
    const platform = createAppPlatform(shell, null);
    const dialog = vi.fn(async () => "Add");
    platform.setChoiceDialog(dialog);
    await expect(platform.askImageSize(question)).resolves.toBe(1);
    await expect(platform.askToSave("a.md")).resolves.toBe("cancel");
    expect(dialog).toHaveBeenCalledTimes(1);
    expect(shell.sent.map((each) => each.name)).toEqual(["plugin:dialog|message"]);
  });
});

describe("a message told in the window", () => {
  it("shows in the in-page dialog once one is registered, and as the native message before", async () => {
    const shell = fakeShell({ "plugin:dialog|message": "OK" });
    const platform = createAppPlatform(shell, null);
    await platform.tellInWindow("“a.md” could not be saved.", "No space left on device");
    expect(shell.sent.map((each) => each.name)).toEqual(["plugin:dialog|message"]);

    const dialog = vi.fn(async () => "OK");
    platform.setChoiceDialog(dialog);
    await platform.tellInWindow("“a.md” could not be saved.", "No space left on device");
    expect(dialog).toHaveBeenCalledWith({
      title: "“a.md” could not be saved.",
      text: "No space left on device",
      kind: "warning",
      buttons: { ok: "OK" },
    });
    expect(shell.sent).toHaveLength(1);
  });
});
