import { describe, expect, test } from "vitest";
import { planFolds, type Child } from "./motion";

const stable = (height = 30): Child => ({ isOpen: null, height });
const opening = (height = 30): Child => ({ isOpen: true, height });
const closing = (height = 30): Child => ({ isOpen: false, height });

describe("planFolds", () => {
  test.each([
    ["a replaced row grows from the old one's height", [stable(), closing(30), opening(60), stable()], [null, "out", "morph 30", null]],
    ["rows of equal height swap without a fade", [closing(30), opening(30.4)], ["out still", "morph 30 still"]],
    [
      "runs pair in order, the rest fold",
      [closing(10), closing(20), opening(40), opening(50), opening(60)],
      ["out", "out", "morph 10", "morph 20", "fold"],
    ],
    ["a stable row between keeps them apart", [closing(10), stable(), opening(40)], ["fold", null, "fold"]],
    ["rows that only open fold in", [stable(), opening(), opening()], [null, "fold", "fold"]],
  ])("rows: %s", (_name, children, expected) => {
    const shown = planFolds(children, false).map((move) =>
      move === null
        ? null
        : move.kind === "morph"
          ? `morph ${move.from}${move.isFaded ? "" : " still"}`
          : move.kind === "out" && !move.isFaded
            ? "out still"
            : move.kind,
    );
    expect(shown).toEqual(expected);
  });

  test.each([
    ["groups with nothing stable fade out, then in", [closing(), closing(), opening()], ["fade-out", "fade-out", "fade-in"]],
    ["groups beside a stable one fold", [stable(), closing(), opening()], [null, "fold", "fold"]],
    ["groups that only go fold out", [closing(), closing()], ["fold", "fold"]],
  ])("groups: %s", (_name, children, expected) => {
    expect(planFolds(children, true).map((move) => move?.kind ?? null)).toEqual(expected);
  });
});
