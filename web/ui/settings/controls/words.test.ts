import { expect, it } from "vitest";
import { marked } from "./words";

it("sets apart the text between stars, and a lone star sets apart the rest", () => {
  expect(marked("*New 1.0.1.* Yours is 1.0.0.")).toEqual([
    { text: "New 1.0.1.", isApart: true },
    { text: " Yours is 1.0.0.", isApart: false },
  ]);
  expect(marked("Plain *bold")).toEqual([
    { text: "Plain ", isApart: false },
    { text: "bold", isApart: true },
  ]);
});
