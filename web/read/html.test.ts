// @vitest-environment happy-dom
import { describe, expect, test } from "vitest";
import { importDocument } from "./dispatch";
import { pngOf } from "./testDocx";

const encode = (text: string) => new TextEncoder().encode(text);
const imported = (page: string | Uint8Array) => importDocument(typeof page === "string" ? encode(page) : page, "page.html");

describe("decoding", () => {
  // "café über" in windows-1252.
  const western = [0x63, 0x61, 0x66, 0xe9, 0x20, 0xfc, 0x62, 0x65, 0x72];
  const page = (meta: string, text: number[], bom: number[] = []) =>
    new Uint8Array([...bom, ...encode(`<html><head>${meta}</head><body><p>`), ...text, ...encode("</p></body></html>")]);

  test.each([
    ["a meta charset of windows-1252", page(`<meta charset="windows-1252">`, western), "café über"],
    ["an http-equiv charset", page(`<meta http-equiv="Content-Type" content="text/html; charset=windows-1252">`, western), "café über"],
    ["an unknown charset, read as UTF-8", page(`<meta charset="x-unknown">`, [...encode("café über")]), "café über"],
    [
      "a byte-order mark before a contrary meta charset",
      page(`<meta charset="windows-1252">`, [...encode("café über")], [0xef, 0xbb, 0xbf]),
      "café über",
    ],
  ])("%s", async (_, bytes, text) => {
    expect((await imported(bytes)).text).toBe(text + "\n");
  });
});

describe("lost features", () => {
  test.each([
    ["only colour styles", `<p><span style="color: red; background-color: #ffd60a">a</span></p>`, []],
    ["a font size", `<p><span style="font-size: 20px">a</span></p>`, ["styles"]],
    [
      "a style sheet, a script and a video",
      `<style>p{}</style><p>a</p><script>x()</script><video src="v.mp4"></video>`,
      ["styles", "media", "scripts"],
    ],
    ["a canvas", `<p>a</p><canvas></canvas>`, ["images"]],
  ])("a foreign page with %s", async (_, body, lost) => {
    const result = await imported(`<html><head></head><body>${body}</body></html>`);
    expect(result.lost).toEqual(lost);
    expect(result.text).toBe(body.includes("color: red") ? "[a]{color:red background:{ color:yellow }}\n" : "a\n");
  });

  test("a page the program exported reopens with its wrapped pictures and reports nothing", async () => {
    const page =
      `<html><head><meta name="Generator" content="Lumisoria"><style>.wrap{float:right}</style></head><body>` +
      `<div class="wrapping"><figure class="wrap wrap-right"><img src="assets/a.png" alt="A"></figure><p>Beside it.</p></div></body></html>`;
    const result = await imported(page);
    expect(result.lost).toEqual([]);
    expect(result.text).toBe("<!-- align:right wrap:text -->\n![A](assets/a.png)\n\nBeside it.\n");
  });
});

describe("pictures", () => {
  const base64 = btoa(String.fromCharCode(...pngOf(4, 3)));

  test("an inline SVG and a data-address PNG become picture files; a broken data address loses its picture silently", async () => {
    const result = await imported(
      `<body><p><svg viewBox="0 0 1 1" aria-label="Dot"><circle r="1"/></svg></p>` +
        `<p><img src="data:image/png;base64,${base64.slice(0, 10)}\n${base64.slice(10)}" alt="P"></p><p><img src="data:image/png;base64,@@@"></p></body>`,
    );
    expect(result.text).toBe("![Dot](assets/image.svg)\n\n![P](assets/image.png)\n");
    expect(new TextDecoder().decode(result.images.get("assets/image.svg"))).toMatch(/^<svg[^>]*xmlns="http:\/\/www.w3.org\/2000\/svg"/);
    expect(result.images.get("assets/image.png")).toEqual(pngOf(4, 3));
    expect(result.lost).toEqual([]);
  });

  test.each([
    ["https://example.org/a.png", true],
    ["pics/a.png", true],
    // A ".." leads out when the folder before it is a link to elsewhere.
    ["./pics/../a.png", false],
    ["../a.png", false],
    ["pics/../../a.png", false],
    ["pics?/../../a.png", false],
    ["pics#/../../a.png", false],
    ["..%2fa.png", false],
    ["java\tscript:a.png", false],
    ["pics/%2e%2e/%2e%2e/a.png", false],
    ["/etc/a.png", false],
    ["file:///etc/a.png", false],
    ["\\\\server\\a.png", false],
    ["javascript:alert(1)", false],
  ])("a picture source %s is kept: %s", async (source, isKept) => {
    const result = await imported(`<body><p><img src="${source}" alt="x"></p></body>`);
    expect(result.text).toBe(isKept ? `![x](${source})\n` : "");
    expect(result.lost).toEqual(isKept ? [] : ["images"]);
  });

  test("a width in points becomes the picture's width", async () => {
    expect((await imported(`<body><p><img src="a.png" style="width: 144.4pt"></p></body>`)).text).toBe("<!-- width:144 -->\n![](a.png)\n");
  });
});

test("keyboard text is code, forms go and a checkbox's text loses its leading space", async () => {
  const result = await imported(
    `<body><p>Press <kbd>Ctrl</kbd>+<tt>S</tt>.</p><form><input name="q"><button>Go</button></form><ul><li><input type="checkbox" checked>   done</li></ul></body>`,
  );
  expect(result.text).toBe("Press `Ctrl`+`S`.\n\n- [x] done\n");
});

test("a list written right inside the halves of another list nests under the item before it", async () => {
  const page = `<body><ul><li>a</li><li>b</li></ul><ul><ul><li>b1</li></ul></ul><ul><li>c</li></ul><ol start="4"><li>d</li></ol></body>`;
  expect((await imported(page)).text).toBe("- a\n- b\n  - b1\n- c\n\n4. d\n");
});

test("a data-address picture of more pixels than the cap is refused with a reader error", async () => {
  const huge = btoa(String.fromCharCode(...pngOf(20_000, 20_000)));
  await expect(imported(`<body><p><img src="data:image/png;base64,${huge}"></p></body>`)).rejects.toMatchObject({ kind: "notDocument" });
});
