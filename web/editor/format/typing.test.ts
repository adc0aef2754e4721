import { describe, expect, test } from "vitest";
import { toggleMark } from "./inline";
import { marked, typeInto, viewOf } from "./cases";
import { setSpanColour } from "./spans";

describe("typing near marks", () => {
  test.each<[string, string, string, string]>([
    ["a space after opening marks goes before them", "a **‸bold**", " ", "a  ‸**bold**"],
    ["a space before closing marks goes after them", "**bold‸** b", " ", "**bold** ‸ b"],
    ["a space then a letter stay in the run", "**bold‸**", " x", "**bold x‸**"],
    ["a letter before closing marks is typed inside", "**bold‸**", "x", "**boldx‸**"],
    ["nested runs closing together are both reopened", "***both‸***", " x", "***both x‸***"],
  ])("%s", (_name, before, typed, after) => {
    const view = viewOf(before);
    typeInto(view, typed);
    expect(marked(view)).toBe(after);
  });

  test.each<[string, string, (view: ReturnType<typeof viewOf>) => void, string, string]>([
    ["pending bold wraps the typed text", "one ‸ two", (view) => toggleMark("bold")(view), "x", "one **x‸** two"],
    ["pending marks keep their order", "a ‸ b", (view) => (toggleMark("bold")(view), toggleMark("italic")(view)), "x", "a ***x‸*** b"],
    ["spaces typed first move the pending marks along", "a ‸", (view) => toggleMark("bold")(view), "  x", "a   **x‸**"],
    ["a pending colour wraps in a span", "a ‸ b", (view) => setSpanColour("color", "red")(view), "x", "a [x‸]{color:red} b"],
    [
      "bold switched off after a run types plain",
      "**bold‸**",
      (view) => (typeInto(view, " "), toggleMark("bold")(view)),
      "x",
      "**bold** x‸",
    ],
    [
      "bold on, a word, bold off: the word stays bold and what follows is plain",
      "one ‸",
      (view) => (toggleMark("bold")(view), typeInto(view, "bold"), toggleMark("bold")(view)),
      " text",
      "one **bold** text‸",
    ],
    ["bold off at the end of a run's text keeps the run", "**bold‸** end", (view) => toggleMark("bold")(view), "er", "**bold**er‸ end"],
  ])("%s", (_name, before, act, typed, after) => {
    const view = viewOf(before);
    act(view);
    typeInto(view, typed);
    expect(marked(view)).toBe(after);
  });
});
