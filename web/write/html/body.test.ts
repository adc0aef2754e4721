import { execFileSync } from "node:child_process";
import { Window } from "happy-dom";
import { describe, expect, it } from "vitest";
import parseBlocks from "../../document/blocks/blocks";
import { resolve } from "../../document/looks/looks";
import { bodyHtml } from "./body";
import { exportPicture } from "./pictures";

const looks = resolve();
const window = new Window();

// Markup reduced to what both renderers must agree on: element names, the attributes that carry
// meaning (href, src, alt, title, start, checked), and text with its blanks collapsed. Paragraphs
// directly in list items are unwrapped, since tight and loose lists differ only in them.
function normal(html: string): string {
  const root = window.document.createElement("div");
  root.innerHTML = html;
  const kept = ["href", "src", "alt", "title", "start", "checked", "type"];
  const walk = (node: Node): string => {
    if (node.nodeType === 3) return (node.textContent ?? "").replace(/\s+/g, " ");
    if (node.nodeType !== 1) return "";
    const element = node as unknown as Element;
    const name = element.tagName.toLowerCase();
    const inner = [...element.childNodes].map((child) => walk(child as unknown as Node)).join("");
    if (name === "p" && element.parentElement?.tagName === "LI") return inner;
    const attributes = kept
      .filter((key) => element.hasAttribute(key))
      .map((key) => ` ${key}="${key === "checked" ? "" : element.getAttribute(key)}"`)
      .join("");
    // cmark ends a code block's text with its last line feed, the block model does not.
    const isBlock = /^(p|h\d|li|blockquote|pre|th|td|figure|figcaption)$/.test(name) || element.parentElement?.tagName === "PRE";
    return `<${name}${attributes}>${isBlock ? inner.trim() : inner}</${name}>`;
  };
  return (
    [...root.childNodes]
      .map((child) => walk(child as unknown as Node))
      .join("")
      .replace(/\s*(<\/?(?:p|h\d|ul|ol|li|blockquote|pre|table|thead|tbody|tr|th|td|hr|div|figure)[ >])\s*/g, "$1")
      // Each run carries its own marks, so neighbouring runs repeat an element cmark writes once.
      .replace(/<\/(strong|em|del|code|u)><\1>/g, "")
      .trim()
  );
}

const cmark = (markdown: string) =>
  execFileSync("cmark-gfm", ["-e", "table", "-e", "strikethrough", "-e", "autolink", "-e", "tasklist", "--unsafe"], {
    input: markdown,
    encoding: "utf8",
  });
const ours = (markdown: string, pictures = new Map()) => bodyHtml(parseBlocks(markdown, { images: true }).blocks, { looks, pictures });

describe("body markup against cmark-gfm", () => {
  // Every block and inline kind of the dialect that CommonMark and GFM also have.
  it.each([
    ["ATX headings", "# One\n\n###### Six *em*"],
    ["a setext heading", "Title\n====="],
    ["a paragraph with a hard break", "one  \ntwo\\\nthree"],
    ["bold, italic, code and strikethrough", "**b** *i* `c<d>` ~~s~~ **b *bi***"],
    ["a link with a title-less target", "see [the site](https://a.example/x?y=1&z=2)"],
    ["a reference link", "[text][ref]\n\n[ref]: https://r.example"],
    ["an autolink", "<https://auto.example>"],
    ["an e-mail link", "[me](mailto:me@example.org)"],
    ["a relative link and an anchor", "[up](../a.md) and [here](#part)"],
    ["a bullet list", "- a\n- b\n  - c"],
    ["an ordered list starting at 3", "3. three\n4. four"],
    ["a loose list", "- a\n\n- b"],
    ["a list item with a second paragraph", "- a\n\n  more"],
    ["task items", "- [ ] open\n- [x] done"],
    ["a block quote with a list", "> quote\n>\n> - item"],
    ["a fenced code block with markup in it", "```js\nlet a = <b>;\n```"],
    ["an indented code block", "    code & more"],
    ["a rule", "a\n\n---\n\nb"],
    ["a table with a header", "| a | b |\n|---|:---:|\n| 1 | 2 |\n| 3 | 4 |"],
    ["entities and escapes", "a &amp; b &lt; c \\* d"],
  ])("%s", (_, markdown) => {
    expect(normal(ours(markdown))).toBe(normal(cmark(markdown)));
  });

  // Where the dialect adds to CommonMark, or renders a block its own way.
  it.each([
    ["underline is an element of its own", "a <u>b</u> c", "<p>a <u>b</u> c</p>"],
    ["a colour span", "[hi]{color:red}", '<p><span style="color: #'],
    ["HTML in a paragraph is text, never markup", "a <script>alert(1)</script> b", "<p>a alert(1) b</p>"],
    ["an HTML block is kept as text", "<div onclick=x>\nhi\n</div>", "<p>&lt;div onclick=x&gt;<br>\nhi<br>\n&lt;/div&gt;</p>"],
    ["a picture that is missing shows its alt text", "![a cat](cat.png)", "<p>a cat</p>"],
    ["columns of one dash fit their text", "| a | b |\n|-|---|\n| 1 | 2 |", "<colgroup><col><col style="],
    ["a settings line is no text", "<!-- lumisoria v1 text:{ font:{ size:12 } } -->\n\nbody", "<p>body</p>"],
  ])("%s", (_, markdown, expected) => {
    expect(ours(markdown)).toContain(expected);
  });

  it("a picture becomes a figure with its data, alt text, width and caption", () => {
    const png = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, 40, 0, 0, 0, 30]);
    const html = ours('![a cat](cat.png "Our cat")', new Map([["cat.png", exportPicture(png)!]]));
    expect(html).toMatch(
      /^<figure><img src="data:image\/png;base64,[A-Za-z0-9+/=]+" alt="a cat" width="40"><figcaption>Our cat<\/figcaption><\/figure>$/,
    );
  });

  it("a picture that wraps text opens a wrapping block that a table, code, quote or rule closes", () => {
    const png = exportPicture(
      Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, 8, 0, 0, 0, 8]),
    )!;
    const markdown =
      "<!-- wrap:text align:right -->\n![a](p.png)\n\nbeside\n\n---\n\nafter\n\n<!-- wrap:text align:left -->\n![b](p.png)\n\nend";
    const html = ours(markdown, new Map([["p.png", png]]));
    const shape = html.replace(/<img[^>]*>/g, "<img>").replace(/ style="[^"]*"/g, "");
    expect(shape).toBe(
      [
        '<div class="wrapping">',
        '<figure class="wrap wrap-right"><img></figure>',
        "<p>beside</p>",
        "</div>",
        "<hr>",
        "<p>after</p>",
        '<div class="wrapping">',
        '<figure class="wrap wrap-left"><img></figure>',
        "<p>end</p>",
        "</div>",
      ].join("\n"),
    );
  });
});
