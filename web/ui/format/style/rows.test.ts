import { describe, expect, it, vi } from "vitest";
import * as document from "../../../document";
import { paramsOf, styleGroups, type StyleSource } from "./model";
import { rowsOf, type RowNeeds } from "./rows";

// Resolving the looks is the costly part of building a group's rows: each resolve is counted.
vi.mock("../../../document", async (actual) => {
  const real = await actual<typeof document>();
  return { ...real, shown: vi.fn(real.shown) };
});
const shown = vi.mocked(document.shown);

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
