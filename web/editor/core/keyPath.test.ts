import { syntaxTree } from "@codemirror/language";
import { TreeCursor, type SyntaxNode } from "@lezer/common";
import { beforeAll, describe, expect, test } from "vitest";
import { createState, type StateOptions } from "./setup";
import { parsedToEnd } from "./testing";

// Every step through the syntax tree, by cursor or by node, is counted while a key is typed.
const steps = { count: 0 };
function counted(prototype: object) {
  for (const [name, property] of Object.entries(Object.getOwnPropertyDescriptors(prototype))) {
    if (name === "constructor") continue;
    if (typeof property.value === "function") {
      const own = property.value as (...args: unknown[]) => unknown;
      Object.defineProperty(prototype, name, {
        ...property,
        value(this: unknown, ...args: unknown[]) {
          steps.count++;
          return own.apply(this, args);
        },
      });
    } else if (property.get) {
      const own = property.get;
      Object.defineProperty(prototype, name, {
        ...property,
        get(this: unknown) {
          steps.count++;
          return own.call(this);
        },
      });
    }
  }
}

function stepsPerKey(paragraphs: number, view: StateOptions["view"]): number {
  const text = Array.from({ length: paragraphs }, (_, i) => (i % 7 === 0 ? `## Part ${i}` : `Text ${i} with *marks* and \`code\`.`)).join(
    "\n\n",
  );
  let state = parsedToEnd(createState(text, { view }));
  let most = 0;
  for (const character of "typed") {
    steps.count = 0;
    const at = state.doc.length;
    state = state.update({ changes: { from: at, insert: character }, selection: { anchor: at + 1 }, userEvent: "input.type" }).state;
    most = Math.max(most, steps.count);
  }
  return most;
}

describe("the key path", () => {
  beforeAll(() => {
    const top = syntaxTree(createState("# A\n\nText *b*", { view: "text" })).topNode;
    counted(TreeCursor.prototype);
    counted(Object.getPrototypeOf(top));
    counted(Object.getPrototypeOf(top.resolveInner(7, 1) as SyntaxNode));
  });

  test.each(["text", "markdown"] as const)("in the %s view walks as much of the tree in a text ten times as long", (view) => {
    const short = stepsPerKey(2000, view);
    const long = stepsPerKey(20000, view);
    expect(long).toBeLessThan(short * 1.5 + 20);
  });
});
