// What one build of the formatted view's decorations collects: line classes, hidden and atomic
// ranges and span looks, finished into the three sets the view draws.
import type { EditorState, Range } from "@codemirror/state";
import { Decoration, type DecorationSet } from "@codemirror/view";

/// The three sets of one build.
export type Built = { decorations: DecorationSet; atomic: DecorationSet; spanLooks: DecorationSet };

/// A range of the document to build over.
export type Span = { from: number; to: number };

const hidden = Decoration.replace({});
const atomicMark = Decoration.mark({});
const lineCache = new Map<string, Decoration>();

// Line decorations are shared by their class and style text.
function lineDecoration(className: string, style: string): Decoration {
  const key = `${className}\n${style}`;
  let deco = lineCache.get(key);
  if (!deco) {
    deco = Decoration.line(style ? { class: className, attributes: { style } } : { class: className });
    lineCache.set(key, deco);
  }
  return deco;
}

type LineLook = { first: { className: string; style: string } | null; always: string[]; styles: string[] };

/// Collects the pieces of a build; lines are keyed by their start.
export class Collector {
  readonly marks: Range<Decoration>[] = [];
  readonly atomic: Range<Decoration>[] = [];
  readonly spans: Range<Decoration>[] = [];
  readonly quoteLevels = new Map<number, number>();
  /// Lines that hold a picture alone, by their start: the classes they take besides the quote's.
  readonly imageLines = new Map<number, string>();
  private readonly lines = new Map<number, LineLook>();
  private readonly seen = new Set<string>();

  constructor(readonly state: EditorState) {}

  /// Hides a range and makes it atomic.
  hide(from: number, to: number): void {
    if (to > from) this.replace(from, to, hidden);
  }

  /// Replaces a range by a decoration (a widget or nothing); atomic too.
  replace(from: number, to: number, deco: Decoration): void {
    const key = `${from}:${to}`;
    if (this.seen.has(key)) return;
    this.seen.add(key);
    this.marks.push(deco.range(from, to));
    this.atomic.push(atomicMark.range(from, to));
  }

  /// Makes a range atomic without hiding it.
  makeAtomic(from: number, to: number): void {
    if (to > from) this.atomic.push(atomicMark.range(from, to));
  }

  /// Gives a line a class; only the first such class of a line is kept.
  line(pos: number, className: string, style = ""): void {
    const look = this.lookOf(pos);
    look.first ??= { className, style };
  }

  /// Gives a line a class that is always added (block looks, the first line, quote gaps).
  lineAlways(pos: number, className: string, style = ""): void {
    const look = this.lookOf(pos);
    if (className) look.always.push(className);
    if (style) look.styles.push(style);
  }

  /// Collapses a line: its text hidden, the whole line atomic from the end of the line before.
  collapse(lineNumber: number): void {
    const doc = this.state.doc;
    const line = doc.line(lineNumber);
    this.line(line.from, "cm-collapsed-line");
    this.hide(line.from, line.to);
    const from = lineNumber > 1 ? doc.line(lineNumber - 1).to : line.from;
    const to = lineNumber < doc.lines ? doc.line(lineNumber + 1).from : line.to;
    this.makeAtomic(from, to);
  }

  private lookOf(pos: number): LineLook {
    const from = this.state.doc.lineAt(pos).from;
    let look = this.lines.get(from);
    if (!look) this.lines.set(from, (look = { first: null, always: [], styles: [] }));
    return look;
  }

  /// The collected pieces as the three sets.
  finish(): Built {
    const lines: Range<Decoration>[] = [];
    for (const [from, look] of this.lines) {
      const className = [look.first?.className ?? "", ...look.always].filter(Boolean).join(" ");
      const style = [look.first?.style ?? "", ...look.styles].filter(Boolean).join("; ");
      if (className || style) lines.push(lineDecoration(className, style).range(from));
    }
    return {
      decorations: Decoration.set([...lines, ...this.marks], true),
      atomic: Decoration.set(this.atomic, true),
      spanLooks: Decoration.set(this.spans, true),
    };
  }
}
