// @vitest-environment happy-dom
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";
import { syntaxTree } from "@codemirror/language";
import { EditorView } from "@codemirror/view";
import { dialectLanguage } from "../../document";
import { keepChangesOnParsedGround, languageField, parsePump, pinnedLanguageVersion } from "./parsePump";
import { createState } from "./setup";

afterEach(() => vi.useRealTimers());

// Far past what a state parses when it is made, within what the background parse reaches.
const text = Array.from({ length: 400 }, (_, i) => `## Part ${i}\n\nSome **bold** and *italic* words, plain words after.\n`).join("\n");

// The parser's own background work waits 100 ms before each slice; two frames are 32 ms.
it.each([
  ["with the pump, two frames parse to the end", true, text.length],
  ["without it, the parse stays where the state's creation left it", false, undefined],
])("%s", (_, isPumped, parsed) => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame", "Date", "performance"] });
  const view = new EditorView({ doc: text, extensions: [dialectLanguage(), isPumped ? parsePump : []], parent: document.body });
  try {
    const before = syntaxTree(view.state).length;
    expect(before).toBeLessThan(text.length);
    vi.advanceTimersByTime(16);
    vi.advanceTimersByTime(16);
    expect(syntaxTree(view.state).length).toBe(parsed ?? before);
  } finally {
    view.destroy();
  }
});

describe("a change past an unfinished parse", () => {
  // Long enough that a state's creation parses only its start; the screen shows the end.
  const long = Array.from({ length: 20000 }, (_, i) => `Paragraph ${i} with **bold** words.`).join("\n\n");
  const atEnd = () => {
    const state = createState(long, { view: "text" });
    const context = (state.field(languageField) as { context: { treeLen: number; updateViewport(range: object): void } }).context;
    // As the view tells the parse once it shows the end.
    context.updateViewport({ from: long.length - 2000, to: long.length });
    return { state, parsed: syntaxTree(state).length };
  };

  it("parses no further than the parse before it had got to", () => {
    const { state, parsed } = atEnd();
    expect(parsed).toBeLessThan(long.length / 2);
    const next = state.update({ changes: { from: state.doc.length, insert: "x" }, userEvent: "input.type" }).state;
    expect(syntaxTree(next).length).toBeLessThanOrEqual(parsed);
  });

  it("still parses a change on parsed ground", () => {
    const { state } = atEnd();
    const at = long.indexOf("**bold**") + 2;
    const next = state.update({ changes: { from: at, to: at + 4, insert: "*" } }).state;
    expect(syntaxTree(next).resolveInner(at + 3, -1).name).not.toBe("StrongEmphasis");
    expect(next.sliceDoc(0, 30)).toContain("***");
  });
});

// The replaced update must match the installed one but for its reach; a new version is checked by hand and pinned anew.
it("replaces the change parse of the pinned language version", () => {
  const require = createRequire(import.meta.url);
  const root = dirname(dirname(require.resolve("@codemirror/language")));
  const { version } = JSON.parse(readFileSync(join(root, "package.json"), "utf8")) as { version: string };
  expect(version).toBe(pinnedLanguageVersion);
  expect(readFileSync(join(root, "dist/index.js"), "utf8")).toMatch(
    /let upto = this\.context\.treeLen == tr\.startState\.doc\.length \? undefined\s+: Math\.max\(tr\.changes\.mapPos\(this\.context\.treeLen\), newCx\.viewport\.to\);\s+if \(!newCx\.work\(20 \/\* Work\.Apply \*\/, upto\)\)\s+newCx\.takeTree\(\);/,
  );
});

it("keeps what the background parse got through between keys typed at the end", () => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] });
  // A clock that moves with every reading, so that a slice ends after a set amount of parsing.
  let clock = 0;
  vi.spyOn(Date, "now").mockImplementation(() => (clock += 0.01));
  const long = Array.from({ length: 20000 }, (_, i) => `Paragraph ${i} with **bold** words.`).join("\n\n");
  const view = new EditorView({ doc: long, extensions: [dialectLanguage(), parsePump], parent: document.body });
  try {
    keepChangesOnParsedGround(view.state);
    view.dispatch({ selection: { anchor: long.length }, scrollIntoView: true });
    const before = syntaxTree(view.state).length;
    for (let key = 0; key < 10; key++) {
      for (let frame = 0; frame < 4; frame++) vi.advanceTimersByTime(16);
      const at = view.state.doc.length;
      view.dispatch({ changes: { from: at, insert: "x" }, selection: { anchor: at + 1 }, userEvent: "input.type" });
    }
    const context = (view.state.field(languageField) as { context: { treeLen: number } }).context;
    expect(context.treeLen).toBeGreaterThan(before + 100_000);
  } finally {
    view.destroy();
    vi.restoreAllMocks();
  }
});
