// Real documents exported and read by outside programs: LibreOffice converts them to PDF (whose
// text must hold the document's words in order) and python-docx reads their styles, numbering,
// tables and page.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { execFile } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import parseBlocks from "../../document/blocks/blocks";
import { pngOf } from "../../pictures";
import { plainTextOf } from "../html/plain";
import type { ExportPicture } from "../options";
import { docxOf } from "./testExport";

const run = promisify(execFile);
const fixtures = join(__dirname, "../../../tests/fixtures/docx-out");

// A chart of three bars, drawn pixel by pixel.
function chart(): Uint8Array {
  const width = 120;
  const height = 80;
  const data = new Uint8Array(width * height * 3).fill(255);
  [12, 7, 3].forEach((value, bar) => {
    for (let y = height - value * 6; y < height; y++)
      for (let x = 10 + bar * 40; x < 30 + bar * 40; x++) data.set([40, 90, 200], (y * width + x) * 3);
  });
  return pngOf({ width, height, channels: 3, data });
}

// About fifty pages: sections of headings, paragraphs, lists and small tables.
function longDocument(): string {
  const words = "plain files outlive the programs that made them and open on any machine without a converter".split(" ");
  const sentence = (n: number) => Array.from({ length: 14 }, (_, i) => words[(n * 7 + i * 3) % words.length]).join(" ") + ".";
  const out: string[] = ["# A long document"];
  for (let section = 1; section <= 60; section++) {
    out.push(`## Section ${section}`);
    for (let p = 0; p < 4; p++) out.push(Array.from({ length: 6 }, (_, s) => sentence(section * 31 + p * 7 + s)).join(" "));
    out.push(`1. First point of ${section}\n2. Second point of ${section}\n   - a detail of ${section}`);
    out.push(`| Item | Value |\n|---|---|\n| count ${section} | ${section * 3} |`);
  }
  return out.join("\n\n") + "\n";
}

const logo = new TextEncoder().encode(
  '<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40"><circle cx="20" cy="20" r="18" fill="#c33"/></svg>',
);

const documents: [name: string, text: string][] = [
  ["report", readFileSync(join(fixtures, "report.md"), "utf8")],
  ["letter-ja", readFileSync(join(fixtures, "letter-ja.md"), "utf8")],
  ["long", longDocument()],
  ["constructs", readFileSync(join(fixtures, "constructs.md"), "utf8")],
];

// The words of the text in the order the PDF must show them (Japanese has no blanks: its lines are split at them).
function wordsOf(text: string): string[] {
  const model = parseBlocks(text, { images: true, file: "test.md" });
  return plainTextOf(model.blocks).replace(/[☐☑•]/g, " ").split(/\s+/).filter(Boolean);
}

// Whether every word shows in the PDF text, each after the one before.
function missingInOrder(words: readonly string[], shown: string): string | null {
  const flat = shown.replace(/\s+/g, "");
  let at = 0;
  for (const word of words) {
    const found = flat.indexOf(word.replace(/\s+/g, ""), at);
    if (found < 0) return word;
    at = found + word.length;
  }
  return null;
}

describe("outside programs read the exports", { timeout: 600_000 }, () => {
  const folder = mkdtempSync(join(tmpdir(), "docx-out-"));
  const files = documents.map(([name]) => join(folder, `${name}.docx`));
  beforeAll(async () => {
    const pictures = new Map<string, ExportPicture>([
      ["assets/chart.png", { kind: "png", type: "image/png", extension: "png", width: 120, height: 80, bytes: chart() }],
      [
        "assets/logo.svg",
        {
          kind: "svg",
          type: "image/svg+xml",
          extension: "svg",
          width: 40,
          height: 40,
          bytes: logo,
          png: { bytes: chart(), width: 80, height: 80 },
        },
      ],
    ]);
    for (const [index, [, text]] of documents.entries()) writeFileSync(files[index], await docxOf(text, {}, { pictures }));
  });
  afterAll(() => rmSync(folder, { recursive: true, force: true }));

  it("LibreOffice converts every export to PDF, whose text holds the document's words in order", async () => {
    // A profile of its own, so that another LibreOffice running meanwhile does not take the conversion.
    const profile = `file://${join(folder, "profile")}`;
    await run("soffice", [`-env:UserInstallation=${profile}`, "--headless", "--convert-to", "pdf", "--outdir", folder, ...files], {
      timeout: 540_000,
    });
    for (const [name, text] of documents) {
      // As laid out on the page, so that a table reads row by row.
      const { stdout } = await run("pdftotext", ["-layout", "-enc", "UTF-8", join(folder, `${name}.pdf`), "-"]);
      expect(missingInOrder(wordsOf(text), stdout), name).toBeNull();
      if (name === "report") expect(stdout).toMatch(/Page 1 of 2\s/);
      if (name === "long") {
        const { stdout: info } = await run("pdfinfo", [join(folder, `${name}.pdf`)]);
        expect(Number(/Pages:\s+(\d+)/.exec(info)?.[1])).toBeGreaterThanOrEqual(40);
      }
    }
  });

  it("python-docx reads the styles, numbering, table cells and page the settings line gives", async () => {
    const read = async (name: string) => {
      const { stdout } = await run("/usr/bin/python3", [join(fixtures, "read_docx.py"), join(folder, `${name}.docx`)]);
      return JSON.parse(stdout);
    };
    const report = await read("report");
    const styleOf = (text: string) => report.paragraphs.find((p: [string, string]) => p[1] === text);
    expect(styleOf("Quarterly report")).toEqual(["Heading 1", "Quarterly report", null]);
    expect(styleOf("Goals")).toEqual(["Heading 2", "Goals", null]);
    expect(styleOf("Keep every document readable as plain text.")).toEqual([
      "List Number",
      "Keep every document readable as plain text.",
      [1, 0],
    ]);
    expect(styleOf("Large ones are scaled down.")).toEqual(["List Bullet", "Large ones are scaled down.", [2, 1]]);
    expect(styleOf("Numbers are counted from the crash reports users chose to send.")?.[0]).toBe("Quote");
    expect(styleOf("make release\nmake check")?.[0]).toBe("Source Code");
    expect(styleOf("Crashes per month")?.[0]).toBe("Image Caption");
    expect(report.levels["1"][0]).toEqual(["decimal", 1]);
    expect(report.levels["2"][0][0]).toBe("bullet");
    expect(report.tables).toEqual([
      [
        ["Month", "Releases", "Crashes"],
        ["April", "1", "12"],
        ["May", "1", "7"],
        ["June", "1", "3"],
      ],
    ]);
    // Letter paper with margins of an inch at the sides.
    expect(report.page).toEqual({ width: 12240, height: 15840, left: 1440, right: 1440, landscape: false });
    // python-docx leaves out the text of fields.
    expect(report.header).toEqual(["Quarterly report", "Page  of "]);
    expect(report.headerFields).toEqual([" PAGE ", " NUMPAGES "]);
    expect(report.headingStyles).toEqual(["Heading 1", "Heading 2", "Heading 3", "Heading 4", "Heading 5", "Heading 6"]);
    const letter = await read("letter-ja");
    expect(letter.page).toMatchObject({ width: 8400, height: 11900 });
    expect(letter.paragraphs[0]).toEqual(["Heading 1", "拝啓", null]);
    expect(letter.paragraphs.filter((p: unknown[]) => p[0] === "List Bullet").map((p: unknown[]) => p[1])).toEqual([
      "会議の資料",
      "次回の日程",
    ]);
    const long = await read("long");
    expect(long.paragraphs.filter((p: unknown[]) => p[0] === "Heading 2").length).toBe(60);
    expect(long.tables.length).toBe(60);
  });
});
