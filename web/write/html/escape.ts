/// Escapes text and attribute values for XML; characters XML cannot hold at all (control
/// characters, lone surrogates, U+FFFE and U+FFFF) are dropped, since they make a part unreadable.
export function escapeXml(text: string): string {
  return text
    .replace(
      /[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]|[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g,
      "",
    )
    .replace(/[&<>"']/g, (ch) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&apos;" })[ch]!);
}

/// Escapes `&`, `<`, `>` and `"` for text and for double-quoted attribute values alike.
export function escapeHtml(text: string): string {
  return text.replace(/[&<>"]/g, (ch) => (ch === "&" ? "&amp;" : ch === "<" ? "&lt;" : ch === ">" ? "&gt;" : "&quot;"));
}

// A scheme is letters, digits, "+", "-" and "." after a letter, ending at the first ":" that
// comes before any "/", "?" or "#"; what has none is relative. Browsers drop tabs and line ends
// anywhere in an address and blanks at its ends, so "java\tscript:" is read with them dropped.
const schemeOf = (href: string): string | null => /^([a-z][a-z0-9+.-]*):/i.exec(href.replace(/[\t\n\r]/g, "").trim())?.[1] ?? null;
const allowed = new Set(["http", "https", "mailto"]);

/// The link target as it may stand in an `href`: http(s), mailto, relative or `#…`; null otherwise.
export function safeHref(href: string): string | null {
  // Control characters and blanks at the start can hide a scheme from a naive reader.
  if (/[\u0000-\u0008\u000b\u000c\u000e-\u001f]/.test(href)) return null;
  const scheme = schemeOf(href);
  if (scheme === null) return href;
  return allowed.has(scheme.toLowerCase()) ? href : null;
}

/// A CSS colour the written markup may carry: "#" colours only, anything else none.
export function safeColor(value: string | null | undefined): string | null {
  return value && /^#(?:[0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/i.test(value) ? value.toLowerCase() : null;
}
