// @vitest-environment happy-dom
// A table's column alignment, written by each writer and read back by the importer of its format.
import { describe, expect, test } from "vitest";
import { importDocument } from "../read/dispatch";
import { useXmlDom } from "../read/testDocx";
import { exportText } from "./export";

await useXmlDom();

const table = (separator: string) => `| Name | Count | Note | Place |\n${separator}\n| April | 12 | ok | here |\n`;

describe("column alignment", { timeout: 60_000 }, () => {
  // ODT and RTF write a left column as they write one of no alignment.
  test.each([
    ["docx", "| :--- | ---: | :---: | --- |"],
    ["odt", "| --- | ---: | :---: | --- |"],
    ["rtf", "| --- | ---: | :---: | --- |"],
  ])("comes back from %s", async (format, separator) => {
    const bytes = await exportText(table("|:--|--:|:-:|---|"), format, "table");
    const result = await importDocument(bytes, "table." + format);
    expect(result.text).toBe(table(separator));
    expect(result.lost).toEqual([]);
  });
});

describe("the place of a narrow table", { timeout: 60_000 }, () => {
  const narrow = (place: string, separator: string) =>
    `<!-- align:${place} -->\n| Name | Count |\n${separator}\n| April | 12 |\n\nAfter.\n`;
  test.each(["docx", "odt", "rtf"].flatMap((format) => ["center", "right"].map((place) => [format, place])))(
    "comes back from %s when it stands at the %s",
    async (format, place) => {
      const bytes = await exportText(narrow(place, "|:---------|---------:|"), format, "table");
      const result = await importDocument(bytes, "table." + format);
      expect(result.text).toBe(narrow(place, format === "docx" ? "| :--- | ---: |" : "| --- | ---: |"));
    },
  );
});
