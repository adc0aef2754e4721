// The layout engine's own modules, which carry no type declarations of their own.
/* eslint-disable @typescript-eslint/no-explicit-any */
declare module "pdfmake/src/LayoutBuilder.js" {
  export default class LayoutBuilder {
    constructor(pageSize: { width: number; height: number }, pageMargins: object, svgMeasure: unknown);
    writer: any;
    registerTableLayouts(layouts: Record<string, unknown>): void;
    layoutDocument(...args: any[]): any[];
    tryLayoutDocument(...args: any[]): any;
    processNode(node: any, isVerticalAlignmentAllowed?: boolean): any;
    processLeaf(node: any): any;
    processVerticalContainer(node: any): any;
    buildNextLine(node: any): any;
    [key: string]: any;
  }
}
declare module "pdfmake/src/PDFDocument.js" {
  export default class PDFDocument {
    constructor(fonts: object, images: object, patterns: object, attachments: object, options: object, virtualfs: unknown);
    images: Record<string, unknown>;
    provideImage(src: unknown): any;
    font(src: unknown, family?: unknown, size?: unknown): any;
    openImage(src: unknown): any;
    file(src: Uint8Array, options: object): void;
    on(event: string, listener: (...args: any[]) => void): void;
    end(): void;
    [key: string]: any;
  }
}
declare module "pdfmake/src/Renderer.js" {
  export default class Renderer {
    constructor(pdfDocument: unknown, progress?: unknown);
    renderPages(pages: unknown[]): void;
  }
}
declare module "pdfmake/src/SVGMeasure.js" {
  export default class SVGMeasure {}
}
declare module "pdfmake/src/tableLayouts.js" {
  export const tableLayouts: Record<string, unknown>;
}
declare module "pdfmake/src/PageSize.js" {
  export function normalizePageMargin(margin: unknown): { left: number; top: number; right: number; bottom: number };
}
declare module "pdfmake/src/TextInlines.js" {
  export default class TextInlines {
    constructor(pdfDocument: unknown);
    pdfDocument: any;
    measure(array: any[], styleContextStack: unknown): any[];
    widthOfText(text: string, inline: any): number;
    [key: string]: any;
  }
}
declare module "pdfmake/src/StyleContextStack.js" {
  export default class StyleContextStack {
    static getStyleProperty(item: object, styleContextStack: unknown, property: string, defaultValue: unknown): any;
  }
}
