import { expect, test } from "vitest";
import { createState } from "../core/setup";
import { parsedToEnd } from "../core/testing";
import { pullBack, strandsHeading } from "./refine";

const stateOf = (text: string) => parsedToEnd(createState(text, { view: "text" }));

// "^" marks the offset, "@" the minimum (at 0 when absent); the result is marked "^".
test.each<[string, string, string]>([
  ["a heading above is taken along", "Intro\n\n## Title\n\n^Body", "Intro\n\n^## Title\n\nBody"],
  ["a setext heading too", "Intro\n\nTitle\n---\n\n^Body", "Intro\n\n^Title\n---\n\nBody"],
  ["past a lone comment line", "Intro\n\n# Title\n<!-- note -->\n\n^Body", "Intro\n\n^# Title\n<!-- note -->\n\nBody"],
  ["headings in a row go together", "Intro\n\n# One\n\n## Two\n\n^Body", "Intro\n\n^# One\n\n## Two\n\nBody"],
  ["not back to or before the minimum", "@# Title\n\n^Body", "# Title\n\n^Body"],
  ["a table's first body row gives the table's start", "Intro\n\n| a |\n|---|\n^| 1 |\n| 2 |", "Intro\n\n^| a |\n|---|\n| 1 |\n| 2 |"],
  ["a later body row stays", "Intro\n\n| a |\n|---|\n| 1 |\n^| 2 |", "Intro\n\n| a |\n|---|\n| 1 |\n^| 2 |"],
  ["an inline break stays", "# Title\n\nSome ^words here", "# Title\n\nSome ^words here"],
])("pulling a page start back: %s", (_name, marked, expected) => {
  const minimum = marked.includes("@") ? marked.indexOf("@") : 0;
  const clean = marked.replace("@", "");
  const offset = clean.indexOf("^");
  const text = clean.replace("^", "");
  const at = pullBack(stateOf(text), offset, minimum);
  expect(text.slice(0, at) + "^" + text.slice(at)).toBe(expected);
});

test.each<[string, string, boolean]>([
  ["after a heading", "# Title\n\n^Body", true],
  ["after a paragraph", "Text\n\n^Body", false],
  ["inside a table's header rows", "| a |\n^|---|\n| 1 |", true],
  ["at a table body row", "| a |\n|---|\n^| 1 |", false],
  ["an inline break", "# Title\n\nSome ^words", false],
])("a start %s strands a heading: %s", (_name, marked, expected) => {
  const offset = marked.indexOf("^");
  expect(strandsHeading(stateOf(marked.replace("^", "")), offset)).toBe(expected);
});
