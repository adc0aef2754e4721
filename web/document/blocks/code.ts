import type { SyntaxNode } from "@lezer/common";
import type { LineSource } from "../dialect/lines";

const tabWidth = (column: number) => 4 - (column % 4);

// A line read column by column, a tab standing for the blanks up to the next tab stop,
// so that a tab only partly inside an indent leaves its other blanks behind.
class Columns {
  private index = 0;
  private column = 0;
  private used = 0;

  constructor(private readonly text: string) {}

  get at(): number {
    return this.column;
  }

  private takeBlank(): boolean {
    const ch = this.text[this.index];
    if (ch === " ") {
      this.index++;
      this.column++;
      return true;
    }
    if (ch !== "\t") return false;
    const width = tabWidth(this.column - this.used);
    this.used++;
    this.column++;
    if (this.used === width) {
      this.index++;
      this.used = 0;
    }
    return true;
  }

  /// Takes a quote marker (up to three blanks, ">", an optional blank); false, and nothing taken, when there is none.
  takeQuote(): boolean {
    const { index, column, used } = this;
    for (let n = 0; n < 3 && this.text[this.index] === " " && this.used === 0; n++) this.takeBlank();
    if (this.used !== 0 || this.text[this.index] !== ">") {
      this.index = index;
      this.column = column;
      this.used = used;
      return false;
    }
    this.index++;
    this.column++;
    this.takeBlank();
    return true;
  }

  /// Takes blanks up to a column.
  takeBlanksTo(column: number): void {
    for (let more = true; more && this.column < column;) more = this.takeBlank();
  }

  /// Skips to a character offset of the line (which must not lie inside a tab).
  skipTo(index: number): void {
    while (this.index < index) {
      if (!this.takeBlank()) {
        this.column += this.text[this.index] === "\t" ? tabWidth(this.column) : 1;
        this.index++;
      }
    }
  }

  get rest(): string {
    const width = this.used ? tabWidth(this.column - this.used) - this.used : 0;
    return " ".repeat(width) + this.text.slice(this.index + (this.used ? 1 : 0));
  }
}

function columnOf(text: string, index: number): number {
  const line = new Columns(text);
  line.skipTo(index);
  return line.at;
}

// Where the content of an indented code block's container begins on the code's first line.
function containerColumn(doc: LineSource, node: SyntaxNode): number {
  const parent = node.parent;
  const line = doc.lineAt(node.from);
  if (parent?.name === "ListItem") {
    const mark = parent.getChild("ListMark");
    if (!mark) return 0;
    const markLine = doc.lineAt(mark.from);
    const end = columnOf(markLine.text, mark.to - markLine.from);
    const after = markLine.text.slice(mark.to - markLine.from);
    const blanks = /^[ \t]*/.exec(after)![0];
    const content = columnOf(markLine.text, mark.to - markLine.from + blanks.length);
    // A marker followed by nothing or by five blanks or more has its content one blank after it.
    return blanks.length === after.length || content - end > 4 ? end + 1 : content;
  }
  if (parent?.name === "Blockquote") {
    const columns = new Columns(line.text);
    let column = 0;
    while (columns.takeQuote()) column = columns.at;
    return column;
  }
  return 0;
}

/// The text of a fenced or indented code block without fences, quote markers and its own indentation, and where it starts.
export function codeText(doc: LineSource, node: SyntaxNode): { text: string; from: number } {
  const line = doc.lineAt(node.from);
  const prefix = doc.sliceString(line.from, node.from);
  const quotes = (prefix.match(/>/g) ?? []).length;
  let from: number;
  let to: number;
  let width: number;
  if (node.name === "FencedCode") {
    width = columnOf(line.text, node.from - line.from);
    from = line.number < doc.lines ? doc.line(line.number + 1).from : node.to;
    // Quote markers split the code text into one node per line; the last one ends it.
    const body = node.getChildren("CodeText");
    to = body.length ? Math.max(from, body[body.length - 1].to) : from;
    // Unclosed, the code runs to the end of the text, whose last line end ends the code's last line.
    const marks = node.getChildren("CodeMark");
    if (to > from && doc.sliceString(to - 1, to) === "\n" && doc.lineAt(marks[marks.length - 1].from).number === line.number) to--;
  } else {
    width = containerColumn(doc, node) + 4;
    from = line.from;
    to = node.to;
  }
  const lines = doc
    .sliceString(from, to)
    .split("\n")
    .map((text, index) => {
      // An indented code block may share its first line with a list marker: what lies past its indent is kept.
      if (index === 0 && node.name === "CodeBlock")
        return " ".repeat(Math.max(0, columnOf(line.text, node.from - line.from) - width)) + text.slice(node.from - line.from);
      const columns = new Columns(text);
      for (let taken = 0; taken < quotes && columns.takeQuote();) taken++;
      columns.takeBlanksTo(width);
      return columns.rest;
    });
  return { text: lines.join("\n"), from: node.name === "FencedCode" ? from : node.from };
}
