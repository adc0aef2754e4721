// @vitest-environment happy-dom
import { describe, expect, test } from "vitest";
import { dialectParser } from "../document";
import { toMarkdown } from "./toMarkdown";

const md = (html: string) => toMarkdown(new DOMParser().parseFromString(`<body>${html}</body>`, "text/html").body);

// The block and inline node names the dialect reads in a text, outermost first.
function shape(text: string): string {
  const names: string[] = [];
  dialectParser.parse(text).iterate({
    enter: (node) => {
      if (node.name !== "Document" && !/Mark$|^(URL|LinkTitle|SpanSettings|Escape|TableDelimiter)$/.test(node.name)) names.push(node.name);
    },
  });
  return names.join(" ");
}

describe("lists and empty paragraphs", () => {
  test("a list whose second item ends in two empty paragraphs becomes two lists two blank pairs apart", () => {
    expect(md("<ol start='3'><li>a</li><li>b<p></p><p></p></li><li>c</li></ol>")).toBe("3. a\n4. b\n\n\n\n\n\n5. c\n");
  });

  test("empty paragraphs between blocks each add a blank pair; at the end they go", () => {
    expect(md("<p></p><p>one</p><p></p><p>two</p><p></p><p></p>")).toBe("\n\none\n\n\n\ntwo\n");
  });

  test("a body of nothing but empty paragraphs gives the empty string", () => {
    expect(md("<p></p><p> </p><p><br></p>")).toBe("");
  });
});

describe("tables", () => {
  test("a table without a header row takes its first row as header, a ragged row is padded, a pipe stays in its cell", () => {
    const text = md("<table><tr><td>a</td><td>b</td></tr><tr><td>x | y</td></tr></table>");
    expect(text).toBe("| a | b |\n| --- | --- |\n| x \\| y |  |\n");
    expect(shape(text)).toBe("Table TableHeader TableCell TableCell TableRow TableCell");
  });

  test("a backslash before a pipe in a cell stays text, and so does the pipe", () => {
    const text = md("<table><tr><th>a\\|b</th><th>c</th></tr></table>");
    expect(text).toBe("| a\\\\\\|b | c |\n| --- | --- |\n");
    expect(shape(text)).toBe("Table TableHeader TableCell TableCell");
  });

  test("every alignment is written with three dashes", () => {
    const cells = ["left", "right", "center", ""].map((align) => `<th align="${align}">h</th>`).join("");
    expect(md(`<table><tr>${cells}</tr></table>`).split("\n")[1]).toBe("| :--- | ---: | :---: | --- |");
  });

  test("blocks inside a cell become its text on one line", () => {
    expect(md("<table><tr><th>h</th></tr><tr><td><p>one</p><ul><li>two</li></ul></td></tr></table>")).toBe("| h |\n| --- |\n| one two |\n");
  });
});

describe("pictures", () => {
  test.each([
    [
      "a picture paragraph and its caption become one picture titled by the caption",
      `<p><img src="a.png" alt="A"></p><p class="caption">The chart</p>`,
      `![A](a.png "The chart")\n`,
    ],
    ["a caption after a paragraph with text stays a paragraph", `<p>Text</p><p class="caption">Not one</p>`, "Text\n\nNot one\n"],
    [
      "a lone picture inside a link becomes a picture without the link",
      `<p><a href="https://x.org"><img src="a.png" alt=""></a></p>`,
      "![](a.png)\n",
    ],
    [
      "a floating picture with a width gets its settings comment",
      `<p><img src="a.png" data-wrap="left" data-width="120"></p>`,
      "<!-- align:left wrap:text width:120 -->\n![](a.png)\n",
    ],
    ["a source with spaces is enclosed", `<p><img src="my pic (1).png" alt="a [b]"></p>`, "![a \\[b\\]](<my pic (1).png>)\n"],
  ])("%s", (_, html, text) => {
    expect(md(html)).toBe(text);
  });
});

describe("colour spans", () => {
  test.each([
    [
      "red text in bold puts the span outside the emphasis",
      `<p><strong><span style="color:#d70015">hot</span></strong></p>`,
      "[**hot**]{color:red}\n",
    ],
    [
      "two red words a space apart become one span",
      `<p><span data-color="red">a</span> <span data-color="red">b</span></p>`,
      "[a b]{color:red}\n",
    ],
    [
      "white on a blue highlight keeps only the background",
      `<p><span data-color="#ffffff" data-background="blue">w</span></p>`,
      "[w]{background:{ color:blue }}\n",
    ],
    [
      "white on a yellow highlight keeps both",
      `<p><span data-color="#ffffff" data-background="yellow">w</span></p>`,
      "[w]{color:#ffffff background:{ color:yellow }}\n",
    ],
    [
      "near-black text and near-white backgrounds give no span",
      `<p><span style="color:rgb(40,40,40); background-color:#fafafa">n</span></p>`,
      "n\n",
    ],
    ["a mark is a yellow highlight", `<p><mark>m</mark></p>`, "[m]{background:{ color:yellow }}\n"],
    [
      "the same colour inside a span adds nothing",
      `<p><span data-color="red">a <span data-color="red">b</span></span></p>`,
      "[a b]{color:red}\n",
    ],
  ])("%s", (_, html, text) => {
    expect(md(html)).toBe(text);
  });
});

describe("escaping", () => {
  test.each([
    ["1. not a list", "Paragraph"],
    ["# not a heading", "Paragraph"],
    ["- not an item", "Paragraph"],
    ["> not a quote", "Paragraph"],
    ["a *b* _c_ `d` ~~e~~ [f](g) <b>", "Paragraph"],
    ["===", "Paragraph"],
  ])("%j reads back as the same text", (text, expected) => {
    const written = md(`<p>${text.replace(/</g, "&lt;")}</p>`);
    expect(shape(written)).toBe(expected);
  });

  test.each([
    ["an entity", "&amp;copy; stays", "\\&copy; stays"],
    ["sub- and superscript", "H~2~O and x^2^", "H\\~2\\~O and x\\^2\\^"],
    ["emoji names, one after another", ":smile:wink:", "\\:smile\\:wink:"],
    ["placeholders", "{{title}}", "\\{\\{title}}"],
    ["a word with an inner underscore", "snake_case", "snake_case"],
  ])("%s are escaped", (_, html, text) => {
    expect(md(`<p>${html}</p>`)).toBe(text + "\n");
  });
});

describe("links and inline marks", () => {
  test.each([
    ["http", `<a href="https://x.org/a(b)">x</a>`, "[x](https://x.org/a\\(b\\))"],
    ["mail", `<a href="mailto:a@b.c">mail</a>`, "[mail](mailto:a@b.c)"],
    ["a fragment", `<a href="#part">part</a>`, "[part](#part)"],
    ["javascript", `<a href="javascript:alert(1)">click</a>`, "click"],
    ["a hidden javascript scheme", `<a href="java&#9;script:alert(1)">click</a>`, "click"],
    ["file", `<a href="file:///etc/passwd">f</a>`, "f"],
    ["data", `<a href="data:text/html,x">d</a>`, "d"],
    ["no address", `<a name="x">anchor</a>`, "anchor"],
  ])("a %s link", (_, html, text) => {
    expect(md(`<p>${html}</p>`)).toBe(text + "\n");
  });

  test.each([
    ["underline", "<u>u</u>", "<u>u</u>"],
    ["underline inside a link stays out", `<a href="https://x.org"><u>u</u></a>`, "[u](https://x.org)"],
    ["strikethrough", "<s>gone</s> <del> </del>", "~~gone~~"],
    ["a checkbox", `<ul><li><input type="checkbox" checked>done</li><li><input type="checkbox">open</li></ul>`, "- [x] done\n- [ ] open"],
    ["typed task boxes", "<ul><li>☐ open</li><li>☑ done</li></ul>", "- [ ] open\n- [x] done"],
    ["a code block with backticks in it", "<pre>a ``` b</pre>", "````\na ``` b\n````"],
    ["bold in a heading", "<h2><b>Bold</b> head<br>line</h2>", "## Bold head line"],
  ])("%s", (_, html, text) => {
    expect(md(html.startsWith("<") && !/^<(u|a|s)\b/.test(html) ? html : `<p>${html}</p>`)).toBe(text + "\n");
  });
});
