// Floating pictures with text flowing around them: a float takes no height of its own, later
// lines beside it are narrowed, and blocks that clear floats start below them.
import type { PdfNode } from "./types";

/// What the float layout needs of the layout builder.
export interface FloatHost {
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  writer: any;
  /// Lays a node out the engine's own way.
  layNode(node: PdfNode): void;
}

/// What a float node carries.
export interface FloatSpec {
  side: "left" | "right";
  before: number;
  top: number;
  inset: number;
  gap: number;
  below: number;
  extra: number;
  width: number;
  height: number;
}

/// A placed float.
export interface PlacedFloat {
  side: "left" | "right";
  page: number;
  top: number;
  bottom: number;
  below: number;
  left: number;
  right: number;
  columnStart: number;
  columnEnd: number;
  x: number;
  pictureBottom: number;
  width: number;
}

const apart = 0.01;

/// The floats of one layout.
export class FloatLayout {
  readonly floats: PlacedFloat[] = [];

  constructor(private host: FloatHost) {}

  private get context() {
    return this.host.writer.context();
  }

  // Floats only take part on real pages, not while an unbreakable block is measured apart.
  private get isActive(): boolean {
    return !this.host.writer.transactionLevel;
  }

  private onPage(page: number): PlacedFloat[] {
    return this.floats.filter((float) => float.page === page);
  }

  /// Places a float node.
  place(node: PdfNode): void {
    const spec = node._float as FloatSpec;
    const part = (name: string): PdfNode | null => node.stack.find((each: PdfNode) => each._part === name) ?? null;
    node.positions = [];
    const context = this.context;
    const need = spec.before + spec.top + spec.height + spec.extra;
    if (context.availableHeight < need && context.y > context.pageMargins.top + apart) this.host.writer.moveToNextPage();
    const page: number = context.page;
    const columnStart: number = context.x;
    const columnEnd: number = context.x + context.availableWidth;
    const neededWidth = spec.width + spec.inset + spec.gap;
    const neededHeight = spec.top + spec.height + spec.extra + spec.below;
    const here = this.onPage(page);
    let y = Math.max(context.y + spec.before, ...here.map((float) => float.top));
    let bandStart = columnStart;
    let bandEnd = columnEnd;
    for (;;) {
      const over = here.filter((float) => float.top < y + neededHeight && float.bottom > y);
      bandStart = Math.max(columnStart, ...over.filter((float) => float.side === "left").map((float) => float.right));
      bandEnd = Math.min(columnEnd, ...over.filter((float) => float.side === "right").map((float) => float.left));
      if (over.length === 0 || bandEnd - bandStart >= neededWidth) break;
      y = Math.min(...over.map((float) => float.bottom));
    }
    const x = spec.side === "left" ? bandStart + spec.inset : bandEnd - spec.inset - spec.width;
    const pictureTop = y + spec.top;
    const shadow = part("shadow");
    if (shadow) {
      const { relativePosition } = shadow;
      shadow.relativePosition = undefined;
      shadow.absolutePosition = { x: x + relativePosition.x, y: pictureTop + relativePosition.y };
      this.host.layNode(shadow);
    }
    const image = part("image")!;
    image.absolutePosition = { x, y: pictureTop };
    this.host.layNode(image);
    const float: PlacedFloat = {
      side: spec.side,
      page,
      // The float's box starts where its top margin does, so lines beside that margin make room too.
      top: Math.max(context.pageMargins.top, y - spec.before),
      bottom: pictureTop + spec.height + spec.below,
      below: spec.below,
      left: spec.side === "left" ? bandStart : x - spec.gap,
      right: spec.side === "left" ? x + spec.width + spec.gap : bandEnd,
      columnStart,
      columnEnd,
      x,
      pictureBottom: pictureTop + spec.height,
      width: spec.width,
    };
    const caption = part("caption");
    if (caption) {
      const items = context.getCurrentPage().items;
      const count = items.length;
      caption.absolutePosition = { x, y: float.pictureBottom };
      this.host.layNode(caption);
      let bottom = float.pictureBottom;
      for (const item of items.slice(count)) if (item.type === "line") bottom = Math.max(bottom, item.item.y + item.item.getHeight());
      float.bottom = bottom + spec.below;
    }
    this.floats.push(float);
  }

  /// Moves the flow below the floats of the page.
  clear(): void {
    if (!this.isActive) return;
    const context = this.context;
    const bottom = Math.max(-Infinity, ...this.onPage(context.page).map((float) => float.bottom));
    if (bottom > context.y) context.moveDown(bottom - context.y);
  }

  /// Builds a line of a text node, narrowed beside the floats it meets.
  buildLine(node: PdfNode, build: () => PdfNode | null): PdfNode | null {
    const context = this.context;
    if (!this.isActive || this.floats.length === 0 || !node._inlines?.length) return build();
    const isInColumn = context.snapshots.length > 0;
    for (;;) {
      const start: number = context.x;
      const end: number = context.x + context.availableWidth;
      const y: number = context.y;
      const over = this.onPage(context.page).filter(
        (float) => float.top <= y && y < float.bottom && float.left < end && float.right > start,
      );
      if (over.length === 0) return build();
      const left = Math.max(start, ...over.filter((float) => float.side === "left").map((float) => float.right));
      const right = Math.min(end, ...over.filter((float) => float.side === "right").map((float) => float.left));
      const width = right - left;
      const firstWord = node._inlines[0]?.width ?? 0;
      if (!isInColumn && width < firstWord) {
        context.moveDown(Math.min(...over.map((float) => float.bottom)) - y);
        continue;
      }
      const saved = context.availableWidth;
      context.availableWidth = Math.max(1, width);
      try {
        const line = build();
        if (line) line._narrow = { page: context.page, indent: left - start, width: Math.max(1, width) };
        return line;
      } finally {
        context.availableWidth = saved;
      }
    }
  }

  /// Adds a line, within its narrowed width when it was built beside floats on this page.
  addLine(line: PdfNode, add: () => unknown): unknown {
    const narrow = line?._narrow;
    const context = this.context;
    if (!narrow || narrow.page !== context.page) return add();
    const [x, width] = [context.x, context.availableWidth];
    context.x += narrow.indent;
    context.availableWidth = narrow.width;
    try {
      return add();
    } finally {
      context.x = x;
      context.availableWidth = width;
    }
  }
}
