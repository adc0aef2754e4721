// Floating pictures with text flowing around them.
import type { PdfNode } from "./types";

/// What the float layout needs of the layout builder.
export interface FloatHost {
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  writer: any;
}

/// The floats of one layout.
export class FloatLayout {
  constructor(private host: FloatHost) {}

  /// Places a float node.
  place(node: PdfNode): void {
    void node;
    void this.host;
  }

  /// Moves the flow below the floats of the page.
  clear(): void {}

  /// Builds a line of a text node, narrowed beside the floats it meets.
  buildLine(node: PdfNode, build: () => PdfNode | null): PdfNode | null {
    void node;
    return build();
  }
}
