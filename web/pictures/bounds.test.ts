import { DOMParser } from "@xmldom/xmldom";
import { describe, expect, it } from "vitest";
import { drawingProblem, showProblem, type ParseSvg } from "./bounds";

const parse: ParseSvg = (text) => new DOMParser({ errorHandler: () => undefined }).parseFromString(text, "image/svg+xml") as never;
const bytes = (text: string) => new TextEncoder().encode(text);

// A PNG header of a size, without any pixel data: all the page reads before it decodes.
function pngHeader(width: number, height: number): Uint8Array {
  const header = new Uint8Array(33);
  header.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
  new DataView(header.buffer).setUint32(16, width);
  new DataView(header.buffer).setUint32(20, height);
  return header;
}

// Ten <use> of the level below on each level: 10^levels elements drawn from a file of a few hundred bytes.
function useBomb(levels: number): string {
  let defs = `<rect id="l0" width="1" height="1"/>`;
  for (let level = 1; level <= levels; level++)
    defs += `<g id="l${level}">${Array.from({ length: 10 }, () => `<use href="#l${level - 1}"/>`).join("")}</g>`;
  return `<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><defs>${defs}</defs><use href="#l${levels}"/></svg>`;
}

describe("what a picture may cost to be shown", () => {
  it("refuses more than 100 million pixels from the header alone, and takes what is below", () => {
    expect(showProblem(pngHeader(20_000, 20_000), parse)).toEqual({ kind: "pixels", width: 20_000, height: 20_000 });
    expect(showProblem(pngHeader(10_000, 10_000), parse)).toBeNull();
    expect(showProblem(bytes(`<svg xmlns="http://www.w3.org/2000/svg" width="20000" height="20000"/>`), parse)).toEqual({
      kind: "pixels",
      width: 20_000,
      height: 20_000,
    });
  });

  it("refuses SVG drawings whose copies grow past the bound, loop, or declare entities", () => {
    const cases: [string, string, boolean][] = [
      ["a plain drawing", `<svg xmlns="http://www.w3.org/2000/svg"><rect width="4" height="4"/></svg>`, false],
      ["a few copies", useBomb(3), false],
      ["nested copies, 10^8 drawn", useBomb(8), true],
      [
        "old xlink:href copies",
        useBomb(8).replaceAll("<use href", `<use xlink:href`).replace("<svg ", `<svg xmlns:xlink="http://www.w3.org/1999/xlink" `),
        true,
      ],
      ["a copy of itself", `<svg xmlns="http://www.w3.org/2000/svg"><g id="a"><use href="#a"/></g></svg>`, true],
      ["entities", `<!DOCTYPE svg [<!ENTITY a "aaaa">]><svg xmlns="http://www.w3.org/2000/svg"><text>&a;</text></svg>`, true],
    ];
    for (const [label, text, refused] of cases) expect([label, drawingProblem(text, parse) !== null]).toEqual([label, refused]);
    expect(bytes(useBomb(8)).length).toBeLessThan(2048);
  });

  it("refuses nesting too deep to walk instead of failing", () => {
    const deep = `<svg xmlns="http://www.w3.org/2000/svg">${"<g>".repeat(50_000)}${"</g>".repeat(50_000)}</svg>`;
    expect(drawingProblem(deep, parse, 1_000_000)).toEqual({ kind: "drawing" });
  });
});
