// Picture links in Markdown text: `![alt](target …)`, the target possibly in angle brackets.

const pictureLink = /!\[[^\]\n]*\]\([ \t]*(<[^>\n]*>|[^\s)]+)/g;

/// A link target without its angle brackets, URI-decoded (as it stands when decoding fails).
export function decodedTarget(raw: string): string {
  const bare = raw.startsWith("<") && raw.endsWith(">") ? raw.slice(1, -1) : raw;
  try {
    return decodeURI(bare);
  } catch {
    return bare;
  }
}

/// The decoded picture link targets of a text, each once, in the order they first appear.
export function imageLinksOf(text: string): string[] {
  return [...new Set([...text.matchAll(pictureLink)].map((match) => decodedTarget(match[1])))];
}

/// The text with each picture link whose decoded target is a key of the map pointed at the map's
/// value; a value holding white space is written in angle brackets so the link stays a link.
export function withImageLinks(text: string, links: ReadonlyMap<string, string>): string {
  if (links.size === 0) return text;
  return text.replace(pictureLink, (whole, raw: string) => {
    const next = links.get(decodedTarget(raw)) ?? links.get(raw);
    if (next === undefined) return whole;
    const written = /[\s()<>]/.test(next) ? `<${next}>` : next;
    return whole.slice(0, whole.length - raw.length) + written;
  });
}

const isAbsolute = (link: string) => /^[\\/]/.test(link) || /^[A-Za-z]:[\\/]/.test(link);
// Browsers drop control characters and spaces from addresses before reading the scheme.
const hasScheme = (link: string) => /^[A-Za-z][A-Za-z0-9+.-]*:/.test(link.replace(/[\u0000-\u0020\u007f-\u009f]/g, ""));

/// Whether a link names a file in the document's folder or below it: relative, no scheme, and
/// no ".." segment, written plainly or percent-encoded.
export function isInsideFolder(link: string): boolean {
  if (isAbsolute(link) || hasScheme(link)) return false;
  let plain = link;
  try {
    plain = decodeURIComponent(link);
  } catch {
    // A malformed escape is read as it stands.
  }
  return !plain.split(/[\\/]/).includes("..") && !isAbsolute(plain);
}
