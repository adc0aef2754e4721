import { describe, expect, it } from "vitest";
import { editRunning } from "./running";

const row = "| :--- | :---: | ---: |\n| :--- | :---: | ---: |".replace(/^.*\n/, "|  |  |  |\n");
const page = (settings: Record<string, unknown>) => settings.page;

describe("running rows", () => {
  it("adds a row of three empty cells, and a first row with it once first rows exist", () => {
    expect(page(editRunning({}, "add", { place: "header" }))).toEqual({ header: { content: row } });
    const first = editRunning({ page: { footer: { first: "" } } }, "add", { place: "header" });
    expect(page(first)).toEqual({ header: { content: row, first: row }, footer: { first: "" } });
  });

  it("toggles first rows for both places", () => {
    const on = editRunning({ page: { header: { content: row } } }, "firstPage", { place: "header" });
    expect(page(on)).toEqual({ header: { content: row, first: row }, footer: { first: "" } });
    expect(page(editRunning(on, "firstPage", { place: "header" }))).toEqual({ header: { content: row } });
  });

  it("deletes the header row with its last cell", () => {
    let settings: Record<string, unknown> = { page: { header: { content: "| a |\n| --- |" } } };
    settings = editRunning(settings, "deleteColumn", { place: "header", column: 0 });
    expect(settings).toEqual({});
  });

  it("changes cells, columns and alignments", () => {
    let settings: Record<string, unknown> = { page: { footer: { content: row } } };
    settings = editRunning(settings, "insert", { place: "footer", column: 1, name: "page.number" });
    settings = editRunning(settings, "columnRight", { place: "footer", column: 2 });
    settings = editRunning(settings, "alignRight", { place: "footer", column: 0 });
    expect(page(settings)).toEqual({ footer: { content: "|  | {{page.number}} |  |  |\n| ---: | :---: | ---: | --- |" } });
  });
});
