import { describe, expect, it, vi } from "vitest";
import * as document from "../../../document";
import * as looks from "../../../document/looks/looks";
import { paramsOf, styleGroups, type StyleSource } from "./model";
import { rowsOf, type RowNeeds } from "./rows";

// Resolving the looks is the costly part of building a group's rows: each resolve is counted.
vi.mock("../../../document", async (actual) => {
  const real = await actual<typeof document>();
  return { ...real, shown: vi.fn(real.shown) };
});
const shown = vi.mocked(document.shown);
vi.mock("../../../document/looks/looks", async (actual) => {
  const real = await actual<typeof looks>();
  return { ...real, resolve: vi.fn(real.resolve) };
});
const resolve = vi.mocked(looks.resolve);

const source = (applied: Record<string, unknown>, keys: string[]): StyleSource => ({
  applied,
  formatOwnSettings: applied,
  formatDefaults: {},
  documentSettings: null,
  app: {},
  theme: "light",
  selection: { keys, own: null, column: null, row: null, span: null },
});

const needs = (from: StyleSource): RowNeeds => ({
  source: from,
  writer: {} as RowNeeds["writer"],
  familyChoices: () => [],
  weightsOf: () => [400, 700],
  markdown: { isCommentsShown: false, toggleComments: () => undefined, highlight: undefined, setHighlight: () => undefined },
  preview: () => undefined,
  endPreview: () => undefined,
});

describe("building a group's rows", () => {
  // Zero margins make every measured row look at the level above as well.
  const applied = { heading: { 2: { margin: { top: 0, bottom: 0 } } }, list: { bullet: { margin: { top: 0 } } } };

  it.each([
    ["heading.2", ["text", "heading", "heading.2"]],
    ["list.bullet", ["text", "list", "list.bullet"]],
    ["quote", ["text", "quote"]],
  ])("resolves the %s group's looks a fixed number of times, not once per row", (key, keys) => {
    const from = source(applied, keys);
    const group = styleGroups(from.selection).find((each) => each.key === key)!;
    const params = paramsOf(group, from);
    expect(params.length).toBeGreaterThan(4);
    shown.mockClear();
    const rows = rowsOf(needs(from), group, params);
    expect(rows.length).toBeGreaterThan(4);
    expect(shown.mock.calls.length).toBeLessThanOrEqual(2);
  });
});

describe("building the rows of every group a selection shows", () => {
  const keys = ["text", "heading", "heading.2", "bold"];
  const build = (applied: Record<string, unknown>) => {
    const from = source(applied, keys);
    return styleGroups(from.selection).map((group) => rowsOf(needs(from), group, paramsOf(group, from)));
  };
  const sizeOf = (built: ReturnType<typeof build>) => built.flat().find((row) => row.key === "block:font.size")?.props?.value;

  it("works the settings' looks out once for all of them, and again for a new value", () => {
    const applied = { heading: { 2: { font: { size: 1.5 } } } };
    resolve.mockClear();
    const first = build(applied);
    expect(first.flat().length).toBeGreaterThan(10);
    expect(resolve.mock.calls.filter(([settings]) => settings === applied)).toHaveLength(1);
    // The caret moving within the same settings resolves nothing more of them.
    build(applied);
    expect(resolve.mock.calls.filter(([settings]) => settings === applied)).toHaveLength(1);
    // A changed look comes as a new value, whose rows show it.
    expect(sizeOf(first)).toBe(1.5);
    expect(sizeOf(build({ heading: { 2: { font: { size: 2 } } } }))).toBe(2);
  });

  it("hands out looks no caller can change for the next", () => {
    const applied = { text: { color: "#112233" } };
    const look = document.shown(applied, "text");
    look.color = "#ffffff";
    expect(document.shown(applied, "text").color).toBe("#112233");
  });
});
