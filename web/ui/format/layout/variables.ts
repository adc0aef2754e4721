// The names the variables section gives frontmatter fields.

/// A typed name made a frontmatter key: trimmed, blank runs as "-", only letters, digits, "_" and "-" kept.
export function cleanName(text: string): string {
  return text
    .trim()
    .replace(/\s+/gu, "-")
    .replace(/[^\p{L}\p{Nd}_-]/gu, "");
}
