import { describe, expect, test } from "vitest";
import {
  fillPlaceholders,
  headingForPage,
  placeholderKey,
  placeholderPattern,
  placeholderSplitPattern,
  placeholderValue,
  soloPlaceholder,
  variableName,
} from "./placeholders";

const values = { page: 3, pages: 9, heading: "Intro", file: "a.md", date: "1/2/25", title: "T", author: null, meta: { client: "ACME" } };

describe("placeholders", () => {
  test.each([
    ["page.number", "page"],
    ["page.count", "pages"],
    ["page.heading", "heading"],
    ["file.name", "file"],
    ["file.modified", "date"],
    ["title", "title"],
    ["author", "author"],
    ["client", "meta.client"],
    ["a.b", null],
  ])("key of %s is %s", (name, key) => {
    expect(placeholderKey(name)).toBe(key);
  });

  test.each([
    ["page.number", "3"],
    ["client", "ACME"],
    ["author", null],
    ["other", null],
    ["a.b", null],
    ["toString", null],
  ])("value of %s is %s", (name, value) => {
    expect(placeholderValue(name, values)).toBe(value);
  });

  test.each([
    ["{{ client }}", "meta.client"],
    ["{{title}}", "title"],
    ["{{\tpage.number }}", "page"],
    [" {{title}}", null],
    ["{{title}}.", null],
    ["{{a.b.c}}", null],
    ["{{a.b}}", null],
  ])("soloPlaceholder(%j) is %s", (text, key) => {
    expect(soloPlaceholder(text)).toBe(key);
  });

  test("filling replaces known placeholders and keeps the rest", () => {
    const runs = [
      { text: "Page {{page.number}} of {{ page.count }} for {{client}} by {{author}} {{a.b}} {{a.b.c}}" },
      { text: "{{title}}", isCode: true },
      { text: "plain" },
    ];
    const filled = fillPlaceholders(runs, values);
    expect(filled[0].text).toBe("Page 3 of 9 for ACME by {{author}} {{a.b}} {{a.b.c}}");
    expect(filled[1]).toBe(runs[1]);
    expect(filled[2]).toBe(runs[2]);
  });

  test("the two patterns find and split", () => {
    expect([..."{{a}} x {{ b.c }}".matchAll(placeholderPattern)].map((m) => m[1])).toEqual(["a", "b.c"]);
    expect("p {{page.number}} / {{page.count}}".split(placeholderSplitPattern)).toEqual([
      "p ",
      "{{page.number}}",
      " / ",
      "{{page.count}}",
      "",
    ]);
  });

  test.each([
    ["  My Client  ", "My-Client"],
    ["a  b\tc", "a-b-c"],
    ["Größe (cm)", "Größe-cm"],
    ["x.y:z", "xyz"],
    ["   ", ""],
  ])("variableName(%j) is %j", (typed, name) => {
    expect(variableName(typed)).toBe(name);
  });

  test.each([
    [1, ""],
    [2, "A"],
    [3, "B"],
    [5, "C"],
  ])("heading for page %i is %j", (page, text) => {
    expect(
      headingForPage(
        [
          { page: 2, text: "A" },
          { page: 3, text: "x" },
          { page: 3, text: "B" },
          { page: 4, text: "C" },
        ],
        page,
      ),
    ).toBe(text);
  });
});
