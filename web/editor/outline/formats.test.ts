import { describe, expect, it, vi } from "vitest";
import type { EditorState, TransactionSpec } from "@codemirror/state";
import { createState } from "../core/setup";
import { parsedToEnd } from "../core/testing";
import { formatStateOf } from "../format/state";
import { FormatsSource, type CaretFormats, type PublishedFormats } from "./formats";

vi.mock("../format/state", async (original) => {
  const real = await original<typeof import("../format/state")>();
  return { ...real, formatStateOf: vi.fn(real.formatStateOf) };
});

// A source fed by a state that transactions move on, as the editor's updates would; `step` runs
// the idle send after its update, `type` leaves it waiting.
function setUp(text: string) {
  const published: PublishedFormats[] = [];
  let scheduled = 0;
  const source = new FormatsSource(
    (formats) => published.push(formats),
    () => scheduled++,
  );
  let state: EditorState = parsedToEnd(createState(text, { view: "text" }));
  source.reset(state);
  const type = (spec: TransactionSpec) => {
    const tr = state.update(spec);
    state = parsedToEnd(tr.state);
    source.update({ docChanged: tr.docChanged, selectionSet: tr.selection !== undefined, transactions: [tr], changes: tr.changes, state });
  };
  const step = (spec: TransactionSpec) => {
    type(spec);
    source.flush(state);
  };
  const last = () => published[published.length - 1] as CaretFormats;
  return { published, source, step, type, last, state: () => state, scheduled: () => scheduled };
}

const text = "Intro\n\n<!-- align:center -->\nFirst **bold** text\n\n<!-- align:right -->\nSecond\n";
const at = (word: string) => text.indexOf(word) + 1;

describe("formats source", () => {
  it("works the formats out at the idle send, not on every key", () => {
    const { source, type, last, state, scheduled } = setUp(text);
    const computed = vi.mocked(formatStateOf).mock.calls.length;
    type({ selection: { anchor: at("bold") } });
    for (const letter of "abc") type({ changes: { from: at("bold"), insert: letter }, selection: { anchor: at("bold") + 1 } });
    expect(vi.mocked(formatStateOf).mock.calls.length).toBe(computed);
    expect(scheduled()).toBeGreaterThan(0);
    expect(last().bold).toBe(false);
    source.flush(state());
    expect(vi.mocked(formatStateOf).mock.calls.length).toBe(computed + 1);
    expect(last()).toMatchObject({ bold: true, own: { key: "text", settings: { align: "center" } } });
    // Nothing new to send: the next idle send computes nothing.
    source.flush(state());
    expect(vi.mocked(formatStateOf).mock.calls.length).toBe(computed + 1);
  });

  it("publishes the format state at the caret, table column and row included", () => {
    const { step, last } = setUp(text + "\n| a | b |\n| --- | --- |\n| c | d |\n");
    step({ selection: { anchor: at("bold") } });
    expect(last()).toMatchObject({ bold: true, own: { key: "text", settings: { align: "center" } } });
    const cell = text.length + "\n| a | b |\n| --- | --- |\n| c | ".length + 1;
    step({ selection: { anchor: cell } });
    expect(last()).toMatchObject({ bold: false, table: true, column: { index: 1 }, row: { index: 1, isHeader: false } });
  });

  it("counts another block as another element, and the same block as the same one through edits before it", () => {
    const { step, last } = setUp(text);
    step({ selection: { anchor: at("First") } });
    const first = last().own!.element;
    step({ selection: { anchor: at("text") } });
    expect(last().own!.element).toBe(first);
    step({ selection: { anchor: at("Second") } });
    const second = last().own!.element;
    expect(second).not.toBe(first);
    // Typing above the block moves its start; it is still the same element.
    step({ changes: { from: 0, insert: "More " }, selection: { anchor: at("Second") + 5 } });
    expect(last().own).toMatchObject({ element: second, from: text.indexOf("Second") + 5 });
    step({ selection: { anchor: at("First") + 5 } });
    expect(last().own!.element).not.toBe(second);
    // Lines written right before the block, as a settings line above the first one, and letters
    // typed at its start leave it the same element.
    const third = last().own!.element;
    step({ selection: { anchor: 1 } });
    const intro = last().own!.element;
    step({ changes: { from: 0, insert: "<!-- lumisoria v1\nheading:{ color:red }\n-->\n\n" } });
    expect(last().own).toMatchObject({ key: "text", element: intro });
    const start = last().own!.from;
    step({ changes: { from: start, insert: "So " } });
    expect(last().own).toMatchObject({ element: intro, from: start });
    expect(intro).not.toBe(third);
  });

  it("publishes only what changed, and that a running row is edited while it is", () => {
    const { published, source, step, state } = setUp(text);
    step({ selection: { anchor: at("Intro") } });
    const count = published.length;
    step({ changes: { from: 1, insert: "x" }, selection: { anchor: 2 } });
    step({ selection: { anchor: 3 } });
    expect(published.length).toBe(count);
    source.setRunning(true, state());
    expect(published[published.length - 1]).toEqual({ running: true });
    step({ selection: { anchor: at("bold") } });
    expect(published[published.length - 1]).toEqual({ running: true });
    source.setRunning(false, state());
    expect(published[published.length - 1]).toMatchObject({ bold: true });
  });
});
