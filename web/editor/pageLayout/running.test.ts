import { describe, expect, it } from "vitest";
import { resolveRow } from "../pagination";
import { runningRecord } from "./running";

const page = { header: { margin: 15 }, footer: { margin: 30 } };
const values = (title: string | null) => () => ({ file: "Report", date: "2.1.2027", title, author: null, meta: { client: "Acme" } });
const headings = [
  { text: "Intro", level: 1, page: 1 },
  { text: "Methods", level: 2, page: 3 },
  { text: "Results", level: 1, page: 5 },
];
const cellText = (row: ReturnType<typeof resolveRow>) =>
  row?.cells.map((cell) => cell.map((run) => ("text" in run ? run.text : "")).join("")) ?? null;

describe("running record", () => {
  it("reads the rows, their distances in pixels and the title from the first level-1 heading when missing", () => {
    const own = {
      page: {
        header: { content: "| {{title}} | {{client}} |\n|:--|--:|" },
        footer: { content: "| {{page.number}} of {{page.count}} |\n|:-:|" },
      },
    };
    const record = runningRecord(own, page, values(null), "text", headings);
    expect(record.first).toBeNull();
    expect(record.distances).toEqual({ header: 20, footer: 40 });
    expect(record.values.title).toBe("Intro");
    expect(record.header?.align).toEqual(["left", "right"]);
    expect(runningRecord({}, page, values(null), "text", []).values.title).toBe("");
    expect(runningRecord(own, page, values("Given"), "text", headings).values.title).toBe("Given");
    // The export values give an empty title when the frontmatter has none.
    expect(runningRecord(own, page, values(""), "text", headings).values.title).toBe("Intro");
  });

  it.each([
    { name: "page n of N", page: 3, place: "footer" as const, cells: ["3 of 7"] },
    { name: "the heading on the page", page: 3, place: "header" as const, cells: ["Methods"] },
    { name: "the last heading before the page", page: 4, place: "header" as const, cells: ["Methods"] },
    { name: "the first-page row on page 1", page: 1, place: "footer" as const, cells: ["First Acme"] },
    { name: "an empty first-page row hides the header there", page: 1, place: "header" as const, cells: null },
  ])("resolves $name", ({ page: n, place, cells }) => {
    const own = {
      page: {
        header: { content: "| {{page.heading}} |\n|---|", first: "" },
        footer: { content: "| {{page.number}} of {{page.count}} |\n|---|", first: "| First {{client}} |\n|---|" },
      },
    };
    const record = runningRecord(own, page, values(null), "text", headings);
    expect(cellText(resolveRow(record, place, n, 7))).toEqual(cells);
  });
});
