// Test helpers: real documents written by a writer and read back by LibreOffice and poppler.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import parseBlocks from "../../document/blocks/blocks";
import { readFrontmatter } from "../../document/settings/frontmatter";
import type { ExportOptions, ExportPicture, Writer } from "../options";

const fixtures = join(__dirname, "..", "..", "..", "tests", "fixtures", "odt-out");

/// A fixture document's text.
export const fixtureText = (name: string) => readFileSync(join(fixtures, name), "utf8");

/// A long document: numbered sections of numbered sentences.
export function longText(sections = 40): string {
  const out: string[] = [];
  for (let s = 1; s <= sections; s++) {
    out.push(`## Section ${s}`, "");
    for (let p = 1; p <= 3; p++)
      out.push(`Paragraph ${s}.${p} holds words that fill the line, and more words after them: word${s}x${p}.`, "");
  }
  return out.join("\n");
}

/// A small PNG: a 4 × 3 red picture.
export const redPng = Uint8Array.from(
  Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAQAAAADCAIAAAA7ljmRAAAAEElEQVQI12P8z4AATAy4OAAmdgEFL5rWTwAAAABJRU5ErkJggg==", "base64"),
);

/// The pictures of the fixtures.
export function fixturePictures(): Map<string, ExportPicture> {
  return new Map([["assets/red.png", { kind: "png", type: "image/png", extension: "png", width: 4, height: 3, bytes: redPng }]]);
}

/// Writes a Markdown text with a writer, as a writer is called by the export.
export async function written(writer: Writer, text: string, options: ExportOptions = {}): Promise<Uint8Array> {
  const model = parseBlocks(text, { images: true });
  const out = await writer(model, "report", text, { pictures: fixturePictures(), ...options });
  return typeof out === "string" ? new TextEncoder().encode(out) : out;
}

/// A fresh folder for one test's files.
export const scratch = () => mkdtempSync(join(tmpdir(), "lumisoria-writer-"));

/// Converts files with LibreOffice headless (its own profile, never a question) into a format;
/// gives the paths of the converted files.
export function soffice(paths: string[], format: string, folder: string): string[] {
  execFileSync(
    "soffice",
    [
      `-env:UserInstallation=file://${folder}/profile`,
      "--headless",
      "--norestore",
      "--nolockcheck",
      "--convert-to",
      format,
      "--outdir",
      folder,
      ...paths,
    ],
    { stdio: "pipe", timeout: 300_000 },
  );
  return paths.map((path) => join(folder, path.replace(/^.*\//, "").replace(/\.[^.]+$/, `.${format.split(":")[0]}`)));
}

/// The text of a PDF line by line as laid out (the default reading splits lines at wide blanks).
export const pdfText = (path: string) => execFileSync("pdftotext", ["-layout", "-enc", "UTF-8", path, "-"], { encoding: "utf8" });

/// Writes bytes into the folder under a name.
export function saved(folder: string, name: string, bytes: Uint8Array): string {
  const path = join(folder, name);
  writeFileSync(path, bytes);
  return path;
}

/// Whether the words appear in the text in this order.
export function inOrder(text: string, words: string[]): string[] {
  const flat = text.replace(/\s+/g, " ");
  let at = 0;
  const missing: string[] = [];
  for (const word of words) {
    const found = flat.indexOf(word, at);
    if (found < 0) missing.push(word);
    else at = found + word.length;
  }
  return missing;
}

/// The real test documents: a report with headings, lists, a table, a picture and code; a
/// Japanese letter; a long document; blocks with their own settings (floats, breaks, weights).
export const documents: readonly (readonly [name: string, markdown: string])[] = [
  ["report", fixtureText("report.md")],
  ["letter", fixtureText("letter.md")],
  ["long", longText()],
  ["settings", fixtureText("settings.md")],
];

/// The words each test document must show, in order.
export const documentWords: Readonly<Record<string, string[]>> = {
  report: [
    "Quarterly report",
    "Intro paragraph with bold",
    "link",
    "three blanks",
    "Results",
    "First item",
    "nested bullet",
    "Third",
    "open task",
    "The figure title",
    "let x = 1;",
    'indented <tag> & "quotes"',
    "A quote with words",
    "nested deeper",
    "Ünïcödé é € 日本語 😀",
  ],
  letter: [
    "山田様へのお手紙",
    "拝啓",
    "桜の花が咲き誇る季節となりました。",
    "誠にありがとうございました。",
    "会議の日程：四月十日",
    "場所：東京本社",
    "敬具",
  ],
  settings: ["Own looks", "Text beside the floating picture", "Centred bold paragraph.", "On a new page", "quoted list", "3", "4"],
  long: Array.from({ length: 40 }, (_, s) => [`Section ${s + 1}`, `word${s + 1}x1`, `word${s + 1}x3`]).flat(),
};

/// The constructs of `constructs.md` and the Markdown that shows each came back.
export const constructs: readonly (readonly [construct: string, markdown: string])[] = [
  ["heading 1", "# Heading one"],
  ["heading 2", "## Heading two"],
  ["bold", "**bold words**"],
  ["italic", "*italic words*"],
  ["strikethrough", "~~struck words~~"],
  ["inline code", "`code words`"],
  ["underline", "<u>underlined words</u>"],
  ["link", "[link words](https://example.com/page)"],
  ["ordered list start", "5. fifth item"],
  ["nested bullet list", "- bullet item\n  - nested item"],
  ["task list", "- [ ] open task\n- [x] done task"],
  ["table", "| Head A | Head B |\n| --- | --- |\n| cell a | cell b |"],
  ["picture with title", '(assets/image.png "caption words")'],
  ["picture alt text", "![alt words]"],
  ["code block", "```\ncode block line\n```"],
  ["quote", "> quoted words"],
  ["rule", "\n---\n"],
  ["closing paragraph", "Closing words."],
];

/// Per construct whether the Markdown shows it came back.
export const survivors = (markdown: string) => {
  // The frontmatter of the file's properties is no construct of the body.
  const body = markdown.slice(readFrontmatter(markdown)?.to ?? 0);
  return constructs.map(([construct, shown]) => [construct, body.includes(shown)]);
};
