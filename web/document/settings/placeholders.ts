// Placeholders in double braces ({{title}}, {{page.number}}, {{client}})
// and the document values that fill them.

const word = "[\\p{L}\\p{Nd}_-]+";
const name = `${word}(?:\\.${word})?`;

/// Finds placeholders anywhere in a text (global), capturing the name.
export const placeholderPattern = new RegExp(`\\{\\{[ \\t]*(${name})[ \\t]*\\}\\}`, "gu");

/// The same pattern as one capturing group, for splitting a text into plain text and placeholders.
export const placeholderSplitPattern = new RegExp(`(\\{\\{[ \\t]*${name}[ \\t]*\\}\\})`, "u");

const solo = new RegExp(`^\\{\\{[ \\t]*(${name})[ \\t]*\\}\\}$`, "u");

/// The values a placeholder may take; `meta` holds the frontmatter fields by name.
export type PlaceholderValues = {
  page?: number | string | null;
  pages?: number | string | null;
  heading?: string | null;
  file?: string | null;
  date?: string | null;
  title?: string | null;
  author?: string | null;
  meta?: Record<string, string>;
};

const fixedKeys: Record<string, string> = {
  "page.number": "page",
  "page.count": "pages",
  "page.heading": "heading",
  "file.name": "file",
  "file.modified": "date",
  title: "title",
  author: "author",
};

/// Makes a typed name usable as a variable key: trimmed, blanks as "-", other characters dropped.
export function variableName(typed: string): string {
  return typed
    .trim()
    .replace(/\s+/gu, "-")
    .replace(/[^\p{L}\p{Nd}_-]/gu, "");
}

/// The key a placeholder name stands for, or null for a dotted name that is never filled.
export function placeholderKey(placeholder: string): string | null {
  if (Object.hasOwn(fixedKeys, placeholder)) return fixedKeys[placeholder];
  if (placeholder.includes(".")) return null;
  return `meta.${placeholder}`;
}

/// The text a placeholder name fills in, or null when the value is unknown.
export function placeholderValue(placeholder: string, values: PlaceholderValues): string | null {
  const key = placeholderKey(placeholder);
  if (key === null) return null;
  const value = key.startsWith("meta.")
    ? values.meta && Object.hasOwn(values.meta, key.slice(5))
      ? values.meta[key.slice(5)]
      : undefined
    : values[key as Exclude<keyof PlaceholderValues, "meta">];
  return value === undefined || value === null ? null : String(value);
}

/// The key when the whole text is exactly one placeholder, else null.
export function soloPlaceholder(text: string): string | null {
  const match = solo.exec(text);
  return match ? placeholderKey(match[1]) : null;
}

// Unknown placeholders stay as written.
function fillText(text: string, values: PlaceholderValues): string {
  if (!text.includes("{{")) return text;
  return text.replace(placeholderPattern, (whole, found: string) => placeholderValue(found, values) ?? whole);
}

/// Fills the placeholders in the texts of runs; code runs and runs without "{{" come back unchanged.
export function fillPlaceholders<R extends { text: string; isCode?: boolean }>(runs: readonly R[], values: PlaceholderValues): R[] {
  return runs.map((run) => {
    if (run.isCode || !run.text.includes("{{")) return run;
    const text = fillText(run.text, values);
    return text === run.text ? run : { ...run, text };
  });
}

/// The heading to show on a page: that page's entry, else the last one before it, else empty.
export function headingForPage(entries: readonly { page: number; text: string }[], page: number): string {
  let found = "";
  for (const entry of entries) {
    if (entry.page > page) break;
    found = entry.text;
  }
  return found;
}
