// Table column alignment from the paragraphs of the cells: the writers give a Markdown column's
// alignment to the paragraphs of each of its cells.

const columnAlignments: Record<string, string> = { left: "left", center: "center", right: "right", end: "right" };

/// A column's alignment, gathered cell by cell: the one every cell shares, else none.
export class ColumnAlignments {
  readonly #columns: (string | null)[] = [];

  /// Adds a cell of a column with the alignment words of its paragraphs.
  add(column: number, paragraphs: (string | null | undefined)[]): void {
    const own = new Set(paragraphs.map((word) => columnAlignments[word ?? ""] ?? null));
    const alignment = own.size === 1 ? [...own][0] : null;
    this.#columns[column] = column in this.#columns && this.#columns[column] !== alignment ? null : alignment;
  }

  /// Marks the first row's cells of a table with their column's alignment.
  apply(table: Element): void {
    const cells = [...(table.querySelector("tr")?.children ?? [])];
    this.#columns.forEach((alignment, column) => {
      if (alignment && cells[column]) cells[column].setAttribute("align", alignment);
    });
  }
}
