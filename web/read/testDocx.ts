// Small Word documents made in tests: a body of WordprocessingML and the parts it needs.
import { zipSync, strToU8 } from "fflate";
import { xmlTools } from "./docxXml";

const W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

/// What a test document holds besides its body.
export interface TestDocx {
  /// The prefix the WordprocessingML namespace is bound to.
  prefix?: string;
  /// Paragraph and character styles: [id, name, type].
  styles?: [string, string, "paragraph" | "character"][];
  numbering?: string;
  header?: string;
  /// Pictures by relationship id: [id, file name, bytes].
  media?: [string, string, Uint8Array][];
}

/// A DOCX archive whose body is the given XML, written with the prefix "w" (replaced by `prefix`).
export function makeDocx(body: string, options: TestDocx = {}): Uint8Array {
  const p = options.prefix ?? "w";
  const prefixed = (xml: string) => (p === "w" ? xml : xml.replace(/(<\/?)w:/g, `$1${p}:`).replace(/ w:/g, ` ${p}:`));
  const namespaces =
    `xmlns:${p}="${W}" xmlns:r="${R}" ` +
    `xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" ` +
    `xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" ` +
    `xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"`;
  const relations = [
    ...(options.styles
      ? [
          `<Relationship Id="rStyles" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>`,
        ]
      : []),
    ...(options.numbering
      ? [
          `<Relationship Id="rNumbering" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering" Target="numbering.xml"/>`,
        ]
      : []),
    ...(options.header
      ? [
          `<Relationship Id="rHeader" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>`,
        ]
      : []),
    ...(options.media ?? []).map(
      ([id, name]) =>
        `<Relationship Id="${id}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/${name}"/>`,
    ),
  ];
  const files: Record<string, Uint8Array> = {
    "[Content_Types].xml": strToU8(
      `<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">` +
        `<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>` +
        `<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>` +
        `<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>`,
    ),
    "_rels/.rels": strToU8(
      `<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">` +
        `<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>`,
    ),
    "word/_rels/document.xml.rels": strToU8(
      `<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">${relations.join("")}</Relationships>`,
    ),
    "word/document.xml": strToU8(
      `<?xml version="1.0"?><${p}:document ${namespaces}><${p}:body>${prefixed(body)}</${p}:body></${p}:document>`,
    ),
  };
  if (options.styles) {
    const styles = options.styles.map(
      ([id, name, type]) => `<w:style w:type="${type}" w:styleId="${id}"><w:name w:val="${name}"/></w:style>`,
    );
    files["word/styles.xml"] = strToU8(`<?xml version="1.0"?><${p}:styles ${namespaces}>${prefixed(styles.join(""))}</${p}:styles>`);
  }
  if (options.numbering)
    files["word/numbering.xml"] = strToU8(
      `<?xml version="1.0"?><${p}:numbering ${namespaces}>${prefixed(options.numbering)}</${p}:numbering>`,
    );
  if (options.header)
    files["word/header1.xml"] = strToU8(`<?xml version="1.0"?><${p}:hdr ${namespaces}>${prefixed(options.header)}</${p}:hdr>`);
  for (const [, name, bytes] of options.media ?? []) files["word/media/" + name] = bytes;
  return zipSync(files);
}

/// A paragraph of runs: each run its text and its run properties' XML.
export function paragraph(runs: [text: string, properties?: string][], paragraphProperties = ""): string {
  const written = runs.map(
    ([text, properties]) => `<w:r>${properties ? `<w:rPr>${properties}</w:rPr>` : ""}<w:t xml:space="preserve">${text}</w:t></w:r>`,
  );
  return `<w:p>${paragraphProperties ? `<w:pPr>${paragraphProperties}</w:pPr>` : ""}${written.join("")}</w:p>`;
}

/// A PNG of a width and height: only its header is real, which is all a reader looks at.
export function pngOf(width: number, height: number): Uint8Array {
  const bytes = new Uint8Array(33);
  bytes.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
  new DataView(bytes.buffer).setUint32(16, width);
  new DataView(bytes.buffer).setUint32(20, height);
  return bytes;
}

/// Outside a browser the XML parts are read with xmldom, a namespace-aware DOM (happy-dom is not).
export async function useXmlDom(): Promise<void> {
  const { DOMParser, XMLSerializer } = await import("@xmldom/xmldom");
  xmlTools.parse = (text) =>
    new DOMParser({ errorHandler: () => undefined }).parseFromString(text, "application/xml") as unknown as XMLDocument;
  xmlTools.serialize = (document) => new XMLSerializer().serializeToString(document as unknown as Node);
}
