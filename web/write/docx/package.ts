// The package: content types, relationships, document properties and the zip archive.
import { strToU8, zipSync, type Zippable } from "fflate";
import { escapeXml, declaration } from "./xml";
import { relationshipsPart, type Relations } from "./parts";

const officeRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

/// The property parts a package may carry, in the order they are written.
const propertyParts = [
  {
    path: "docProps/core.xml",
    type: "application/vnd.openxmlformats-package.core-properties+xml",
    relation: "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
  },
  {
    path: "docProps/app.xml",
    type: "application/vnd.openxmlformats-officedocument.extended-properties+xml",
    relation: `${officeRelationships}/extended-properties`,
  },
  {
    path: "docProps/custom.xml",
    type: "application/vnd.openxmlformats-officedocument.custom-properties+xml",
    relation: `${officeRelationships}/custom-properties`,
  },
];

const pictureTypes: Record<string, string> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  bmp: "image/bmp",
  svg: "image/svg+xml",
  webp: "image/webp",
};

const decoder = new TextDecoder();

/// The kept property parts by path: from a map or a record of XML texts (or their bytes).
export function keptProperties(properties: unknown): Map<string, string> {
  const out = new Map<string, string>();
  if (!properties || typeof properties !== "object") return out;
  const get = (path: string): unknown =>
    properties instanceof Map
      ? properties.get(path)
      : Object.hasOwn(properties, path)
        ? (properties as Record<string, unknown>)[path]
        : undefined;
  for (const { path } of propertyParts) {
    const value = get(path);
    if (typeof value === "string") out.set(path, value);
    else if (value instanceof Uint8Array) out.set(path, decoder.decode(value));
  }
  return out;
}

/// Fresh core properties: the title and the time of writing, to the second.
export function freshCore(title: string, now: Date): string {
  const created = now.toISOString().replace(/\.\d+Z$/, "Z");
  return (
    declaration +
    `<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" ` +
    `xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" ` +
    `xmlns:dcmitype="http://purl.org/dc/dcmitype/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">` +
    `<dc:title>${escapeXml(title)}</dc:title><dcterms:created xsi:type="dcterms:W3CDTF">${created}</dcterms:created>` +
    `</cp:coreProperties>`
  );
}

/// The parts of the word folder, written after the package's own.
export interface WordParts {
  document: string;
  relationships: string;
  styles: string;
  numbering: string;
  fontTable: string;
  running: readonly { name: string; place: "header" | "footer"; xml: string }[];
  relations: Relations;
}

/// The zip archive of a WordprocessingML package.
export function packageOf(parts: WordParts, title: string, properties: unknown, now: Date): Uint8Array {
  const kept = keptProperties(properties);
  const written = propertyParts.filter(({ path }) => path === "docProps/core.xml" || kept.has(path));
  const media = [...parts.relations.media.values()];
  const extensions = new Set<string>();
  for (const medium of media) {
    extensions.add(medium.picture.extension.toLowerCase());
    if (medium.png) extensions.add("png");
  }
  const types = [
    `<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>`,
    `<Default Extension="xml" ContentType="application/xml"/>`,
    ...[...extensions].map(
      (extension) =>
        `<Default Extension="${escapeXml(extension)}" ContentType="${pictureTypes[extension] ?? "application/octet-stream"}"/>`,
    ),
    `<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>`,
    `<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>`,
    `<Override PartName="/word/numbering.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"/>`,
    `<Override PartName="/word/fontTable.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml"/>`,
    ...parts.running.map(
      (part) =>
        `<Override PartName="/word/${part.name}" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.${part.place}+xml"/>`,
    ),
    ...written.map((part) => `<Override PartName="/${part.path}" ContentType="${part.type}"/>`),
  ];
  const files: Zippable = {};
  files["[Content_Types].xml"] = strToU8(
    declaration + `<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">${types.join("")}</Types>`,
  );
  files["_rels/.rels"] = strToU8(
    relationshipsPart([
      `<Relationship Id="rId1" Type="${officeRelationships}/officeDocument" Target="word/document.xml"/>`,
      ...written.map((part, index) => `<Relationship Id="rId${index + 2}" Type="${part.relation}" Target="${part.path}"/>`),
    ]),
  );
  for (const part of written) files[part.path] = strToU8(kept.get(part.path) ?? freshCore(title, now));
  files["word/document.xml"] = strToU8(parts.document);
  files["word/_rels/document.xml.rels"] = strToU8(parts.relationships);
  files["word/styles.xml"] = strToU8(parts.styles);
  files["word/numbering.xml"] = strToU8(parts.numbering);
  files["word/fontTable.xml"] = strToU8(parts.fontTable);
  const shared = relationshipsPart(parts.relations.shared());
  for (const part of parts.running) {
    files[`word/${part.name}`] = strToU8(part.xml);
    files[`word/_rels/${part.name}.rels`] = strToU8(shared);
  }
  // Pictures are compressed already: they are stored.
  for (const medium of media) {
    files[`word/${medium.name}`] = [medium.picture.bytes, { level: 0 }];
    if (medium.png && medium.picture.png) files[`word/${medium.png.name}`] = [medium.picture.png.bytes, { level: 0 }];
  }
  return zipSync(files, { level: 6 });
}
