import { describe, expect, it } from "vitest";
import { syntaxTree } from "@codemirror/language";
import type { EditorView } from "@codemirror/view";
import { bareView } from "../core/testing";
import { insertImages, relinkImages, setImagePath, setImageText } from "./pictures";
import { deletePicture, dropPicture } from "./edit";
import { markupOf, pathInMarkup, pictureAt, pictureOfNode } from "./model";
import { placeAt } from "./drop";
import { caretSide } from "./marks";
import { pointsOf, resizedWidth, setPictureSettings } from "./resize";
import { pictureShade, themedPath } from "./theme";
import { inkUrl, isInk, maybeInk } from "./ink";

const textOf = (view: EditorView) => view.state.doc.toString();
const caret = (view: EditorView) => view.state.selection.main.head;

function picturesOf(text: string) {
  const view = bareView(text);
  const found: { path: string; alt: string; title: string; isInline: boolean; isCell: boolean }[] = [];
  syntaxTree(view.state).iterate({
    enter(node) {
      if (node.name !== "Image") return;
      const picture = pictureOfNode(view.state, node.node);
      if (picture)
        found.push({ path: picture.path, alt: picture.alt, title: picture.title, isInline: picture.isInline, isCell: picture.isCell });
    },
  });
  return found;
}

describe("which pictures are block pictures", () => {
  it.each([
    ["alone on its line", "![a](p.png)", false],
    ["alone in a quote", "> ![a](p.png)", false],
    ["with blanks after it", "![a](p.png)  ", false],
    ["in a list item", "- ![a](p.png)", true],
    ["with text before it", "See ![a](p.png)", true],
    ["in a link", "[![a](p.png)](https://x.org)", true],
    ["in a table cell", "| a |\n|---|\n| ![a](p.png) |", true],
  ])("a picture %s is inline: %s", (_, text, isInline) => {
    expect(picturesOf(text).map((picture) => picture.isInline)).toEqual([isInline]);
  });

  it("reads decoded paths, unescaped alt texts and titles, and tells cell pictures", () => {
    expect(picturesOf('![a \\] b](<my pic.png> "The \\"title\\"")')).toEqual([
      { path: "my pic.png", alt: "a ] b", title: 'The "title"', isInline: false, isCell: false },
    ]);
    expect(picturesOf("![](a%20b.png)")[0].path).toBe("a b.png");
    expect(picturesOf("| a | b |\n|---|---|\n| [![x](p.png)](u) | t ![y](q.png) |").map((picture) => picture.isCell)).toEqual([
      true,
      false,
    ]);
    expect(picturesOf("![no destination]")).toEqual([]);
  });
});

describe("picture markup", () => {
  it("encodes paths with blanks, parentheses and brackets, and escapes alt texts and titles", () => {
    expect(pathInMarkup("My Photo (1).png")).toBe("My%20Photo%20%281%29.png");
    expect(pathInMarkup("assets/plain.png")).toBe("assets/plain.png");
    expect(markupOf({ alt: "a]b\\", path: "x y.png", title: 'say "hi"' })).toBe('![a\\]b\\\\](x%20y.png "say \\"hi\\"")');
  });

  it("keeps the URL text as it stands when only the title changes", () => {
    const view = bareView("![alt](<my pic.png>)");
    setImageText(view, "title", "New");
    expect(textOf(view)).toBe('![alt](<my pic.png> "New")');
    setImageText(view, "alt", "other [x]");
    expect(textOf(view)).toBe('![other \\[x\\]](<my pic.png> "New")');
  });
});

describe("picture commands", () => {
  it("inserts pictures inline among text and as blocks on an empty line", () => {
    const inline = bareView("ab");
    insertImages(inline, ["p.png", "q r.png"], { kind: "inline", pos: 1 });
    expect(textOf(inline)).toBe("a![](p.png)![](q%20r.png)b");
    expect(caret(inline)).toBe(textOf(inline).indexOf("b"));
    const block = bareView("Before\n\nAfter");
    insertImages(block, ["p.png", "q.png"], { pos: 7 });
    expect(textOf(block)).toBe("Before\n\n![](p.png)\n\n![](q.png)\n\nAfter");
  });

  it("points one picture to a new path and relinks every picture by its decoded path", () => {
    const view = bareView("![a](old.png)\n\n![b](my%20pic.png) ![c](my%20pic.png)");
    expect(setImagePath(view, 2, "assets/new name.png")).toBe(true);
    expect(textOf(view)).toBe("![a](assets/new%20name.png)\n\n![b](my%20pic.png) ![c](my%20pic.png)");
    expect(relinkImages(view, new Map([["my pic.png", "assets/my-pic.png"]]))).toBe(2);
    expect(textOf(view)).toBe("![a](assets/new%20name.png)\n\n![b](assets/my-pic.png) ![c](assets/my-pic.png)");
  });

  it.each([
    ["an inline picture by its range", "a ![x](p.png) b", 3, "a  b", 2],
    ["a block picture with the blank line after it", "One\n\n![x](p.png)\n\nTwo", 6, "One\n\nTwo", 5],
    ["a block picture followed by text", "One\n\n![x](p.png)\nTwo", 6, "One\n\nTwo", 5],
    // The caret keeps off the hidden blank line the removal leaves at the end.
    ["the last picture with the line break before it", "One\n\n![x](p.png)", 6, "One\n", 3],
    ["the only picture of the text", "![x](p.png)", 1, "", 0],
  ])("deletes %s", (_, text, position, after, at) => {
    const view = bareView(text);
    expect(deletePicture(view, position)).toBe(true);
    expect(textOf(view)).toBe(after);
    expect(caret(view)).toBe(at);
  });

  it("finds the picture around a position", () => {
    const view = bareView("Text ![a](p.png) more");
    expect(pictureAt(view.state, 8)?.path).toBe("p.png");
    expect(pictureAt(view.state, 1)).toBeNull();
  });
});

describe("drop places", () => {
  const text = "Text here.\n\n![a](p.png)\n\n```\ncode\n```\n\n| a |\n|---|\n| b |\n";
  it.each([
    ["a line with text takes the picture among it", 4, { kind: "inline", pos: 4 }],
    ["a blank line takes it as a block", 11, { kind: "line", pos: 11 }],
    ["a line with a block picture puts it after the block", 15, { kind: "after", pos: 23 }],
    ["the start of that line puts it before", 12, { kind: "before", pos: 12 }],
    ["code puts it after the code block", 30, { kind: "after", pos: 37 }],
    ["the delimiter row of a table puts it after the table", 47, { kind: "after", pos: 56 }],
    ["a table row takes it in its cell", 53, { kind: "inline", pos: 53 }],
  ])("%s", (_, position, place) => {
    expect(placeAt(bareView(text).state, position)).toEqual(place);
  });

  it("inserts before and after a block, kept apart by a blank line", () => {
    const before = bareView("![a](p.png)\n");
    insertImages(before, ["q.png"], { kind: "before", pos: 0 });
    expect(textOf(before)).toBe("![](q.png)\n\n![a](p.png)\n");
    const after = bareView("![a](p.png)\n");
    insertImages(after, ["q.png"], { kind: "after", pos: 11 });
    expect(textOf(after)).toBe("![a](p.png)\n\n![](q.png)\n");
    expect(caret(after)).toBe(23);
  });
});

describe("resizing block pictures", () => {
  it("keeps the width between 16 px and the line's content, the distance counting twice in a centred line", () => {
    expect([resizedWidth(200, 50, 1, 600), resizedWidth(200, 50, -1, 600), resizedWidth(200, 50, 2, 600)]).toEqual([250, 150, 300]);
    expect([resizedWidth(200, -500, 1, 600), resizedWidth(200, 900, 1, 600)]).toEqual([16, 600]);
    expect([pointsOf(300), pointsOf(4)]).toEqual([225, 8]);
  });

  it("writes the width into the picture's settings comment and leaves other blocks alone", () => {
    const view = bareView("Text\n\n![a](p.png)\n");
    expect(setPictureSettings(view, 0, { width: 100 })).toBe(false);
    expect(setPictureSettings(view, 7, { width: 225 })).toBe(true);
    const text = textOf(view);
    expect(text).toBe("Text\n\n<!-- width:225 -->\n![a](p.png)\n");
    expect(setPictureSettings(view, text.indexOf("!["), { width: null })).toBe(true);
    expect(textOf(view)).toBe("Text\n\n![a](p.png)\n");
  });
});

describe("moving and copying pictures", () => {
  const at = (view: EditorView, position: number) => pictureAt(view.state, position)!;

  it("moves an inline picture among the text, the caret after it", () => {
    const view = bareView("a ![x](p.png) b c");
    expect(dropPicture(view, at(view, 3), { kind: "inline", pos: 16 }, false)).toBe(true);
    expect(textOf(view)).toBe("a  b ![x](p.png)c");
    expect(caret(view)).toBe(16);
  });

  it("moves a block picture with its settings comment, without its quote marks", () => {
    const view = bareView("> <!-- width:100 -->\n> ![x](p.png)\n\nOne\n\nTwo");
    expect(dropPicture(view, at(view, 25), { kind: "after", pos: textOf(view).indexOf("One") + 3 }, false)).toBe(true);
    expect(textOf(view)).toBe("One\n\n<!-- width:100 -->\n![x](p.png)\n\nTwo");
  });

  it("does nothing for a move onto the picture's own place, and copies it next to itself with Alt", () => {
    const view = bareView("One\n\n![x](p.png)\n\nTwo");
    expect(dropPicture(view, at(view, 6), { kind: "after", pos: 16 }, false)).toBe(false);
    expect(textOf(view)).toBe("One\n\n![x](p.png)\n\nTwo");
    expect(dropPicture(view, at(view, 6), { kind: "after", pos: 16 }, true)).toBe(true);
    expect(textOf(view)).toBe("One\n\n![x](p.png)\n\n![x](p.png)\n\nTwo");
  });
});

describe("the caret beside a block picture", () => {
  it.each([
    ["before it", 5, { line: 5, side: "start" }],
    ["after it", 16, { line: 5, side: "end" }],
    ["inside its markup", 8, null],
    ["in the text", 2, null],
  ])("%s", (_, position, expected) => {
    const view = bareView("One\n\n![x](p.png)\n\nTwo");
    view.dispatch({ selection: { anchor: position } });
    expect(caretSide(view.state)).toEqual(expected);
  });
});

describe("the picture a block shows in the current shade", () => {
  const on = { separate: true, light: "*", dark: "*.dark" };
  it.each([
    ["dark, by the user's pattern", "assets/a.png", {}, "dark", on, "assets/a.dark.png"],
    ["light, whose pattern is the file itself", "assets/a.png", {}, "light", on, "assets/a.png"],
    ["variants switched off", "assets/a.png", {}, "dark", { separate: false }, "assets/a.png"],
    ["the picture's own settings keep one file", "a.png", { theme: { separate: "none" } }, "dark", on, "a.png"],
    ["the picture's own pattern", "a.png", { theme: { separate: "custom", dark: "night-*" } }, "dark", on, "night-a.png"],
    ["an own pattern climbing out of the folder", "a.png", { theme: { separate: "custom", dark: "../*" } }, "dark", on, "a.png"],
    ["an own pattern climbing out, percent-encoded", "a.png", { theme: { separate: "custom", dark: "%2e%2e/*" } }, "dark", on, "a.png"],
    ["an absolute picture", "/home/u/a.png", {}, "dark", on, "/home/u/a.png"],
    ["a picture on the web", "https://example.com/a.png", {}, "dark", on, "https://example.com/a.png"],
  ] as const)("%s", (_, path, settings, theme, images, expected) => {
    expect(themedPath(path, settings, { theme, images })).toBe(expected);
  });

  it("follows the theme the window draws its text in", () => {
    expect([pictureShade("dark"), pictureShade("light"), pictureShade("auto")]).toEqual(["dark", "light", "light"]);
  });
});

describe("ink pictures", () => {
  const svg = (body: string) => `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8">${body}</svg>`;
  it.each([
    ["a black icon", svg('<path fill="#000" d="M0 0h8v8z"/>'), true],
    [
      "dark greys in attributes, styles and a style sheet",
      svg('<style>.a{stroke: #333 !important}</style><path style="fill:rgb(40, 40, 50)" stroke="#1118"/>'),
      true,
    ],
    ["no colour at all, or only passed-over ones", svg('<path fill="none" stroke="currentColor" d="M0 0"/>'), true],
    ["a red fill", svg('<path fill="#e00" d="M0 0"/>'), false],
    ["a light grey", svg('<path fill="rgb(120,120,120)"/>'), false],
    ["a dark but tinted colour", svg('<path fill="#004"/>'), false],
    ["a gradient", svg('<linearGradient id="g"/><path fill="url(#g)"/>'), false],
    ["an embedded picture", svg('<image href="a.png"/>'), false],
    ["a colour by name other than black", svg('<path fill="navy"/>'), false],
    ["no SVG", "<html><body>black</body></html>", false],
  ])("%s: %s", (_, text, expected) => {
    expect(isInk(text)).toBe(expected);
  });

  it("writes the mask address with quotes, backslashes and line breaks escaped", () => {
    expect(inkUrl('data:image/svg+xml,<svg a="1">\\\n')).toBe('url("data:image/svg+xml,<svg a=\\22 1\\22 >\\5c \\a ")');
    expect([maybeInk("icons/A.SVG", "blob:x"), maybeInk("a.png", "data:image/svg+xml;base64,AA"), maybeInk("a.png", "blob:y")]).toEqual([
      true,
      true,
      false,
    ]);
  });
});
