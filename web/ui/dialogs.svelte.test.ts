import { describe, expect, it } from "vitest";
import type { DialogRequest } from "../platform/types";
import { closeDialogOfKind, dialogs, escapeAnswer, readDocument, showDialog, shownButtons, stepped } from "./dialogs.svelte";
import { readerParagraphs } from "./reader";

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

  it("show a request without buttons with one OK button, and one with no members with none", () => {
    expect(shownButtons({}).map((button) => button.key)).toEqual(["ok"]);
    expect(shownButtons({ buttons: {} })).toEqual([]);
  });

  it("read a document on top of the shown dialog and return to it, its button pressed first", async () => {
    const about = showDialog({ title: "About", kind: "about", buttons: {}, closesOutside: true });
    const pressed: string[] = [];
    const back = readDocument({
      title: "Notices",
      plain: "text",
      buttons: [
        { label: "Close", press: () => (pressed.push("Close"), closeDialogOfKind("about")) },
        { label: "Back", press: () => pressed.push("Back"), isCancel: true },
      ],
    });
    expect(dialogs.reading?.title).toBe("Notices");
    dialogs.reading?.answer("Back");
    await expect(back).resolves.toBe("Back");
    expect(dialogs.current?.request.title).toBe("About");
    expect(dialogs.isOpen).toBe(true);

    // Close in the reader closes the card under it too.
    const close = readDocument({ title: "Notices", plain: "text", buttons: [{ label: "Close", press: () => closeDialogOfKind("about") }] });
    dialogs.reading?.answer("Close");
    await expect(close).resolves.toBe("Close");
    await expect(about).resolves.toBeNull();
    expect(dialogs.isOpen).toBe(false);
    expect(pressed).toEqual(["Back"]);
  });

  it("close from the backdrop only a dialog that closes from outside, with its reader", async () => {
    const message = showDialog(request("message", { ok: "OK" }));
    dialogs.pressOutside();
    expect(dialogs.current?.request.title).toBe("message");
    // A dialog of another kind is not closed by kind.
    closeDialogOfKind("terms");
    expect(dialogs.current?.request.title).toBe("message");
    dialogs.current?.answer("OK");
    await expect(message).resolves.toBe("OK");

    const about = showDialog({ title: "About", kind: "about", buttons: {}, closesOutside: true });
    void readDocument({ title: "Notices", plain: "text", buttons: [] });
    dialogs.pressOutside();
    await expect(about).resolves.toBeNull();
    expect(dialogs.isOpen).toBe(false);
  });

  it("step a choice by one within its bounds", () => {
    expect([stepped(0, 3, -1), stepped(0, 3, 1), stepped(2, 3, 1), stepped(1, 3, -1)]).toEqual([0, 1, 2, 0]);
  });
});

describe("the document reader's text", () => {
  it("is paragraphs at blank lines, with web addresses as links that leave closing punctuation out", () => {
    const plain =
      "Licence at https://example.org/licence.\n\n\nSee (https://example.org/a_b) and https://x.test/p?q=1, then text.\nhttp://old.test stays text.";
    expect(readerParagraphs(plain)).toEqual([
      [{ text: "Licence at " }, { url: "https://example.org/licence" }, { text: "." }],
      [
        { text: "See (" },
        { url: "https://example.org/a_b" },
        { text: ") and " },
        { url: "https://x.test/p?q=1" },
        { text: ", then text.\nhttp://old.test stays text." },
      ],
    ]);
  });
});
