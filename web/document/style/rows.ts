/// Cells and delimiter cells of a running header or footer row.
export interface RowParts {
  cells: string[];
  delimiters: string[];
}

/// The row used when a document sets none: three empty cells, left, centre and right.
export const defaultRow: Readonly<RowParts> = Object.freeze({
  cells: ["", "", ""],
  delimiters: [":---", ":---:", "---:"],
});

// Splits at pipes that no backslash escapes; an escaped pipe stays in its cell.
function splitUnescaped(line: string): string[] {
  const out: string[] = [];
  let cell = "";
  for (let i = 0; i < line.length; i++) {
    const ch = line[i];
    if (ch === "\\" && i + 1 < line.length) {
      cell += ch + line[i + 1];
      i++;
    } else if (ch === "|") {
      out.push(cell);
      cell = "";
    } else cell += ch;
  }
  out.push(cell);
  return out;
}

function isEscapedAt(line: string, index: number): boolean {
  let slashes = 0;
  for (let i = index - 1; i >= 0 && line[i] === "\\"; i--) slashes++;
  return slashes % 2 === 1;
}

// One outer leading pipe and one unescaped trailing pipe go, then the cells are split.
function lineCells(line: string): string[] {
  let body = line.trim();
  if (body.startsWith("|")) body = body.slice(1);
  if (body.endsWith("|") && !isEscapedAt(body, body.length - 1)) body = body.slice(0, -1);
  return splitUnescaped(body).map((cell) => cell.trim());
}

/// Whether a line is a table delimiter row holding at least one pipe.
export function isDelimiterRow(line: string): boolean {
  if (!line.includes("|")) return false;
  const cells = lineCells(line);
  return cells.every((cell) => /^:?-+:?$/.test(cell));
}

/// Whether a text is a running row: empty, or a line with a pipe above a delimiter row.
export function isRowText(text: string): boolean {
  if (text === "") return true;
  const lines = text.split(/\r?\n/);
  return lines.length === 2 && lines[0].includes("|") && isDelimiterRow(lines[1]);
}

function escapeCell(cell: string): string {
  let out = "";
  const flat = cell.replace(/\r\n|\r|\n/g, " ");
  for (let i = 0; i < flat.length; i++) {
    out += flat[i] === "|" && !isEscapedAt(flat, i) ? "\\|" : flat[i];
  }
  return out.trim();
}

/// The two-line row text of cells and their delimiters.
export function rowText(cells: readonly string[], delimiters: readonly string[]): string {
  const line = (items: readonly string[]) => `| ${items.join(" | ")} |`;
  return `${line(cells.map(escapeCell))}\n${line(delimiters)}`;
}

/// The cells and delimiters of a row text (the default row when empty).
export function rowParts(text: string): RowParts {
  if (text === "") return { cells: [...defaultRow.cells], delimiters: [...defaultRow.delimiters] };
  const [first = "", second = ""] = text.split(/\r?\n/);
  const cells = lineCells(first);
  const delimiters = lineCells(second);
  while (delimiters.length < cells.length) delimiters.push("---");
  return { cells, delimiters };
}

/// The page key of the header or footer row, for the first page or every page.
export function runningKey(which: "header" | "footer", isFirst: boolean): string {
  return `page.${which}.${isFirst ? "first" : "content"}`;
}
