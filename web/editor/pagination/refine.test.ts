import { expect, test } from "vitest";
import { createState } from "../core/setup";
import { parsedToEnd } from "../core/testing";
import { pullBack, refine, strandsHeading, type Geometry, type PageBox } from "./refine";
import { paginationField, type Pagination } from "./state";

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

// A drawn document of one-line paragraphs, 20 px each, with a 30 px break box before every page start.
const LINE = 20;
const BREAK = 30;
const PAGE = 100;

function drawn(lines: string[], starts: number[]) {
  const text = lines.join("\n");
  const state = stateOf(text);
  const froms = lines.map((_, i) => state.doc.line(i + 1).from);
  const tops: number[] = [];
  let height = 0;
  froms.forEach((from, i) => {
    if (starts.includes(from)) height += BREAK;
    tops.push(height);
    height += LINE;
  });
  const lineOf = (offset: number) => state.doc.lineAt(offset).number - 1;
  const geometry: Geometry = {
    scale: 1,
    shown: { top: 0, bottom: height },
    defaultLineHeight: LINE,
    breakTop: (offset) => tops[lineOf(offset)],
    visualLineAt: (at) => froms[Math.max(0, tops.filter((top) => top <= at).length - 1)],
    lineEndAt: (offset) => state.doc.lineAt(offset).to,
  };
  const boxes: PageBox[] = [0, ...starts].map((from, k) => {
    const to = k < starts.length ? starts[k] : text.length;
    const top = tops[lineOf(from)];
    const bottom = k < starts.length ? tops[lineOf(to)] - BREAK : height;
    return { from, to, top, bottom, content: bottom - top, isOnScreen: true, isEndInline: false };
  });
  return { state, geometry, boxes, froms };
}

interface Case {
  lines: number;
  headings?: number[];
  starts: number[];
  forced?: number[];
  unforced?: number[];
  fills: number[];
  expected: { starts: number[]; fills: number[] } | null;
}

// Starts and forced breaks are given as line indexes.
test.each<[string, Case]>([
  [
    "a forced break on the last page adds a page holding the text after it",
    { lines: 10, starts: [5], forced: [8], fills: [0, 0], expected: { starts: [5, 8], fills: [0, 40, 60] } },
  ],
  [
    "a forced break whose page and the next fit on one takes the next start's place",
    { lines: 7, starts: [5], forced: [3], fills: [0, 60], expected: { starts: [3], fills: [40, 20] } },
  ],
  [
    "a forced break before a full page moves the next start one page further",
    { lines: 15, starts: [5, 10], forced: [3], fills: [0, 0, 0], expected: { starts: [3, 8, 10], fills: [40, 0, 60, 0] } },
  ],
  [
    "a forced break before a forced start only adds its page",
    { lines: 15, starts: [5, 10], forced: [3, 5], fills: [0, 0, 0], expected: { starts: [3, 5, 10], fills: [40, 60, 0, 0] } },
  ],
  [
    "an unforced start goes when its two pages fit on one",
    { lines: 5, starts: [3], unforced: [3], fills: [40, 60], expected: { starts: [], fills: [0] } },
  ],
  [
    "an unforced start that cannot go moves down to fill its page",
    { lines: 12, starts: [2, 7], unforced: [2], fills: [60, 0, 0], expected: { starts: [5, 7], fills: [0, 60, 0] } },
  ],
  [
    "an unforced start moving down takes the heading above along",
    { lines: 12, headings: [4], starts: [2, 7], unforced: [2], fills: [60, 0, 0], expected: { starts: [4, 7], fills: [20, 40, 0] } },
  ],
  ["a start that is still forced stays", { lines: 5, starts: [3], forced: [3], unforced: [3], fills: [40, 60], expected: null }],
])("refining the breaks: %s", (_name, spec) => {
  const lines = Array.from({ length: spec.lines }, (_, i) => (spec.headings?.includes(i) ? `# h${i}` : `l${i}`));
  const lineFroms = (text: string[]) => text.map((_, i) => text.slice(0, i).reduce((sum, line) => sum + line.length + 1, 0));
  const froms = lineFroms(lines);
  const starts = spec.starts.map((i) => froms[i]);
  const { state, geometry, boxes } = drawn(lines, starts);
  const value = {
    ...state.field(paginationField),
    pages: { separator: "dashed", sizes: { page: PAGE, top: 10, bottom: 10, gap: 10 } },
    starts,
    forced: (spec.forced ?? []).map((i) => froms[i]),
    unforced: (spec.unforced ?? []).map((i) => froms[i]),
    fills: spec.fills,
    bases: spec.fills.map(() => null),
    dirtyFrom: null,
    dirty: [],
  } satisfies Pagination;
  const step = refine(state, geometry, value, starts, boxes, spec.fills, value.bases);
  const expected = spec.expected && { starts: spec.expected.starts.map((i) => froms[i]), fills: spec.expected.fills };
  expect(step && { starts: step.starts, fills: step.fills }).toEqual(expected);
});
