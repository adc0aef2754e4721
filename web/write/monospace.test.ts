// Code in a family the machine lacks: each format names the monospace kind beside the family, so
// that a word processor sets the code in a monospace face of its own rather than a proportional one.
import { strFromU8, unzipSync } from "fflate";
import { describe, expect, it } from "vitest";
import { write as docx } from "./docx";
import { write as odt } from "./odt";
import { written } from "./odt/oracle";
import { write as rtf } from "./rtf";

const text = "Words before.\n\n```\nlet code = 1;\n```\n\nAn `inline` word.\n";
const fontNames = { text: "Liberation Serif", "code.block": "Source Code Pro", "code.inline": "Source Code Pro" };

describe("code in a family that is missing", () => {
  it("is marked fixed-pitch and modern in each format's font list", async () => {
    const files = unzipSync(await written(docx, text, { fontNames }));
    expect(strFromU8(files["word/fontTable.xml"])).toContain(
      '<w:font w:name="Source Code Pro"><w:altName w:val="Courier New"/><w:family w:val="modern"/><w:pitch w:val="fixed"/></w:font>',
    );
    expect(strFromU8(files["[Content_Types].xml"])).toContain('PartName="/word/fontTable.xml"');
    expect(strFromU8(files["word/_rels/document.xml.rels"])).toContain('Target="fontTable.xml"');
    const content = strFromU8(unzipSync(await written(odt, text, { fontNames }))["content.xml"]);
    expect(content, content.slice(0, 3000)).toMatch(
      /<style:font-face style:name="Code" svg:font-family="&apos;Source Code Pro&apos;, &apos;Courier New&apos;, monospace" style:font-family-generic="modern" style:font-pitch="fixed"\/>/,
    );
    expect(new TextDecoder().decode(await written(rtf, text, { fontNames }))).toContain(
      "{\\f1\\fmodern\\fcharset0\\fprq1 Source Code Pro{\\*\\falt Courier New};}",
    );
  });
});
