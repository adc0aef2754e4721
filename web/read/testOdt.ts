// Small OpenDocument texts made in tests: a body of ODF XML and the styles and pictures it needs.
import { strToU8, zipSync } from "fflate";
import { ns } from "./odtStyles";

/// What a test document holds besides its body.
export interface TestOdt {
  /// Automatic styles of the content part (XML).
  styles?: string;
  /// The whole of `office:styles` and `office:master-styles` of the styles part (XML).
  named?: string;
  /// Whether every namespace gets a prefix other than its usual one.
  isRenamed?: boolean;
  /// Other archive entries by name.
  files?: Record<string, Uint8Array>;
}

const prefixes = Object.keys(ns) as (keyof typeof ns)[];

// The XML with each usual prefix replaced by another, so that only the namespaces tell.
function renamed(xml: string): string {
  return xml.replace(new RegExp(`(</?|\\s)(${prefixes.join("|")}):`, "g"), (_, before: string, prefix: string) => `${before}x${prefix}:`);
}

/// An ODT archive whose `office:text` holds the given XML.
export function makeOdt(body: string, options: TestOdt = {}): Uint8Array {
  const rename = options.isRenamed ? renamed : (xml: string) => xml;
  const declarations = prefixes.map((prefix) => `xmlns:${options.isRenamed ? "x" + prefix : prefix}="${ns[prefix]}"`).join(" ");
  const part = (root: string, inner: string) =>
    `<?xml version="1.0" encoding="UTF-8"?>` +
    rename(`<office:${root} `) +
    declarations +
    rename(` office:version="1.3">${inner}</office:${root}>`);
  const content = part(
    "document-content",
    `<office:automatic-styles>${options.styles ?? ""}</office:automatic-styles>` +
      `<office:body><office:text>${body}</office:text></office:body>`,
  );
  const styles = part("document-styles", options.named ?? "");
  return zipSync(
    {
      mimetype: [strToU8("application/vnd.oasis.opendocument.text"), { level: 0 }],
      "content.xml": strToU8(content),
      "styles.xml": strToU8(styles),
      ...options.files,
    },
    {},
  );
}
