// @vitest-environment happy-dom
import { describe, expect, test } from "vitest";
import { strToU8 } from "fflate";
import { importDocument } from "./dispatch";
import { cleanSvg } from "./svg";
import { useXmlDom } from "./testDocx";

await useXmlDom();

const svg = (inner: string, attributes = "") =>
  `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"${attributes}>${inner}</svg>`;
const cleaned = (text: string) => new TextDecoder().decode(cleanSvg(strToU8(text))!);

describe("SVGs taken in keep their drawing and lose what runs", () => {
  test.each([
    ["a handler on the root", svg(`<circle r="4"/>`, ` onload="alert(1)"`), /onload/],
    ["a script element", svg(`<script>alert(1)</script><circle r="4"/>`), /script|alert/],
    ["a handler on a shape, in any case", svg(`<circle r="4" OnClick="alert(1)"/>`), /onclick|alert/i],
    ["a script link", svg(`<a href="javascript:alert(1)"><circle r="4"/></a>`), /javascript/],
    ["an xlink to another file", svg(`<use xlink:href="file:///etc/passwd#x"/><circle r="4"/>`), /passwd/],
    ["foreign markup", svg(`<foreignObject><iframe src="x"/></foreignObject><circle r="4"/>`), /foreignObject|iframe/i],
    ["an animation that sets a link", svg(`<a><set attributeName="href" to="javascript:alert(1)"/><circle r="4"/></a>`), /javascript|<set/],
  ])("%s", (_, text, gone) => {
    const kept = cleaned(text);
    expect(kept).not.toMatch(gone);
    expect(kept).toMatch(/<circle r="4"\/>/);
  });

  test("references within the drawing stay", () => {
    expect(cleaned(svg(`<defs><circle id="c" r="4"/></defs><use href="#c"/>`))).toContain(`href="#c"`);
  });

  test("a document type declaring entities is refused; bytes that are no SVG are not kept", () => {
    expect(() => cleanSvg(strToU8(`<!DOCTYPE svg [<!ENTITY a "a">]>${svg("&a;")}`))).toThrow();
    expect(cleanSvg(strToU8("<html/>"))).toBeNull();
  });

  test("an inline SVG of an imported page is kept without its handler", async () => {
    const page = `<body><p><svg viewBox="0 0 1 1" aria-label="Dot" onload="fetch('x')"><circle r="1"/></svg></p></body>`;
    const result = await importDocument(strToU8(page), "page.html");
    expect(result.text).toBe("![Dot](assets/image.svg)\n");
    const kept = new TextDecoder().decode(result.images.get("assets/image.svg"));
    expect(kept).toContain("<circle");
    expect(kept).not.toMatch(/onload|fetch/);
  });
});
