// Which reader a file goes to: its bytes first, its name second.

/// The formats the readers take.
export type ImportFormat = "rtf" | "docx" | "odt" | "pdf" | "html";

const latin1 = (bytes: Uint8Array, length: number) => String.fromCharCode(...bytes.subarray(0, length));

/// The format the bytes show, or null when they show none.
export function sniffFormat(bytes: Uint8Array): ImportFormat | null {
  const head = latin1(bytes, 100);
  if (head.startsWith("{\\rtf")) return "rtf";
  const isZip = head.startsWith("PK");
  if (!isZip && latin1(bytes, 1024).includes("%PDF-")) return "pdf";
  if (isZip) return head.includes("mimetypeapplication/vnd.oasis.opendocument.text") ? "odt" : "docx";
  return null;
}

/// The lower-cased text after the last "." of a name when no separator follows it; "" for none.
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  if (dot < 0 || dot === name.length - 1 || /[./\\]/.test(name.slice(dot + 1))) return "";
  return name.slice(dot + 1).toLowerCase();
}

/// The format a file name gives, "htm" taken as "html"; null for a name of no import format.
export function formatOfName(name: string): ImportFormat | null {
  const extension = extensionOf(name);
  if (extension === "htm") return "html";
  return (["rtf", "docx", "odt", "pdf", "html"] as const).find((format) => format === extension) ?? null;
}
