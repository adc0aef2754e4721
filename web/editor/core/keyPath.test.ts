import type { Transaction } from "@codemirror/state";
import { beforeAll, describe, expect, test } from "vitest";
import { createState, type StateOptions } from "./setup";
import { countTreeSteps, parsedToEnd, steps } from "./testing";
import { KeptEntries } from "../outline/entries";

// The most steps one typed key takes: in the state's update, or in what follows it when given.
function stepsPerKey(paragraphs: number, view: StateOptions["view"], follow?: (tr: Transaction) => void): number {
  const text = Array.from({ length: paragraphs }, (_, i) => (i % 7 === 0 ? `## Part ${i}` : `Text ${i} with *marks* and \`code\`.`)).join(
    "\n\n",
  );
  let state = parsedToEnd(createState(text, { view }));
  let most = 0;
  for (const character of "typed") {
    const at = state.doc.length;
    steps.count = 0;
    const tr = state.update({ changes: { from: at, insert: character }, selection: { anchor: at + 1 }, userEvent: "input.type" });
    if (follow) {
      steps.count = 0;
      follow(tr);
    }
    state = tr.state;
    most = Math.max(most, steps.count);
  }
  return most;
}

describe("the key path", () => {
  beforeAll(countTreeSteps);

  test.each(["text", "markdown"] as const)("in the %s view walks as much of the tree in a text ten times as long", (view) => {
    const short = stepsPerKey(2000, view);
    const long = stepsPerKey(20000, view);
    expect(long).toBeLessThan(short * 1.5 + 20);
  });

  test("the outline's send after a key walks a few blocks, not all of them, in a text ten times as long", () => {
    const sendSteps = (paragraphs: number) => {
      const kept = new KeptEntries();
      return stepsPerKey(paragraphs, "text", (tr) => {
        kept.of(tr.startState);
        steps.count = 0;
        kept.follow([tr]);
        kept.of(tr.state);
      });
    };
    const short = sendSteps(2000);
    const long = sendSteps(20000);
    // The tree's depth grows with its length; a walk over the blocks would take ten times the steps.
    expect(long).toBeLessThan(short * 3);
  });
});
