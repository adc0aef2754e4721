// An imported file's document properties (title, author, subject, description, keywords) as
// frontmatter fields, so that they stand in the Markdown as the document's variables.
import { applyChange, readFrontmatter, setFrontmatterField } from "../document/settings/frontmatter";
import { parseXml } from "./properties";
import { decodePage } from "./html";
import { groupOf, latin1 } from "./rtf";
import { documentEncoding } from "./rtfSettings";
import type { ImportFormat } from "./sniff";
import { unpack } from "./zip";

/// A frontmatter field read from a file's properties.
export interface PropertyField {
  name: string;
  value: string;
}

// The fields in the order they are written.
const fieldNames = ["title", "author", "subject", "description", "keywords"] as const;
type FieldName = (typeof fieldNames)[number];

const spaces = {
  dc: "http://purl.org/dc/elements/1.1/",
  cp: "http://schemas.openxmlformats.org/package/2006/metadata/core-properties",
  meta: "urn:oasis:names:tc:opendocument:xmlns:meta:1.0",
};
const decoder = new TextDecoder();

// One line of text: white space runs (line ends too) become one space.
const oneLine = (text: string | null | undefined) => (text ?? "").replace(/\s+/g, " ").trim();

function textsOf(document: Document, space: string, name: string): string[] {
  const list = document.getElementsByTagNameNS(space, name);
  return Array.from({ length: list.length }, (_, at) => oneLine(list.item(at)!.textContent)).filter((text) => text !== "");
}

const xmlOf = (bytes: Uint8Array | undefined) => (bytes ? parseXml(decoder.decode(bytes)) : null);

function docxFields(bytes: Uint8Array): Partial<Record<FieldName, string>> {
  const core = xmlOf(unpack(bytes, "")["docProps/core.xml"]);
  if (!core) return {};
  const first = (space: string, name: string) => textsOf(core, space, name)[0];
  return {
    title: first(spaces.dc, "title"),
    author: first(spaces.dc, "creator"),
    subject: first(spaces.dc, "subject"),
    description: first(spaces.dc, "description"),
    keywords: first(spaces.cp, "keywords"),
  };
}

function odtFields(bytes: Uint8Array): Partial<Record<FieldName, string>> {
  const meta = xmlOf(unpack(bytes, "")["meta.xml"]);
  if (!meta) return {};
  const first = (space: string, name: string) => textsOf(meta, space, name)[0];
  const keywords = textsOf(meta, spaces.meta, "keyword");
  return {
    title: first(spaces.dc, "title"),
    // The creator of an OpenDocument file is whoever saved it last; the author is its first creator.
    author: first(spaces.meta, "initial-creator") ?? first(spaces.dc, "creator"),
    subject: first(spaces.dc, "subject"),
    description: first(spaces.dc, "description"),
    keywords: keywords.length > 0 ? keywords.join(", ") : undefined,
  };
}

// The text of an info entry: hexadecimal bytes in the document's code page, Unicode escapes with
// their fallback dropped, other control words left out.
function rtfText(group: string, encoding: string): string {
  const inner = group.replace(/^\{\\[a-z]+ ?/, "").replace(/\}$/, "");
  const bytes: number[] = [];
  let out = "";
  const flush = () => {
    if (bytes.length === 0) return;
    out += new TextDecoder(encoding).decode(new Uint8Array(bytes));
    bytes.length = 0;
  };
  let skip = 0;
  for (let at = 0; at < inner.length; at++) {
    const character = inner[at];
    if (character === "\\") {
      const rest = inner.slice(at + 1);
      const hex = /^'([0-9a-fA-F]{2})/.exec(rest);
      const unicode = /^u(-?\d+) ?/.exec(rest);
      const word = /^[a-zA-Z]+(-?\d+)? ?/.exec(rest);
      if (hex) {
        if (skip > 0) skip--;
        else bytes.push(parseInt(hex[1], 16));
        at += hex[0].length;
      } else if (unicode) {
        flush();
        const code = Number(unicode[1]);
        out += String.fromCharCode(code < 0 ? code + 65536 : code);
        skip = 1;
        at += unicode[0].length;
      } else if (word) at += word[0].length;
      else {
        flush();
        if (/^[\\{}]/.test(rest)) out += rest[0];
        at++;
      }
    } else if (character !== "{" && character !== "}") {
      if (skip > 0) skip--;
      else {
        flush();
        out += character;
      }
    }
  }
  flush();
  return oneLine(out);
}

function rtfFields(bytes: Uint8Array): Partial<Record<FieldName, string>> {
  const text = latin1(bytes);
  const info = groupOf(text, "info");
  if (!text.startsWith("{\\rtf") || !info) return {};
  const encoding = documentEncoding(text);
  const entry = (word: string) => {
    const group = groupOf(info, word);
    return group ? rtfText(group, encoding) || undefined : undefined;
  };
  return {
    title: entry("title"),
    author: entry("author"),
    subject: entry("subject"),
    description: entry("doccomm"),
    keywords: entry("keywords"),
  };
}

function htmlFields(page: Document): Partial<Record<FieldName, string>> {
  const meta = (name: string) => {
    const found = Array.from(page.querySelectorAll("meta[name]")).find((element) => element.getAttribute("name")!.toLowerCase() === name);
    return oneLine(found?.getAttribute("content")) || undefined;
  };
  return {
    title: oneLine(page.querySelector("title")?.textContent) || undefined,
    author: meta("author"),
    subject: meta("subject"),
    description: meta("description"),
    keywords: meta("keywords"),
  };
}

/// The document properties of a file as frontmatter fields, in order; none when it has none or
/// they cannot be read. A title that is only the file's own name is left out: writers (this
/// program's among them) put the name there when a document has no title.
export function propertyFields(bytes: Uint8Array, format: ImportFormat, name = ""): PropertyField[] {
  try {
    const found =
      format === "docx"
        ? docxFields(bytes)
        : format === "odt"
          ? odtFields(bytes)
          : format === "rtf"
            ? rtfFields(bytes)
            : format === "html"
              ? htmlFields(new DOMParser().parseFromString(decodePage(bytes), "text/html"))
              : {};
    const stem = name
      .replace(/^.*\//, "")
      .replace(/\.[^.]*$/, "")
      .trim()
      .toLowerCase();
    if (found.title?.toLowerCase() === stem) delete found.title;
    return fieldNames.flatMap((field) => (found[field] ? [{ name: field, value: found[field]! }] : []));
  } catch {
    return [];
  }
}

/// The Markdown with the fields written into its frontmatter; a text that begins with a
/// frontmatter of its own keeps it as it is.
export function withFields(text: string, fields: readonly PropertyField[]): string {
  if (fields.length === 0 || readFrontmatter(text) !== null) return text;
  let out = text.length > 0 && !text.startsWith("\n") ? `\n${text}` : text;
  for (const field of fields) out = applyChange(out, setFrontmatterField(out, field.name, field.value));
  return out;
}
