import { describe, expect, test } from "vitest";
import { decodePairValue, readPairs, writePairs, type WrittenPair } from "./pairs";

describe("readPairs", () => {
  test.each([
    ["", []],
    ["  \n ", []],
    ["color:red", [["color", "red"]]],
    [
      "font:{ size:12 weight:700 }",
      [
        ["font.size", "12"],
        ["font.weight", "700"],
      ],
    ],
    [
      "a:{ b:{ c:1.25 } } d:#ff0000",
      [
        ["a.b.c", "1.25"],
        ["d", "#ff0000"],
      ],
    ],
    ["font:{ }", [["font", null]]],
    ["a:{ b:{ } }", [["a.b", null]]],
    ['family:"Source Code Pro"', [["family", '"Source Code Pro"']]],
    ['x:"a { b } \\" c"', [["x", '"a { b } \\" c"']]],
    ["text:{\n  font:{ size:12 }\n}", [["text.font.size", "12"]]],
    ["a : b", [["a", "b"]]],
  ])("%j", (text, expected) => {
    expect(readPairs(text)).toEqual(expected);
  });

  test.each([
    ["missing colon", "color red"],
    ["unclosed group", "font:{ size:12"],
    ["stray closing brace", "a:b }"],
    ["unclosed quote", 'a:"b'],
    ["dotted key", "font.size:12"],
    ["key without value", "a:"],
    ["group as key", "{ a:b }"],
    ["colon as value", "a::"],
  ])("%s is not pair text", (_, text) => {
    expect(readPairs(text)).toBeNull();
  });
});

describe("decodePairValue", () => {
  test.each([
    ["red", "red"],
    ['"a\\u003eb"', "a>b"],
    ['"bad \\x"', null],
  ])("%j", (raw, expected) => {
    expect(decodePairValue(raw)).toBe(expected);
  });
});

describe("writePairs", () => {
  test.each<[string, WrittenPair[], string[]]>([
    [
      "flat",
      [
        ["color", "red"],
        ["align", "center"],
      ],
      ["color:red", "align:center"],
    ],
    [
      "grouped by first appearance",
      [
        ["font.size", "12"],
        ["color", "red"],
        ["font.weight", "700"],
      ],
      ["font:{ size:12 weight:700 }", "color:red"],
    ],
    ["nested", [["column.2.font.weight", "700"]], ["column:{ 2:{ font:{ weight:700 } } }"]],
    ["empty group", [["heading", null]], ["heading:{ }"]],
    [
      "empty group then members",
      [
        ["heading", null],
        ["heading.1.font.size", "2"],
      ],
      ["heading:{ 1:{ font:{ size:2 } } }"],
    ],
  ])("%s", (_, pairs, expected) => {
    expect(writePairs(pairs)).toEqual(expected);
  });

  test("written text reads back as the same pairs", () => {
    const pairs: WrittenPair[] = [
      ["a.b", "1"],
      ["a.c.d", '"x y"'],
      ["e", null],
      ["f", "#abcdef"],
    ];
    expect(readPairs(writePairs(pairs).join(" "))).toEqual(pairs);
  });
});
