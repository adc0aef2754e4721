import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeHost, fakeSaving } from "./fakeHost";
import type { LoadRecord, SavingOptions } from "./saving";

const path = "/home/u/docs/notes.md";

function setup(options: Partial<SavingOptions> = {}) {
  const host = fakeHost();
  const changes: { name: string; isEdited: boolean }[] = [];
  const { saving, editor, type } = fakeSaving(host, { onChange: (change) => changes.push(change), ...options });
  const open = (text: string, record: Partial<LoadRecord> = {}) => {
    const at = record.path === undefined ? path : record.path;
    if (at !== null) host.disk.set(at, { text, modified: 5, encoding: record.encoding ?? "utf-8" });
    saving.load({ path: at, name: at ? at.slice(at.lastIndexOf("/") + 1) : "Untitled", text, modified: 5, ...record });
    editor.text = text;
  };
  const writes = () => host.callsOf("writeFile").map((call) => call.args[1]);
  return { host, editor, saving, type, open, writes, changes };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("autosave timing", () => {
  it("waits 400 ms after the last of edits that keep coming", async () => {
    const { saving, open, type, writes } = setup();
    open("a");
    for (const text of ["ab", "abc", "abcd"]) {
      type(text);
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(writes()).toEqual([]);
    await vi.advanceTimersByTimeAsync(299);
    expect(writes()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(writes()).toEqual(["abcd"]);
    expect(saving.isEdited).toBe(false);
  });

  it("waits as long as the last write took when that was longer", async () => {
    const { host, saving, open, type, writes } = setup();
    open("a");
    host.writeDelay = 900;
    type("ab");
    await vi.advanceTimersByTimeAsync(400 + 900);
    expect(saving.duration).toBe(900);
    host.writeDelay = 0;
    type("abc");
    await vi.advanceTimersByTimeAsync(899);
    expect(writes()).toEqual(["ab"]);
    await vi.advanceTimersByTimeAsync(1);
    expect(writes()).toEqual(["ab", "abc"]);
  });

  it("does not save a new document or one with autosave off", async () => {
    const off = setup({ isAuto: false });
    off.open("a");
    off.type("ab");
    const untitled = setup();
    untitled.open("", { path: null });
    untitled.type("ab");
    await vi.advanceTimersByTimeAsync(2000);
    expect(off.writes()).toEqual([]);
    expect(untitled.host.calls.filter((call) => call.member.startsWith("save"))).toEqual([]);
  });

  it("finds a typed and deleted character unedited and writes nothing", async () => {
    const { saving, open, type, writes } = setup();
    open("abc");
    type("abcd");
    expect(saving.isEdited).toBe(true);
    type("abc");
    await vi.advanceTimersByTimeAsync(1000);
    expect(saving.isEdited).toBe(false);
    expect(writes()).toEqual([]);
  });

  it("never writes while no editor holds a text", async () => {
    const { saving, editor, open, host } = setup();
    open("kept");
    editor.text = null;
    saving.edited();
    expect(await saving.save({ isAsked: true })).toBe(false);
    await vi.advanceTimersByTimeAsync(1000);
    expect(host.callsOf("writeFile")).toEqual([]);
    expect(host.disk.get(path)?.text).toBe("kept");
  });
});

describe("the write queue", () => {
  it("runs one write at a time and coalesces autosaves behind a slow write", async () => {
    const { host, saving, open, type, writes } = setup();
    open("a");
    host.writeDelay = 1000;
    type("ab");
    await vi.advanceTimersByTimeAsync(400);
    type("abc");
    const first = saving.save();
    type("abcd");
    const second = saving.save();
    expect(second).toBe(first);
    await vi.advanceTimersByTimeAsync(3000);
    expect(writes()).toEqual(["ab", "abcd"]);
    expect(host.mostAtOnce).toBe(1);
  });

  it("runs other tasks in the order queued, and a failing task does not stop the queue", async () => {
    const { host, saving, open, type } = setup();
    open("a");
    host.writeDelay = 500;
    type("ab");
    const order: string[] = [];
    const write = saving.save({ isAsked: true }).then(() => order.push("write"));
    const failing = saving.enqueue(async () => {
      order.push("failing");
      throw new Error("boom");
    });
    const after = saving.enqueue(() => order.push("after"));
    await vi.advanceTimersByTimeAsync(600);
    await write;
    await expect(failing).rejects.toThrow("boom");
    await after;
    expect(order).toEqual(["write", "failing", "after"]);
  });
});

describe("conflicts", () => {
  it("stops autosave after a change on disk until a save by hand overwrites", async () => {
    const { host, saving, open, type, writes } = setup();
    open("a");
    host.touch(path, "theirs");
    type("mine");
    await vi.advanceTimersByTimeAsync(400);
    expect(saving.isConflict).toBe(true);
    expect(host.callsOf("tell")).toHaveLength(1);
    expect(host.callsOf("tell")[0].args[1]).toContain("Autosave is off");
    type("mine, more");
    await vi.advanceTimersByTimeAsync(5000);
    expect(host.disk.get(path)?.text).toBe("theirs");
    expect(host.callsOf("tell")).toHaveLength(1);
    // Held: autosave neither asks to overwrite nor tries another write.
    expect(host.callsOf("askToOverwrite")).toEqual([]);
    expect(writes()).toEqual(["mine"]);

    host.answers.askToOverwrite = false;
    expect(await saving.save({ isAsked: true })).toBe(false);
    expect(host.disk.get(path)?.text).toBe("theirs");
    host.answers.askToOverwrite = true;
    expect(await saving.save({ isAsked: true })).toBe(true);
    expect(host.callsOf("writeFile").at(-1)?.args[2]).toBeNull();
    expect(host.disk.get(path)?.text).toBe("mine, more");
    expect(saving.isConflict).toBe(false);
    expect(writes()).toEqual(["mine", "mine, more"]);
  });

  it("asks at once when the user's own save meets a change on disk", async () => {
    const { host, saving, open, type } = setup({ isAuto: false });
    open("a");
    host.touch(path, "theirs");
    type("mine");
    host.answers.askToOverwrite = true;
    expect(await saving.save({ isAsked: true })).toBe(true);
    expect(host.callsOf("askToOverwrite")).toHaveLength(1);
    expect(host.disk.get(path)?.text).toBe("mine");
  });
});

describe("encodings", () => {
  it("asks to convert a character the file's encoding lacks, and writes nothing until agreed", async () => {
    const { host, saving, open, type } = setup();
    open("caf\u00e9", { encoding: "windows-1252" });
    type("caf\u00e9 \u0151");
    host.answers.askToConvert = false;
    await vi.advanceTimersByTimeAsync(400);
    expect(host.callsOf("askToConvert")[0].args).toEqual(["notes.md", "\u0151"]);
    expect(saving.isEncodingRefused).toBe(true);
    expect(host.disk.get(path)?.text).toBe("caf\u00e9");
    type("caf\u00e9 \u0151!");
    await vi.advanceTimersByTimeAsync(2000);
    expect(host.callsOf("askToConvert")).toHaveLength(1);

    host.answers.askToConvert = true;
    expect(await saving.save({ isAsked: true })).toBe(true);
    expect(host.disk.get(path)).toMatchObject({ text: "caf\u00e9 \u0151!", encoding: "utf-8" });
    expect(saving.encoding).toBe("utf-8");
    expect(saving.isEncodingRefused).toBe(false);
  });
});

describe("failing writes", () => {
  it("keeps the editor's text and the file on a full disk, marks the document unsaved and tells once", async () => {
    const { host, saving, editor, open, type } = setup();
    open("on disk");
    host.failures.push({ kind: "io", message: "No space left on device" }, { kind: "io", message: "No space left on device" });
    type("typed text");
    await vi.advanceTimersByTimeAsync(400);
    expect(editor.text).toBe("typed text");
    expect(host.disk.get(path)?.text).toBe("on disk");
    expect(saving.isEdited).toBe(true);
    expect(saving.isUnsaved()).toBe(true);
    expect(saving.isFailing).toBe(true);
    type("typed text!");
    await vi.advanceTimersByTimeAsync(400);
    expect(host.callsOf("tellInWindow").map((call) => call.args[1])).toEqual(["No space left on device"]);
    expect(host.disk.get(path)?.text).toBe("on disk");
    type("typed text!!");
    await vi.advanceTimersByTimeAsync(400);
    expect(host.disk.get(path)?.text).toBe("typed text!!");
    expect(saving.isFailing).toBe(false);
  });
});

describe("release", () => {
  it("waits for the queue, then saves an autosaved document silently", async () => {
    const { host, saving, open, type } = setup();
    open("a");
    host.writeDelay = 1000;
    type("ab");
    void saving.save({ isAsked: true });
    let isDone = false;
    const release = saving.release().then((answer) => (isDone = answer));
    await vi.advanceTimersByTimeAsync(500);
    expect(isDone).toBe(false);
    type("abc");
    await vi.advanceTimersByTimeAsync(3000);
    expect(await release).toBe(true);
    expect(host.disk.get(path)?.text).toBe("abc");
    expect(host.callsOf("askToSave")).toEqual([]);
  });

  it.each([
    { case: "a file", at: path },
    { case: "a new document in its first save", at: null },
  ])("does not let $case close while an asked save is still writing, and saves what was typed during it", async ({ at }) => {
    const { host, saving, open, type } = setup();
    open("a", { path: at });
    host.answers.savePath = path;
    host.writeDelay = 1000;
    type("ab");
    const asked = saving.save({ isAsked: true });
    await vi.advanceTimersByTimeAsync(100);
    type("abc");
    let released: boolean | null = null;
    void saving.release().then((answer) => (released = answer));
    await vi.advanceTimersByTimeAsync(899);
    expect(released).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(await asked).toBe(true);
    expect(released).toBeNull();
    await vi.advanceTimersByTimeAsync(1000);
    expect(released).toBe(true);
    const file = host.disk.get(path);
    expect(file?.text ?? new TextDecoder().decode(file?.bytes)).toBe("abc");
    expect(host.callsOf("askToSave")).toEqual([]);
    expect(host.mostAtOnce).toBe(1);
  });

  it("asks to close anyway when the silent save fails", async () => {
    const { host, saving, open, type } = setup();
    open("a");
    type("ab");
    host.failures.push({ kind: "io", message: "disk gone" });
    host.answers.askToClose = false;
    expect(await saving.release()).toBe(false);
    expect(host.callsOf("askToClose")[0].args).toEqual(["notes.md", { kind: "io", message: "disk gone" }]);
  });

  it.each([
    { case: "autosave off, discard", isAuto: false, at: path, text: "edited", answer: "discard", result: true, asks: 1 },
    { case: "autosave off, cancel", isAuto: false, at: path, text: "edited", answer: "cancel", result: false, asks: 1 },
    { case: "autosave off, save", isAuto: false, at: path, text: "edited", answer: "save", result: true, asks: 1 },
    { case: "untitled and blank", isAuto: true, at: null, text: "  \n", answer: "cancel", result: true, asks: 0 },
    { case: "untitled with text", isAuto: true, at: null, text: "words", answer: "cancel", result: false, asks: 1 },
  ] as const)("$case", async ({ isAuto, at, text, answer, result, asks }) => {
    const { host, saving, open, type } = setup({ isAuto });
    open("", { path: at });
    type(text);
    host.answers.askToSave = answer;
    expect(await saving.release()).toBe(result);
    expect(host.callsOf("askToSave")).toHaveLength(asks);
    if (answer === "save") expect(host.disk.get(path)?.text).toBe(text);
  });

  it("keeps the window open when the save dialog of an untitled document is cancelled", async () => {
    const { host, saving, open, type } = setup();
    open("", { path: null });
    type("words");
    host.answers.askToSave = "save";
    host.answers.savePath = null;
    expect(await saving.release()).toBe(false);
    expect(host.callsOf("saveWithFormat")).toHaveLength(1);
  });
});

describe("foreign formats", () => {
  const docx = "/home/u/docs/report.docx";
  const convert = (text: string) => new TextEncoder().encode("DOCX:" + text);

  it("asks before replacing a file whose import lost features; Save As Markdown makes it that file", async () => {
    const { host, saving, open, type } = setup({ convert });
    open("text", { path: docx, format: "docx", lost: ["comments"] });
    type("text!");
    await vi.advanceTimersByTimeAsync(1000);
    expect(host.callsOf("askToReplace")).toEqual([]);
    host.answers.askToReplace = "markdown";
    host.answers.savePath = "/home/u/docs/report.md";
    expect(await saving.save({ isAsked: true })).toBe(true);
    expect(host.callsOf("saveAs")[0].args.slice(1)).toEqual(["report.md", null]);
    expect(saving.path).toBe("/home/u/docs/report.md");
    expect(saving.format).toBeNull();
    expect(host.disk.get(docx)?.text).toBe("text");
  });

  it("keeps a copy of a foreign original before the first re-export replaces it, even with nothing reported lost", async () => {
    const { host, saving, open, type } = setup({ convert });
    open("text", { path: docx, format: "docx" });
    type("text!");
    await vi.advanceTimersByTimeAsync(400);
    const members = host.calls.map((call) => call.member).filter((member) => member === "keepCopy" || member === "writeBytes");
    expect(members).toEqual(["keepCopy", "writeBytes"]);
    const copy = [...host.disk.keys()].find((key) => key.startsWith(docx + ".copy/report - "));
    expect(host.disk.get(copy!)?.text).toBe("text");
    type("text!!");
    await vi.advanceTimersByTimeAsync(400);
    expect(host.callsOf("keepCopy")).toHaveLength(1);
    expect(host.callsOf("writeBytes")).toHaveLength(2);
  });

  it("does not replace a foreign original when its copy cannot be kept", async () => {
    const { host, saving, open, type } = setup({ convert });
    open("text", { path: docx, format: "docx" });
    host.keepCopy = async () => {
      throw { kind: "io", message: "read-only folder" };
    };
    type("text!");
    expect(await saving.save({ isAsked: true })).toBe(false);
    expect(host.callsOf("writeBytes")).toEqual([]);
    expect(host.disk.get(docx)?.text).toBe("text");
    expect(host.callsOf("tellInWindow")[0].args[1]).toBe("read-only folder");
  });

  it("writes nothing in a foreign format without a converter", async () => {
    const { host, saving, open, type } = setup();
    open("text", { path: docx, format: "docx" });
    type("text!");
    expect(await saving.save({ isAsked: true })).toBe(false);
    expect(host.callsOf("writeBytes")).toEqual([]);
  });
});

describe("periodic copies", () => {
  it("copies the first write at once and later writes at most once per interval", async () => {
    vi.setSystemTime(new Date(2026, 9, 23, 9, 15, 0));
    const { host, open, type } = setup({ getCopies: () => ({ interval: 5, format: "* - YYMMDD - HHmmss" }) });
    open("a");
    type("ab");
    await vi.advanceTimersByTimeAsync(401);
    expect(host.callsOf("keepCopy").map((call) => call.args[1])).toEqual(["notes - 261023 - 091500"]);
    for (const text of ["abc", "abcd", "abcde"]) {
      type(text);
      await vi.advanceTimersByTimeAsync(60_000);
    }
    expect(host.callsOf("keepCopy")).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(5 * 60_000);
    expect(host.callsOf("keepCopy")).toHaveLength(2);
  });
});
