// The frontmatter block at the top of a document: simple "key: value"
// lines read strictly, and edits that change one line at a time.

/// One line inside the block: its text without a carriage return and its offsets.
export type FrontmatterLine = { text: string; from: number; to: number };

/// A closed frontmatter block: `to` ends the closing line's text, `end` starts it, `lines` lie between.
export type FrontmatterBlock = { to: number; end: number; lines: FrontmatterLine[] };

/// A field of the block: its key, unquoted value and the offsets of its line.
export type FrontmatterField = { name: string; value: string; from: number; to: number };

/// The document's variables from its frontmatter.
export type FrontmatterValues = { title: string | null; author: string | null; meta: Record<string, string> };

/// One text change: replace `from`..`to` (insert at `from` when `to` is absent).
export type TextChange = { from: number; to?: number; insert: string };

/// Applies one change (or none) to a text.
export function applyChange(text: string, change: TextChange | null): string {
  return change ? text.slice(0, change.from) + change.insert + text.slice(change.to ?? change.from) : text;
}

/// A frontmatter key: Unicode letters, digits, "_" or "-".
export const frontmatterKey = "[\\p{L}\\p{Nd}_-]+";

const keyLine = new RegExp(`^${frontmatterKey}[ \\t]*:`, "u");
const closing = /^(?:---|\.\.\.)[ \t]*$/;

/// Whether two first lines open a frontmatter block: "---" and a line that begins with a key and a colon.
export function isFrontmatterOpening(first: string, second: string): boolean {
  return /^---[ \t]*\r?$/.test(first) && keyLine.test(second);
}

/// Whether a line closes a frontmatter block: "---" or "..." and nothing but blanks.
export function isFrontmatterClosing(line: string): boolean {
  return closing.test(line.endsWith("\r") ? line.slice(0, -1) : line);
}

const fieldLine = new RegExp(`^(${frontmatterKey})[ \\t]*:(?:[ \\t]+(.*))?$`, "u");
const blockScalar = /^[|>][-+]?$/;

/// Reads the frontmatter block at the start of the text; null when there is none or it never closes.
export function readFrontmatter(text: string): FrontmatterBlock | null {
  let from = text.indexOf("\n") + 1;
  const secondEnd = text.indexOf("\n", from);
  if (from === 0 || !isFrontmatterOpening(text.slice(0, from - 1), text.slice(from, secondEnd < 0 ? undefined : secondEnd))) {
    return null;
  }
  const lines: FrontmatterLine[] = [];
  while (from < text.length) {
    const next = text.indexOf("\n", from);
    const lineEnd = next < 0 ? text.length : next;
    const to = lineEnd > from && text[lineEnd - 1] === "\r" ? lineEnd - 1 : lineEnd;
    const line = text.slice(from, to);
    if (closing.test(line)) return { to, end: from, lines };
    lines.push({ text: line, from, to });
    if (next < 0) break;
    from = next + 1;
  }
  return null;
}

// Trailing blanks and tabs, trimmed without a backtracking pattern.
function trimBlanksEnd(text: string): string {
  let end = text.length;
  while (end > 0 && (text[end - 1] === " " || text[end - 1] === "\t")) end--;
  return text.slice(0, end);
}

function unquote(value: string): string {
  if (value.length >= 2 && value.startsWith('"') && value.endsWith('"')) {
    try {
      const decoded: unknown = JSON.parse(value);
      if (typeof decoded === "string") return decoded;
    } catch {
      // Not valid JSON: the text between the quotes stands.
    }
    return value.slice(1, -1);
  }
  if (value.length >= 2 && value.startsWith("'") && value.endsWith("'")) return value.slice(1, -1).replace(/''/g, "'");
  return value;
}

function fieldsOf(block: FrontmatterBlock): FrontmatterField[] {
  const fields: FrontmatterField[] = [];
  block.lines.forEach((line, i) => {
    const match = fieldLine.exec(line.text);
    if (!match) return;
    const raw = trimBlanksEnd(match[2] ?? "");
    // An empty value over indented lines is a nested block, "|" or ">" a block scalar: neither is a simple field.
    if (raw === "" && /^[ \t]/.test(block.lines[i + 1]?.text ?? "")) return;
    if (blockScalar.test(raw)) return;
    fields.push({ name: match[1], value: unquote(raw), from: line.from, to: line.to });
  });
  return fields;
}

/// Lists the simple fields of the text's frontmatter.
export function frontmatterFields(text: string): FrontmatterField[] {
  const block = readFrontmatter(text);
  return block ? fieldsOf(block) : [];
}

/// The frontmatter's values: non-empty fields by name (later ones win), plus title and author.
export function frontmatterValues(text: string): FrontmatterValues {
  const meta: Record<string, string> = {};
  for (const field of frontmatterFields(text)) if (field.value !== "") meta[field.name] = field.value;
  return { title: meta.title ?? null, author: meta.author ?? null, meta };
}

// Control characters and the two Unicode line separators could end the line (and so the block) early.
const unsafeCharacter = /[\u0000-\u001f\u007f\u2028\u2029]/;
const specialStart = /^[-?:,[\]{}#&*!|>'"%@`]/;

function quoteValue(value: string): string {
  const isQuoted =
    specialStart.test(value) ||
    value.includes(": ") ||
    value.includes(" #") ||
    value.endsWith(":") ||
    /^\s|\s$/.test(value) ||
    unsafeCharacter.test(value);
  if (!isQuoted) return value;
  return JSON.stringify(value).replace(/[\u007f\u2028\u2029]/g, (ch) => `\\u${ch.charCodeAt(0).toString(16).padStart(4, "0")}`);
}

function lineEndOf(text: string): string {
  const first = text.indexOf("\n");
  return first > 0 && text[first - 1] === "\r" ? "\r\n" : "\n";
}

function lastField(text: string, name: string): { block: FrontmatterBlock; field: FrontmatterField } | null {
  const block = readFrontmatter(text);
  const field = block
    ? fieldsOf(block)
        .filter((f) => f.name === name)
        .pop()
    : undefined;
  return block && field ? { block, field } : null;
}

// The offset just past the line end that follows `at`, or the text's end.
function pastLineEnd(text: string, at: number): number {
  const next = text.indexOf("\n", at);
  return next < 0 ? text.length : next + 1;
}

/// The one change that sets a field to a value, adding the field or the whole block when missing.
export function setFrontmatterField(text: string, name: string, value: string): TextChange {
  const line = value === "" ? `${name}:` : `${name}: ${quoteValue(value)}`;
  const eol = lineEndOf(text);
  const block = readFrontmatter(text);
  if (!block) return { from: 0, insert: `---${eol}${line}${eol}---${eol}` };
  const found = lastField(text, name);
  if (found) return { from: found.field.from, to: found.field.to, insert: line };
  return { from: block.end, insert: line + eol };
}

/// The one change that removes a field (the whole block when nothing else is in it), or null.
export function removeFrontmatterField(text: string, name: string): TextChange | null {
  const found = lastField(text, name);
  if (!found) return null;
  const { block, field } = found;
  const isAlone = block.lines.every((line) => line.text.trim() === "" || fieldLine.exec(line.text)?.[1] === name);
  if (isAlone) return { from: 0, to: pastLineEnd(text, block.to), insert: "" };
  return { from: field.from, to: pastLineEnd(text, field.to), insert: "" };
}

/// The one change that renames a field in its line, or null when there is no such field.
export function renameFrontmatterField(text: string, name: string, newName: string): TextChange | null {
  const found = lastField(text, name);
  if (!found) return null;
  return { from: found.field.from, to: found.field.from + name.length, insert: newName };
}
