// @vitest-environment happy-dom
import { Window } from "happy-dom";
import { describe, expect, it } from "vitest";
import { resolve } from "../../document/looks/looks";
import { paperOf } from "../../document/style/paper";
import { pageMargins, printDocument } from "./printPage";

const window = new Window();

describe("the print page", () => {
  it("sets the paper and margins of the page settings, the factory values where they set none", async () => {
    const job = await printDocument({
      text: "a",
      name: "a",
      page: { margin: { top: 20, left: 30 } },
      paper: paperOf({ size: "a5", orientation: "landscape" }),
    });
    expect(job.paper).toEqual({ width: 595, height: 420 });
    expect(job.margins).toEqual({ top: 20, right: 64, bottom: 48, left: 30 });
    expect(job.html).toContain("@page { size: 595pt 420pt; margin: 20pt 64pt 48pt 30pt; }");
    expect(pageMargins(null)).toEqual({ top: 48, right: 64, bottom: 48, left: 64 });
  });

  it("keeps a hostile name, language and font stack inside their values", async () => {
    const job = await printDocument({
      text: "# Title\n\nbody",
      name: "</title><script>alert(1)</script>",
      language: '"><script>alert(2)</script>',
      stacks: { text: "'A'; } </style><script>alert(3)</script>" },
      looks: resolve(),
    });
    const document = new window.DOMParser().parseFromString(job.html, "text/html");
    expect(document.querySelectorAll("script").length).toBe(0);
    expect(document.querySelectorAll("style").length).toBe(1);
    expect(document.title).toBe("</title><script>alert(1)</script>");
    expect(document.documentElement.getAttribute("lang")).toBe('"><script>alert(2)</script>');
    // The stack stays one declaration: nothing in it ends the value or the attribute.
    const declarations = document
      .getElementById("print")!
      .getAttribute("style")!
      .split(";")
      .filter((part) => part.trim());
    expect(declarations.length).toBe(1);
    expect(declarations[0]).toMatch(/^--text: 'A'.*, 'Lumisoria Text'$/);
    expect(document.querySelector("#print > h1")?.textContent).toBe("Title");
  });

  it("sets each element in the region face its text suits and loads only the faces needed", async () => {
    const asked: string[] = [];
    const job = await printDocument({
      text: "# 東京の天気\n\n한국어 문장입니다.\n\n漢字だけ\n\nplain words",
      name: "a",
      looks: resolve(),
      language: "en",
      faces: async (file) => (asked.push(file), new Uint8Array([1, 2, 3])),
    });
    const document = new window.DOMParser().parseFromString(job.html, "text/html");
    const cjk = (selector: string) => (document.querySelector(selector) as unknown as HTMLElement).style.getPropertyValue("--cjk");
    // Kana anywhere orders Japanese first; Hangul puts Korean first in its own paragraph.
    expect(cjk("#print > h1")).toBe("'Lumisoria JP', 'Lumisoria SC', 'Lumisoria TC', 'Lumisoria KR'");
    expect(cjk("#print > p:nth-of-type(1)")).toBe("'Lumisoria KR', 'Lumisoria JP', 'Lumisoria SC', 'Lumisoria TC'");
    expect(cjk("#print > p:nth-of-type(2)")).toBe("'Lumisoria JP', 'Lumisoria SC', 'Lumisoria TC', 'Lumisoria KR'");
    expect(asked.filter((file) => file.startsWith("NotoSans")).sort()).toEqual([
      "NotoSansJP-Bold",
      "NotoSansJP-Regular",
      "NotoSansKR-Bold",
      "NotoSansKR-Regular",
    ]);
    expect(job.html).toMatch(/font-family: "Lumisoria JP"; src: url\("data:font\/otf;base64,AQID"\)[^}]*unicode-range: U\+1100-11FF/);
    expect(job.html).not.toContain('"Lumisoria SC"');
  });

  it("leaves a text without CJK letters to the text faces", async () => {
    const asked: string[] = [];
    const job = await printDocument({ text: "plain", name: "a", faces: async (file) => (asked.push(file), null) });
    expect(asked.some((file) => file.startsWith("NotoSans"))).toBe(false);
    expect(job.html).not.toContain("--cjk: '");
  });
});
