import { parsedToEnd } from "../core/testing";
import { describe, expect, test } from "vitest";
import { EditorState } from "@codemirror/state";
import { dialectLanguage } from "../../document";
import { buildDecorations } from "./decorationsBuild";
import { drawnDepth } from "./decorationsLists";
import { blockLooks, type BlockLooks } from "../core/facets";

// A build over the whole of a text, parsed to the end.
function buildOf(doc: string) {
  const state = parsedToEnd(EditorState.create({ doc, extensions: dialectLanguage() }));
  return { state, built: buildDecorations(state, [{ from: 0, to: doc.length }], null) };
}

// The line classes a build gives each line, by line number.
function lineClasses(doc: string): Record<number, string> {
  const { state, built } = buildOf(doc);
  const found: Record<number, string> = {};
  built.decorations.between(0, doc.length, (from, _to, deco) => {
    const spec = deco.spec as { class?: string; attributes?: { style?: string } };
    if (spec.class !== undefined && deco.startSide < -1e8) {
      found[state.doc.lineAt(from).number] = [spec.class, spec.attributes?.style].filter(Boolean).join(" | ");
    }
  });
  return found;
}

describe("the head", () => {
  test.each([
    [
      "a closed frontmatter collapses",
      "---\ntitle: x\n---\nText",
      { 1: "cm-collapsed-line", 2: "cm-collapsed-line", 3: "cm-collapsed-line", 4: "cm-first-line" },
    ],
    // Running to the end of the text, it would hide the whole document while it is being typed.
    ["an unclosed frontmatter stays text", "---\ntitle: x\nText\n\nMore", {}],
  ])("%s", (_name, doc, classes) => {
    expect(lineClasses(doc)).toEqual(classes);
  });
});

describe("picture lines", () => {
  test.each([
    ["a picture alone at the top level", "![a](p.png)", "cm-image-line cm-image-block"],
    ["a picture with blanks after it", "![a](p.png)  ", "cm-image-line cm-image-block"],
    ["a picture alone in a quote", "> ![a](p.png)", "cm-image-line cm-image-block cm-quote-line | --quote-level: 1"],
    [
      "wrapped text to the left",
      "<!-- wrap:text align:left -->\n![a](p.png)",
      "cm-image-line cm-image-block cm-image-wrap cm-image-wrap-left cm-first-line",
    ],
    [
      "wrap without a side takes the centred default and no wrap",
      "<!-- wrap:text -->\n![a](p.png)",
      "cm-image-line cm-image-block cm-first-line",
    ],
  ])("%s", (_name, doc, classes) => {
    const found = lineClasses(doc);
    expect(found[doc.split("\n").length]).toBe(classes);
  });

  test.each([
    ["beside text", "Look ![a](p.png)"],
    ["in a link", "[![a](p.png)](https://example.org)"],
    ["in a list", "- ![a](p.png)"],
  ])("a picture %s is inline and sets no picture class", (_name, doc) => {
    expect(lineClasses(doc)[1] ?? "").not.toContain("cm-image");
  });
});

describe("colour spans", () => {
  const spanStyles = (doc: string) => {
    const state = parsedToEnd(EditorState.create({ doc, extensions: dialectLanguage() }));
    const styles: string[] = [];
    buildDecorations(state, [{ from: 0, to: doc.length }], null).spanLooks.between(0, doc.length, (from, to, deco) => {
      styles.push(`${doc.slice(from, to)}: ${(deco.spec as { attributes: { style: string } }).attributes.style}`);
    });
    return styles;
  };

  test("a colour and a named background give their properties; a span without either gives none", () => {
    const [colored, highlighted, plain] = [
      spanStyles("a [word]{color:red} b"),
      spanStyles("a [word]{background:{ color:yellow }} b"),
      spanStyles("a [word]{font:{ size:2 }} b"),
    ];
    expect(colored).toHaveLength(1);
    expect(colored[0]).toMatch(/^word: --span--color: /);
    expect(highlighted).toHaveLength(1);
    expect(highlighted[0]).toContain("--span--background: ");
    expect(highlighted[0]).toContain("--span--highlight-text: var(--highlight--yellow--text, #1d1d1f)");
    expect(plain).toEqual([]);
  });
});

describe("headings of only their marks", () => {
  test.each([["## "], ["## #"], ["> ## "]])("%j shows its marks as typed", (doc) => {
    expect(lineClasses(doc)[1]).toContain("cm-raw-line");
  });

  test("a heading with text hides its marks and keeps no raw class", () => {
    expect(lineClasses("## Title")[1] ?? "").not.toContain("cm-raw-line");
  });
});

describe("hanging lists", () => {
  // Without a canvas a character counts as half an em.
  test.each([
    ["- one", 0.9 + 0.5],
    ["1. one", 1 + 0.5],
    ["- [ ] one", 1.2 + 0.5],
    ["1. [ ] one", 1 + 0.5 + 1.2 + 0.5],
  ])("%j hangs by its markers and the blanks after them", (doc, hang) => {
    expect(lineClasses(doc)[1]).toContain(`--hang: ${Math.round(hang * 10000) / 10000}em`);
  });
});

describe("own looks", () => {
  test("blocks with settings of their own, pictures in quotes among them, take the looks' class on every line", () => {
    const doc = "<!-- align:center -->\nCentred\ntext\n\n> words\n>\n> <!-- align:right -->\n> ![p](p.png)";
    const looks: BlockLooks = (key, settings) => ({ class: `own-${key}-${String(settings.align)}`, style: "" });
    const state = parsedToEnd(EditorState.create({ doc, extensions: [dialectLanguage(), blockLooks.of(looks)] }));
    const owned: number[] = [];
    buildDecorations(state, [{ from: 0, to: doc.length }], null).decorations.between(0, doc.length, (from, _to, deco) => {
      if (String((deco.spec as { class?: string }).class).includes("own-")) owned.push(state.doc.lineAt(from).number);
    });
    expect(owned).toEqual([2, 3, 8]);
  });
});

describe("deep nesting", () => {
  // The widgets a build over a whole text makes, by class.
  function widgets(doc: string): Record<string, number> {
    const { built } = buildOf(doc);
    const found: Record<string, number> = {};
    built.decorations.between(0, doc.length, (_from, _to, deco) => {
      const widget = deco.spec.widget;
      if (widget) found[widget.constructor.name] = (found[widget.constructor.name] ?? 0) + 1;
    });
    return found;
  }

  test("a line nested 10,000 bullets deep draws a bounded number of them, the rest as text", () => {
    const drawn = widgets("- ".repeat(10000) + "x");
    expect(drawn).toEqual({ BulletWidget: drawnDepth });
  });

  test("each line of a list nested deeper than drawn has a bounded indent", () => {
    const doc = Array.from({ length: 200 }, (_, depth) => `${"  ".repeat(depth)}- level ${depth}`).join("\n");
    const { built } = buildOf(doc);
    let longest = 0;
    built.decorations.between(0, doc.length, (_from, _to, deco) => {
      const parts = (deco.spec.widget as { parts?: unknown[] } | undefined)?.parts;
      if (parts) longest = Math.max(longest, parts.length);
    });
    expect(longest).toBe(drawnDepth);
  });
});
