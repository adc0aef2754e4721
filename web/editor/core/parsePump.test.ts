// @vitest-environment happy-dom
import { afterEach, expect, it, vi } from "vitest";
import { syntaxTree } from "@codemirror/language";
import { EditorView } from "@codemirror/view";
import { dialectLanguage } from "../../document";
import { parsePump } from "./parsePump";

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
