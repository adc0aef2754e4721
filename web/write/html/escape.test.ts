import { Window } from "happy-dom";
import { describe, expect, it } from "vitest";
import parseBlocks from "../../document/blocks/blocks";
import { resolve } from "../../document/looks/looks";
import { noMarks } from "../../document/runs/runs";
import { bodyHtml } from "./body";
import htmlDocument, { keptHeadHtml } from "./document";
import { escapeHtml, safeHref } from "./escape";
import { exportPicture } from "./pictures";

const looks = resolve();
const window = new Window();
const png = exportPicture(
  Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, 4, 0, 0, 0, 4]),
)!;

// The markup as a browser reads it.
function parsed(html: string): Element {
  const root = window.document.createElement("div");
  root.innerHTML = html;
  return root as unknown as Element;
}

// Nothing a document holds may add an element, an attribute or a handler of its own.
function expectInert(root: Element, allowed: string[]) {
  for (const element of root.querySelectorAll("*")) {
    expect(allowed).toContain(element.tagName.toLowerCase());
    for (const attribute of element.getAttributeNames())
      expect(attribute).toMatch(/^(href|src|alt|title|style|class|width|start|type|disabled|checked)$/);
  }
}

const body = (markdown: string) =>
  bodyHtml(parseBlocks(markdown, { images: true }).blocks, {
    looks,
    pictures: new Map([
      ["p.png", png],
      ["x.png", png],
    ]),
  });

describe("escaping", () => {
  it("escapes the four characters that end a text or an attribute", () => {
    expect(escapeHtml(`<a href="x">&amp;</a>`)).toBe("&lt;a href=&quot;x&quot;&gt;&amp;amp;&lt;/a&gt;");
  });

  it.each([
    ["alt", '![" onerror="alert(1)](p.png)', "img", "alt", '" onerror="alert(1)'],
    ["alt of an inline picture", 'a ![x"><script>alert(1)</script>](p.png) b', "img", "alt", 'x"><script>alert(1)</script>'],
    ["title", '![a](p.png "\\" onload=\\"alert(1)")', "figcaption", null, '" onload="alert(1)'],
    ["title of an inline picture", 'a ![a](x.png "x\\"><svg onload=alert(1)>") b', "img", "title", 'x"><svg onload=alert(1)>'],
    ["href", '[a](https://x.example/?q="><script>)', "a", "href", 'https://x.example/?q="><script>'],
    ["link text", "[\\<img src=x onerror=alert(1)\\>](https://x.example)", "a", null, "<img src=x onerror=alert(1)>"],
    ["code", "`</code><script>`", "code", null, "</code><script>"],
    ["table cell", '| a |\n|---|\n| <b onclick=x>b</b> & " |', "td", null, 'b & "'],
  ])("a hostile %s stays one value", (_, markdown, tag, attribute, value) => {
    const root = parsed(body(markdown));
    expectInert(root, ["p", "figure", "figcaption", "img", "a", "code", "table", "thead", "tbody", "tr", "th", "td", "colgroup", "col"]);
    const element = root.querySelector(tag)!;
    expect(attribute ? element.getAttribute(attribute) : element.textContent).toBe(value);
  });

  it("own settings reach a style attribute as one value", () => {
    const markdown = '<!-- font:{ family:"x\\"><img src=x onerror=alert(1)>" } color:red -->\nhostile';
    const root = parsed(body(markdown));
    expectInert(root, ["p"]);
    const style = root.querySelector("p")!.getAttribute("style")!;
    expect(style).toContain("font-family: ");
    expect(style).not.toMatch(/[<>]/);
  });

  it.each([
    ["javascript:alert(1)", null],
    ["JaVaScRiPt:alert(1)", null],
    ["java\tscript:alert(1)", null],
    ["  javascript:alert(1)", null],
    ["\u0001javascript:alert(1)", null],
    ["data:text/html,<script>alert(1)</script>", null],
    ["vbscript:msgbox", null],
    ["file:///etc/passwd", null],
    ["lumisoria://app/__cmd/write_file", null],
    ["https://a.example", "https://a.example"],
    ["HTTP://a.example", "HTTP://a.example"],
    ["mailto:me@example.org", "mailto:me@example.org"],
    ["../notes/a.md", "../notes/a.md"],
    ["a.md?x=1:2", "a.md?x=1:2"],
    ["#part", "#part"],
  ])("the link %j is kept as %j", (href, kept) => {
    expect(safeHref(href)).toBe(kept);
    const root = parsed(body(`[text](<${href}>)`));
    const link = root.querySelector("a");
    expect(link?.getAttribute("href") ?? null).toBe(kept === null ? null : kept);
    expect(root.textContent).toContain("text");
  });

  it.each([
    ["red; background: url(https://x.example)", null],
    ["#abc", "#abc"],
    ["#12345g", null],
    ["red", "#"],
  ])("a run colour %j reaches the style as %j", (color, kept) => {
    const run = { ...noMarks, text: "a", color, background: color };
    const html = bodyHtml([{ type: "paragraph", runs: [run], from: 0 }], { looks });
    if (kept) expect(html).toContain(`color: ${kept}`);
    else expect(html).toBe("<p>a</p>");
  });

  it("rebuilds the kept head from name/content pairs, so no refresh or script survives", () => {
    const head = keptHeadHtml({
      title: "</title><script>alert(1)</script>",
      meta: [
        ['x" http-equiv="refresh', "0; url=https://x.example"],
        ["description", '"><script>alert(2)</script>'],
        ["viewport", "width=10"],
      ],
    });
    const document = new window.DOMParser().parseFromString(`<head>${head}</head>`, "text/html");
    expect(document.querySelectorAll("script").length).toBe(0);
    expect(document.querySelector("meta[http-equiv]")).toBeNull();
    expect(document.title).toBe("</title><script>alert(1)</script>");
    expect([...document.querySelectorAll("meta")].map((meta) => [meta.getAttribute("name"), meta.getAttribute("content")])).toEqual([
      ['x" http-equiv="refresh', "0; url=https://x.example"],
      ["description", '"><script>alert(2)</script>'],
    ]);
  });

  it("a file's name becomes its title as text, and a family name cannot close the style sheet", () => {
    const html = htmlDocument(parseBlocks("a"), "</title><script>x</script>", "a", {
      fontNames: { text: "</style><script>alert(1)</script>" },
    });
    const document = new window.DOMParser().parseFromString(html, "text/html");
    expect(document.querySelectorAll("script").length).toBe(0);
    expect(document.title).toBe("</title><script>x</script>");
    expect(document.querySelectorAll("style").length).toBe(1);
  });
});
