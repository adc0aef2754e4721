import { describe, expect, it, vi } from "vitest";
import { Text, type EditorState, type TransactionSpec } from "@codemirror/state";
import type { ViewUpdate } from "@codemirror/view";
import { nextHeadScan, scanHead } from "./head";
import { createState } from "../core/setup";
import { VariablesPublisher } from "./variablesPublisher";

// Every reader of the frontmatter asks this of each line it looks at; the lines the parser reads
// for its own block are left out of the count.
const readers = { count: 0, wholeTrees: 0 };
vi.mock("../../document/settings/frontmatter", async (importOriginal) => {
  const original = await importOriginal<typeof import("../../document/settings/frontmatter")>();
  const closing = (line: string) => {
    if (!new Error().stack?.includes("dialect/syntax")) readers.count++;
    return original.isFrontmatterClosing(line);
  };
  return { ...original, isFrontmatterClosing: closing };
});
// Nothing on the way of a key may wait for the parse to reach the end of the text.
vi.mock("@codemirror/language", async (importOriginal) => {
  const original = await importOriginal<typeof import("@codemirror/language")>();
  const ensure: typeof original.ensureSyntaxTree = (state, upto, timeout) => {
    if (upto >= state.doc.length) readers.wholeTrees++;
    return original.ensureSyntaxTree(state, upto, timeout);
  };
  return { ...original, ensureSyntaxTree: ensure };
});

describe("the head scan", () => {
  it("follows edits as a scan of the whole text would", () => {
    const texts = ["---\na: 1\n---\nText", "---\na: 1\nText\n\nMore", "Text\n---\na: 1\n---", "---\na: 1\n...\n---\nx", "---"];
    const edits: [number, number, string][] = [
      [0, 0, "x"],
      [4, 4, "b: 2\n"],
      [9, 9, "---\n"],
      [9, 12, ""],
      [3, 4, ""],
      [100, 100, "\n---"],
      [100, 100, "\n..."],
      [12, 13, "-"],
      [0, 3, ""],
    ];
    for (const text of texts) {
      for (const [from, to, insert] of edits) {
        const before = Text.of(text.split("\n"));
        const at = Math.min(from, before.length);
        const changes = createState(text, { view: "text" }).changes({ from: at, to: Math.max(at, Math.min(to, before.length)), insert });
        const after = changes.apply(before);
        expect(
          nextHeadScan(scanHead(before), before, changes, after),
          `${JSON.stringify(text)} with ${from}-${to} ${JSON.stringify(insert)}`,
        ).toEqual(scanHead(after));
      }
    }
  });

  it("reads an unclosed frontmatter once, not on every key of the head guard and the variables publisher, nor waits for the whole tree", () => {
    const text = "---\ntitle: Notes\n" + Array.from({ length: 2000 }, (_, i) => `Line ${i}.`).join("\n");
    let state: EditorState = createState(text, { view: "text" });
    const target = { variables: [] as { name: string; value: string }[], setVariables: vi.fn((list) => (target.variables = list)) };
    const publisher = new VariablesPublisher(target, state);
    const type = (spec: TransactionSpec) => {
      const tr = state.update(spec);
      publisher.update({
        docChanged: tr.docChanged,
        changes: tr.changes,
        startState: tr.startState,
        state: tr.state,
      } as unknown as ViewUpdate);
      state = tr.state;
    };
    readers.count = 0;
    readers.wholeTrees = 0;
    for (const character of "typed at the end") type({ changes: { from: state.doc.length, insert: character }, userEvent: "input.type" });
    expect(readers.count).toBeLessThan(100);
    expect(readers.wholeTrees).toBe(0);
    expect(target.setVariables).not.toHaveBeenCalled();
    // A closing line typed far below still makes the frontmatter, and its variables reach the store.
    type({ changes: { from: state.doc.line(1000).to, insert: "\n---" }, userEvent: "input.type" });
    expect(target.variables).toEqual([{ name: "title", value: "Notes" }]);
  });
});
