import { describe, expect, test } from "vitest";
import { run } from "./cases";
import { setSpanColour, type SpanKey } from "./spans";

describe("colour spans", () => {
  test.each<[string, SpanKey, string | null, string, string]>([
    ["a word gets a span", "color", "red", "one «two» three", "one [«two»]{color:red} three"],
    [
      "a span inside another keeps the outer one whole",
      "color",
      "red",
      "[one «two» three]{background:{ color:yellow }}",
      "[one [«two»]{color:red} three]{background:{ color:yellow }}",
    ],
    ["nested spans in the range lose the key", "color", "red", "«a [b]{color:blue} c»", "[«a b c»]{color:red}"],
    [
      "nested spans keep their other settings, written side by side",
      "color",
      "red",
      "«a [b]{background:{ color:yellow }} c»",
      "[«a ]{color:red}[b]{background:{ color:yellow } color:red}[ c»]{color:red}",
    ],
    ["a span covering exactly the range is rewritten", "color", "red", "[«word»]{color:blue}", "[«word»]{color:red}"],
    ["an outer span's own value is not repeated", "color", "red", "[x [«word»]{color:blue} y]{color:red}", "[x «word» y]{color:red}"],
    [
      "removing in a nested span removes the outer setting there",
      "color",
      null,
      "[a [b‸b]{color:blue} c]{color:red}",
      "[a ]{color:red}b‸b[ c]{color:red}",
    ],
    ["removing the last setting leaves plain text", "background.color", null, "x [w‸ord]{background:{ color:yellow }} y", "x w‸ord y"],
  ])("%s", (_name, key, value, before, after) => {
    expect(run(before, setSpanColour(key, value))).toBe(after);
  });
});
