import { describe, expect, it } from "vitest";
import type { DialogRequest } from "../platform/types";
import { dialogs, escapeAnswer, showDialog, shownButtons, stepped } from "./dialogs.svelte";

const request = (title: string, buttons: DialogRequest["buttons"]): DialogRequest => ({ title, text: "", kind: "info", buttons });

describe("the in-page dialogs", () => {
  it("show their buttons in the order yes, ok, no, cancel, and Escape answers cancel, else the first", () => {
    const all = shownButtons(request("a", { cancel: "Cancel", no: "No", ok: "OK", yes: "Yes" }));
    expect(all.map((button) => button.label)).toEqual(["Yes", "OK", "No", "Cancel"]);
    expect(escapeAnswer(all)).toBe("Cancel");
    // A question of yes and no alone, as the full dialog system will ask.
    const yesNo = { no: "No", yes: "Yes" } as unknown as DialogRequest["buttons"];
    expect(escapeAnswer(shownButtons(request("b", yesNo)))).toBe("Yes");
    expect(escapeAnswer([])).toBeNull();
  });

  it("show two requests one after the other, each answered with its own label", async () => {
    const first = showDialog(request("first", { ok: "Add", cancel: "Cancel" }));
    const second = showDialog(request("second", { ok: "OK" }));
    expect(dialogs.current?.request.title).toBe("first");
    dialogs.current?.answer("Add");
    expect(dialogs.current?.request.title).toBe("second");
    dialogs.current?.answer(null);
    expect(dialogs.isOpen).toBe(false);
    await expect(first).resolves.toBe("Add");
    await expect(second).resolves.toBeNull();
  });

  it("step a choice by one within its bounds", () => {
    expect([stepped(0, 3, -1), stepped(0, 3, 1), stepped(2, 3, 1), stepped(1, 3, -1)]).toEqual([0, 1, 2, 0]);
  });
});
