/// The ODT writer: the block model as an OpenDocument Text package.
import { strToU8, zipSync, type Zippable } from "fflate";
import type { ParseResult, RunningRow } from "../../document/blocks/types";
import { factoryStyles } from "../../document/looks/data";
import { resolve } from "../../document/looks/looks";
import { defaultPaper } from "../../document/style/paper";
import { xmlTools } from "../../read/docxXml";
import type { ExportOptions, Writer } from "../options";
import { OdtContent } from "./content";
import { Faces } from "./faces";
import { commonStyles, pageLayout, type PageFrame } from "./styles";
import { attr, escapeXml, namespaces } from "./xml";

export { escapeXml } from "./xml";

const mimetype = "application/vnd.oasis.opendocument.text";
const declaration = '<?xml version="1.0" encoding="UTF-8"?>\n';

/// The page frame of the options: paper, margins and running margins in points.
export function pageFrame(options: ExportOptions): PageFrame {
  const paper = options.paper ?? defaultPaper();
  const factory = factoryStyles.page as unknown as { margin: PageFrame["margin"]; header: { margin: number }; footer: { margin: number } };
  const page = (options.page ?? {}) as {
    margin?: Partial<PageFrame["margin"]>;
    header?: { margin?: number };
    footer?: { margin?: number };
  };
  const number = (value: unknown, fallback: number) =>
    typeof value === "number" && Number.isFinite(value) && value >= 0 ? value : fallback;
  return {
    width: paper.width,
    height: paper.height,
    margin: {
      top: number(page.margin?.top, factory.margin.top),
      bottom: number(page.margin?.bottom, factory.margin.bottom),
      left: number(page.margin?.left, factory.margin.left),
      right: number(page.margin?.right, factory.margin.right),
    },
    header: number(page.header?.margin, factory.header.margin),
    footer: number(page.footer?.margin, factory.footer.margin),
  };
}

// ISO date and time without fractions and without a zone letter.
const isoNow = () => new Date().toISOString().replace(/\.\d+Z$/, "");

/// The kept meta part when it is a well-formed ODF meta document, else null.
export function keptMeta(properties: unknown): string | null {
  const meta = (properties as { meta?: unknown } | null | undefined)?.meta;
  if (typeof meta !== "string") return null;
  const document = xmlTools.parse(meta);
  const root = document?.documentElement;
  if (!root || document.getElementsByTagName("parsererror").length > 0) return null;
  return root.localName === "document-meta" && root.namespaceURI === "urn:oasis:names:tc:opendocument:xmlns:office:1.0" ? meta : null;
}

function metaXml(name: string, options: ExportOptions): string {
  return (
    keptMeta(options.properties) ??
    `${declaration}<office:document-meta${namespaces}><office:meta><dc:title>${escapeXml(name)}</dc:title><meta:creation-date>${isoNow()}</meta:creation-date></office:meta></office:document-meta>`
  );
}

function master(content: OdtContent, model: ParseResult): string {
  const running = model.running;
  const part = (row: RunningRow | null, kind: "Header" | "Footer") =>
    row ? content.runningTable(row, kind) : `<text:p${attr("text:style-name", kind)}/>`;
  const first = running.first;
  const hasHeader = Boolean(running.header || first?.header);
  const hasFooter = Boolean(running.footer || first?.footer);
  let out = '<style:master-page style:name="Standard" style:page-layout-name="pm1">';
  if (hasHeader) out += `<style:header>${part(running.header, "Header")}</style:header>`;
  if (hasHeader && first) out += `<style:header-first>${part(first.header, "Header")}</style:header-first>`;
  if (hasFooter) out += `<style:footer>${part(running.footer, "Footer")}</style:footer>`;
  if (hasFooter && first) out += `<style:footer-first>${part(first.footer, "Footer")}</style:footer-first>`;
  return out + "</style:master-page>";
}

/// Writes the document as ODT bytes: `mimetype` first and stored, then the manifest and the parts.
export const write: Writer = (model, name, _text, options) => {
  const looks = options.styles ?? resolve();
  const faces = new Faces(options.fontNames ?? {});
  const frame = pageFrame(options);
  const content = new OdtContent(model, looks, faces, options, { width: frame.width, left: frame.margin.left, right: frame.margin.right });
  const body = content.body();
  const masterPage = master(content, model);
  const first = model.running.first;
  const hasHeader = Boolean(model.running.header || first?.header);
  const hasFooter = Boolean(model.running.footer || first?.footer);
  const contentXml =
    `${declaration}<office:document-content${namespaces}>${faces.xml()}<office:automatic-styles>${content.automatic()}</office:automatic-styles>` +
    `<office:body><office:text>\n${body}\n</office:text></office:body></office:document-content>`;
  const stylesXml =
    `${declaration}<office:document-styles${namespaces}>${faces.xml()}<office:styles>${commonStyles(looks, faces)}</office:styles>` +
    `<office:automatic-styles>${pageLayout(frame, hasHeader, hasFooter)}${content.running.xml.join("")}</office:automatic-styles>` +
    `<office:master-styles>${masterPage}</office:master-styles></office:document-styles>`;
  const manifest =
    `${declaration}<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">` +
    `<manifest:file-entry manifest:full-path="/" manifest:version="1.3"${attr("manifest:media-type", mimetype)}/>` +
    ["content.xml", "styles.xml", "meta.xml"]
      .map((part) => `<manifest:file-entry${attr("manifest:full-path", part)} manifest:media-type="text/xml"/>`)
      .join("") +
    content.media
      .map((media) => `<manifest:file-entry${attr("manifest:full-path", media.path)}${attr("manifest:media-type", media.type)}/>`)
      .join("") +
    "</manifest:manifest>";
  const entries: Zippable = {
    mimetype: [strToU8(mimetype), { level: 0 }],
    "META-INF/manifest.xml": strToU8(manifest),
    "content.xml": strToU8(contentXml),
    "styles.xml": strToU8(stylesXml),
    "meta.xml": strToU8(metaXml(name, options)),
  };
  for (const media of content.media) entries[media.path] = [media.bytes, { level: 0 }];
  return zipSync(entries, { level: 6 });
};
