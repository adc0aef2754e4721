// The DOCX writer: the block model as a WordprocessingML package.
import { breaksBefore } from "../../document/looks/derived";
import { resolve } from "../../document/looks/looks";
import { factoryStyles } from "../../document/looks/data";
import { defaultPaper, isLandscape } from "../../document/style/paper";
import { paragraphsOf } from "../html/flat";
import type { ExportOptions, Writer } from "../options";
import { bodyXml } from "./body";
import type { Context } from "./context";
import { numberingXml } from "./numbering";
import { packageOf } from "./package";
import { documentRelationships, Relations } from "./parts";
import { referencesXml, runningParts, valuesOf } from "./running";
import { fontTableXml, stylesXml } from "./styles";
import { declaration, twips } from "./xml";

export { escapeXml } from "./xml";

/// Page margins and the header and footer distances in points.
export interface PageBox {
  top: number;
  right: number;
  bottom: number;
  left: number;
  header: number;
  footer: number;
}

const factoryPage = factoryStyles.page as unknown as {
  margin: Record<string, number>;
  header: { margin: number };
  footer: { margin: number };
};

const numberOr = (value: unknown, fallback: number) =>
  typeof value === "number" && Number.isFinite(value) && value >= 0 ? value : fallback;

/// The page box of the page settings, the factory values where they set none.
export function pageBoxOf(page: ExportOptions["page"]): PageBox {
  const margin = (page?.margin ?? {}) as Record<string, unknown>;
  const header = (page?.header ?? {}) as Record<string, unknown>;
  const footer = (page?.footer ?? {}) as Record<string, unknown>;
  return {
    top: numberOr(margin.top, factoryPage.margin.top),
    right: numberOr(margin.right, factoryPage.margin.right),
    bottom: numberOr(margin.bottom, factoryPage.margin.bottom),
    left: numberOr(margin.left, factoryPage.margin.left),
    header: numberOr(header.margin, factoryPage.header.margin),
    footer: numberOr(footer.margin, factoryPage.footer.margin),
  };
}

const namespaces =
  'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" ' +
  'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" ' +
  'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" ' +
  'xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"';

/// The DOCX writer as the export calls it: the bytes of the package.
export const write: Writer = (model, name, _text, options) => {
  const looks = options.styles ?? resolve();
  const paper = options.paper ?? defaultPaper();
  const box = pageBoxOf(options.page);
  const context: Context = {
    looks,
    fontNames: options.fontNames ?? {},
    pictures: options.pictures ?? new Map(),
    relations: new Relations(),
    // A text column narrower than a point cannot be laid out; margins that leave less keep one.
    textWidth: Math.max(1, paper.width - box.left - box.right),
    breaks: breaksBefore(model.blocks, looks),
  };
  const flat = paragraphsOf(model);
  const body = bodyXml(context, flat.paragraphs);
  const running = runningParts(context, model, valuesOf(model, options.file ?? null, options.date ?? null));
  const section =
    `<w:sectPr>${referencesXml(running)}` +
    `<w:pgSz w:w="${twips(paper.width)}" w:h="${twips(paper.height)}"${isLandscape(paper) ? ' w:orient="landscape"' : ""}/>` +
    `<w:pgMar w:top="${twips(box.top)}" w:right="${twips(box.right)}" w:bottom="${twips(box.bottom)}" w:left="${twips(box.left)}" ` +
    `w:header="${twips(box.header)}" w:footer="${twips(box.footer)}" w:gutter="0"/>` +
    (model.running.first ? "<w:titlePg/>" : "") +
    "</w:sectPr>";
  const document = `${declaration}<w:document ${namespaces}><w:body>${body}\n${section}</w:body></w:document>`;
  return packageOf(
    {
      document,
      relationships: documentRelationships(context.relations, running),
      styles: stylesXml(context),
      numbering: numberingXml(looks, flat.lists),
      fontTable: fontTableXml(context),
      running,
      relations: context.relations,
    },
    name,
    options.properties,
    new Date(),
  );
};
