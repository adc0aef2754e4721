// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { EditorSelection, EditorState, type TransactionSpec } from "@codemirror/state";
import { Recorder, type Context, type RecorderHost } from "./recorder";

const context: Context = {
  view: "text",
  layout: "centered",
  width: 1280,
  height: 763,
  theme: "light",
  path: null,
  own: { app: { appearance: { theme: "light" }, gone: 1 }, editor: {}, defaults: { text: { size: 18 } } },
  defaults: { app: { appearance: { theme: "auto" } }, editor: {} },
};

// A recorder on a scripted clock, an editor stand-in and the page's own event target.
function scripted(text: string, caret: number) {
  document.body.innerHTML = `<div id="app"><div class="find"><input class="query" placeholder="Find"></div>
    <div class="cm-editor"><div class="cm-content">text</div></div><button class="tool" title="Bold">B</button></div>`;
  let time = 1000;
  const logged: string[] = [];
  const view = {
    state: EditorState.create({ doc: text, selection: EditorSelection.cursor(caret) }),
    dom: document.querySelector(".cm-editor") as HTMLElement,
    posAtCoords: ({ x }: { x: number }) => x,
  };
  const host: RecorderHost = {
    now: () => time,
    date: () => new Date(2026, 11, 19, 14, 23, 51),
    context: () => context,
    view: () => view,
    target: window,
    focused: () => document.activeElement,
    info: (report) => logged.push(report),
    error: () => undefined,
    writeClipboard: async () => undefined,
  };
  const recorder = new Recorder(host);
  const edit = (spec: TransactionSpec) => {
    const startState = view.state;
    const transaction = startState.update(spec);
    view.state = transaction.state;
    recorder.update({
      startState,
      state: transaction.state,
      changes: transaction.changes,
      docChanged: transaction.docChanged,
      selectionSet: transaction.selection !== undefined,
      transactions: [transaction],
    });
  };
  const at = (ms: number) => (time = 1000 + ms);
  const fire = (target: EventTarget, event: Event) => target.dispatchEvent(event);
  const mouse = (type: string, target: Element, x: number, y: number, more: MouseEventInit = {}) =>
    fire(target, new MouseEvent(type, { bubbles: true, clientX: x, clientY: y, detail: 1, ...more }));
  const type = (target: Element, data: string) =>
    fire(target, new InputEvent("beforeinput", { bubbles: true, inputType: "insertText", data }));
  return { recorder, edit, at, fire, mouse, type, logged, content: document.querySelector(".cm-content")! };
}

describe("the event recorder", () => {
  it("reports a scripted session: view, settings, document before, events with effects, document after", () => {
    const { recorder, edit, at, fire, mouse, type, logged, content } = scripted("Hello\nworld", 5);
    recorder.start();
    at(100);
    const query = document.querySelector<HTMLInputElement>(".query")!;
    query.focus();
    type(query, "a");
    at(150);
    type(query, "b");
    query.blur();
    at(500);
    mouse("mousedown", content, 10, 10);
    mouse("mouseup", content, 12, 11);
    at(700);
    mouse("mousedown", content, 3, 10, { shiftKey: true });
    mouse("mouseup", content, 8, 10);
    at(2000);
    type(content, "X");
    edit({ changes: { from: 5, insert: "X" }, selection: EditorSelection.cursor(6), userEvent: "input.type" });
    at(2100);
    type(content, "Y");
    edit({ changes: { from: 6, insert: "Y" }, selection: EditorSelection.cursor(7), userEvent: "input.type" });
    const pasted = "p".repeat(250);
    at(2300);
    const paste = new Event("paste", { bubbles: true }) as ClipboardEvent;
    Object.defineProperty(paste, "clipboardData", { value: { getData: () => pasted } });
    fire(content, paste);
    edit({ changes: { from: 0, to: 5, insert: "Howdy" }, selection: EditorSelection.cursor(5), userEvent: "input.paste" });
    at(4000);
    edit({ selection: EditorSelection.range(0, 3) });
    at(5000);
    recorder.note("toolbar");
    at(5200);
    fire(
      document.querySelector(".tool")!,
      new KeyboardEvent("keydown", { bubbles: true, key: "R", code: "KeyR", ctrlKey: true, shiftKey: true }),
    );
    recorder.stop();
    expect(logged).toHaveLength(1);
    expect(logged[0]).toBe(
      [
        "Lumisoria events, recorded 2026-12-19 14:23:51, 5.0 s",
        "Start: Text View, centered layout, 1280×763, light theme, untitled",
        "Settings changed:",
        '  app.appearance.theme: "light"',
        "  defaults.text.size: 18",
        "",
        "Document at the start (11 characters, 2 lines), caret 5 (1:5):",
        "<<<",
        "Hello\nworld",
        ">>>",
        "",
        "Events (seconds from the start; a position as the editor counts it, then (line:column), lines from 1 and columns from 0; an effect’s changes in the document before it):",
        '   0.10  type "ab" in find: input.query "Find"',
        "   0.50  click editor 10 (2:4) at 10,10",
        "   0.70  drag from editor 3 (1:3) at 3,10 to editor 8 (2:2) at 8,10",
        '   2.00  type "XY" in editor',
        "           → caret 7 (1:7)",
        `   2.30  paste ${JSON.stringify("p".repeat(200))}… (250 characters)`,
        '           → replace 0–5 "Hello" with "Howdy"; caret 5 (1:5)  [input.paste]',
        "   4.00  (no input)",
        "           → selection 0 (1:0) → 3 (1:3)",
        "   5.00  menu toolbar",
        "",
        "End: Text View, centered layout, 1280×763, light theme, untitled",
        "",
        "Document at the end (13 characters, 2 lines), selection 0 (1:0) → 3 (1:3):",
        "<<<",
        "HowdyXY\nworld",
        ">>>",
      ].join("\n"),
    );
  });

  it("gives a long document by the lines around its edits and selection", () => {
    const lines = Array.from({ length: 500 }, (_, index) => `line ${String(index + 1).padStart(3, "0")} `.padEnd(49, "."));
    const text = lines.join("\n");
    expect(text.length).toBe(24999);
    const { recorder, edit, at, logged } = scripted(text, 0);
    recorder.start();
    at(10);
    // Line 100 and line 104 are close enough to share one range; line 300 has its own.
    edit({
      changes: [
        { from: text.indexOf("line 100"), insert: "A" },
        { from: text.indexOf("line 104"), insert: "B" },
      ],
    });
    edit({ changes: { from: text.indexOf("line 300") + 2, insert: "C" }, userEvent: "input.type" });
    recorder.stop();
    const report = logged[0];
    expect(report).toContain(
      "Document at the start (24999 characters, 500 lines), caret 0 (1:0); too long to give whole: its lines around the edits and the selection:",
    );
    const ranges = [...report.matchAll(/^lines (\d+)–(\d+), from (\d+) \((\d+):0\):$/gm)].map((match) => match.slice(1, 5).map(Number));
    const from = (line: number) => (line - 1) * 50;
    expect(ranges.slice(0, 3)).toEqual([
      [1, 4, 0, 1],
      [97, 107, from(97), 97],
      [297, 303, from(297), 297],
    ]);
    expect(report).toContain("<<<\n" + lines.slice(296, 303).join("\n") + "\n>>>");
    // Before the edits the first entry is "(no input)" with both changes as one effect.
    expect(report).toContain('→ insert "A" at 4950; insert "B" at 5150; caret 0 (1:0)');
  });

  it("notes keys, controls, menu commands and a state replaced, and nothing after stopping", () => {
    const { recorder, at, fire, logged } = scripted("ab", 0);
    recorder.stop();
    expect(logged).toEqual([]);
    recorder.start();
    const app = document.querySelector("#app")!;
    app.insertAdjacentHTML(
      "beforeend",
      '<label class="row">Zoom <input type="checkbox" class="check"></label><select class="size"><option>1</option><option selected>2</option></select>',
    );
    at(50);
    fire(app, new KeyboardEvent("keydown", { bubbles: true, key: "Shift", code: "ShiftLeft", shiftKey: true }));
    fire(app, new KeyboardEvent("keydown", { bubbles: true, key: "a", code: "KeyA" }));
    fire(app, new KeyboardEvent("keydown", { bubbles: true, key: "Enter", code: "Enter" }));
    const check = document.querySelector<HTMLInputElement>(".check")!;
    check.checked = true;
    fire(check, new Event("change", { bubbles: true }));
    fire(document.querySelector(".size")!, new Event("change", { bubbles: true }));
    at(3000);
    recorder.update({
      startState: EditorState.create({ doc: "other" }),
      state: EditorState.create({ doc: "other" }),
      changes: EditorState.create({ doc: "other" }).changes(),
      docChanged: false,
      selectionSet: false,
      transactions: [],
    });
    recorder.stop();
    const events = logged[0].split("\n").filter((line) => /^ {2,}\d+\.\d\d  /.test(line));
    expect(events).toEqual([
      "   0.05  key Enter",
      "   0.05  set row: input.check to true",
      '   0.05  set select.size "12" to "2"',
      "   3.00  (the editor’s state replaced: another document loaded)",
    ]);
  });
});
