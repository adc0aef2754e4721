// What addresses an imported document may carry: links that open only what a reader expects,
// and picture sources that stay on the web or inside the imported file's folder.

import { isInsideFolder } from "../pictures";

// Browsers drop these from addresses before reading the scheme, so "java\tscript:" is a scheme too.
const invisible = /[\u0000-\u0020\u007f-\u009f]/g;
const scheme = /^([a-z][a-z0-9+.-]*):/i;

/// The address of a link when it is http(s), mailto, relative or "#…"; null for any other scheme.
export function safeHref(raw: string | null): string | null {
  if (raw === null) return null;
  const href = raw.trim();
  if (href === "") return null;
  const found = scheme.exec(href.replace(invisible, ""));
  if (!found) return href;
  return /^(https?|mailto)$/i.test(found[1]) ? href : null;
}

/// The address of a link when it is an absolute http(s) or mailto address; null for any other.
/// For links of formats whose actions may start programs or open files, where only the web is kept.
export function webHref(raw: string | null): string | null {
  const href = safeHref(raw);
  return href !== null && scheme.test(href.replace(invisible, "")) ? href : null;
}

/// Whether a picture source written in a page may stay: a web address or a path inside its folder.
export function isKeptSource(raw: string): boolean {
  return /^https?:\/\//i.test(raw.trim()) || isInsideFolder(raw.trim());
}
