// Quote characters typed over a selection put the selection in quotes (or take them away), and
// Backspace between an empty pair of quotes removes both.
import { isolateHistory } from "@codemirror/commands";
import { syntaxTree } from "@codemirror/language";
import { EditorSelection, Prec, type EditorState, type Extension, type TransactionSpec } from "@codemirror/state";
import { EditorView, keymap, type Command } from "@codemirror/view";
import { markdownView } from "../core/facets";
import { userEvents } from "../core/tags";
import { elementsAround } from "../format/marks";
import { piecesOf } from "../format/pieces";
import { runsIn } from "../formatted/inlineMarks";

type Kind = "double" | "single";

const pairs: Record<Kind, readonly string[]> = {
  double: ['""', "“”", "„“", "„”", "«»"],
  single: ["''", "‘’", "‚‘", "‹›"],
};

/// The pair a typed quote character opens (else closes), with its kind; null for another character.
export function pairOf(char: string): { open: string; close: string; kind: Kind } | null {
  for (const side of [0, 1])
    for (const kind of ["double", "single"] as const) {
      const pair = pairs[kind].find((p) => p[side] === char);
      if (pair) return { open: pair[0], close: pair[1], kind };
    }
  return null;
}

const isPair = (kind: Kind, open: string, close: string) => pairs[kind].includes(open + close);
const kindChars = (kind: Kind) => new Set(pairs[kind].join(""));
const isWordChar = (char: string) => /[\p{L}\p{Nd}]/u.test(char);

// Where a selection is taken as typed, not as formatted text.
const literal = new Set(["FencedCode", "CodeBlock", "HTMLBlock", "Frontmatter", "CommentBlock"]);

function trimmed(state: EditorState, from: number, to: number): { from: number; to: number } | null {
  const text = state.doc.sliceString(from, to);
  const start = from + (text.length - text.trimStart().length);
  const end = to - (text.length - text.trimEnd().length);
  return end > start ? { from: start, to: end } : null;
}

/// The stretch that quotes typed over the main selection go around, or null when they replace it.
export function quoteRange(state: EditorState): { from: number; to: number } | null {
  const { from, to } = state.selection.main;
  if (state.facet(markdownView)) return trimmed(state, from, to);
  for (
    let node: ReturnType<ReturnType<typeof syntaxTree>["resolveInner"]> | null = syntaxTree(state).resolveInner(from, 1);
    node;
    node = node.parent
  ) {
    if (!literal.has(node.name)) continue;
    const range = trimmed(state, from, to);
    // Code content only: the fence lines are no part of it.
    const inner = node.name === "FencedCode" ? { from: state.doc.lineAt(node.from).to + 1, to: state.doc.lineAt(node.to).from } : node;
    return range && range.from >= inner.from && range.to <= inner.to ? range : null;
  }
  const pieces = piecesOf(state, from, to);
  if (pieces.length === 0) return null;
  if (pieces.length > 1 && pieces.some((piece) => syntaxTree(state).resolveInner(piece.from, 1).name === "TableCell")) return null;
  return { from: pieces[0].from, to: pieces[pieces.length - 1].to };
}

// The positions just outside a stretch, past the marks that stand right beside it.
function outside(state: EditorState, from: number, to: number): { before: number; after: number } {
  let before = from;
  let after = to;
  for (let moved = true; moved;) {
    moved = false;
    for (const run of runsIn(state, before, after)) {
      if (run.openTo === before && run.from < before) ((before = run.from), (moved = true));
      if (run.closeFrom === after && run.to > after) ((after = run.to), (moved = true));
    }
  }
  return { before, after };
}

function isInnerClean(text: string, kind: Kind): boolean {
  const chars = kindChars(kind);
  return [...text].every((char, i, all) => {
    if (!chars.has(char)) return true;
    // Apostrophes between letters stay.
    return (char === "'" || char === "’") && isWordChar(all[i - 1] ?? "") && isWordChar(all[i + 1] ?? "");
  });
}

// Bold, italic and strikethrough marks that a letter touches from outside are taken inside the quotes.
const wordMarks = new Set(["bold", "italic", "strikethrough"]);

function grown(state: EditorState, from: number, to: number): { from: number; to: number } {
  const doc = state.doc;
  for (let moved = true; moved;) {
    moved = false;
    for (const run of runsIn(state, from, to)) {
      if (run.openTo === from && run.closeFrom === to && (run.from < from || run.to > to)) {
        ((from = run.from), (to = run.to), (moved = true));
      }
    }
    for (const element of elementsAround(state, from, to)) {
      if (!wordMarks.has(element.format)) continue;
      if (element.openTo === from && element.from < from && isWordChar(doc.sliceString(element.from - 1, element.from)))
        ((from = element.from), (moved = true));
      if (element.closeFrom === to && element.to > to && isWordChar(doc.sliceString(element.to, element.to + 1)))
        ((to = element.to), (moved = true));
    }
  }
  return { from, to };
}

/// What typing a quote character over the selection does, or null when it replaces the selection.
export function quoteSelection(state: EditorState, char: string): TransactionSpec | null {
  const pair = pairOf(char);
  const main = state.selection.main;
  if (!pair || state.selection.ranges.length !== 1 || main.empty || state.readOnly) return null;
  const range = quoteRange(state);
  if (!range) return null;
  const doc = state.doc;
  const text = doc.sliceString(range.from, range.to);
  const direction = (a: number, b: number) => (main.anchor <= main.head ? EditorSelection.range(a, b) : EditorSelection.range(b, a));
  const spec = (changes: TransactionSpec["changes"], selection: EditorSelection): TransactionSpec => ({
    changes,
    selection,
    userEvent: userEvents.quotes,
    annotations: isolateHistory.of("full"),
    scrollIntoView: true,
  });
  const first = text[0];
  const last = text[text.length - 1];
  if (text.length > 2 && isPair(pair.kind, first, last) && isInnerClean(text.slice(1, -1), pair.kind)) {
    const changes = [
      { from: range.from, to: range.from + 1 },
      { from: range.to - 1, to: range.to },
    ];
    return spec(changes, EditorSelection.create([direction(range.from, range.to - 2)]));
  }
  const { before, after } = outside(state, range.from, range.to);
  const open = doc.sliceString(before - 1, before);
  const close = doc.sliceString(after, after + 1);
  if (before > 0 && isPair(pair.kind, open, close) && isInnerClean(text, pair.kind)) {
    const changes = [
      { from: before - 1, to: before },
      { from: after, to: after + 1 },
    ];
    return spec(changes, EditorSelection.create([direction(range.from - 1, range.to - 1)]));
  }
  const wrap = state.facet(markdownView) ? range : grown(state, range.from, range.to);
  const changes = [
    { from: wrap.from, insert: pair.open },
    { from: wrap.to, insert: pair.close },
  ];
  const shift = pair.open.length;
  return spec(changes, EditorSelection.create([direction(range.from + shift, range.to + shift)]));
}

/// Backspace between an empty pair of quotes: both go, unless a straight pair follows a word or
/// sentence end or stands before a word (it is then a closing quote and an opening one).
export const deleteQuotePair: Command = (view) => {
  const state = view.state;
  const main = state.selection.main;
  if (state.selection.ranges.length !== 1 || !main.empty || main.head === 0) return false;
  const doc = state.doc;
  const at = main.head;
  const open = doc.sliceString(at - 1, at);
  const close = doc.sliceString(at, at + 1);
  if (!isPair("double", open, close) && !isPair("single", open, close)) return false;
  if (open === close) {
    if (/[\p{L}\p{Nd}.,!?…]/u.test(doc.sliceString(at - 2, at - 1)) || isWordChar(doc.sliceString(at + 1, at + 2))) return false;
  }
  view.dispatch({
    changes: { from: at - 1, to: at + 1 },
    selection: EditorSelection.cursor(at - 1),
    userEvent: userEvents.deleteBackward,
    scrollIntoView: true,
  });
  return true;
};

const typedQuotes = EditorView.inputHandler.of((view, _from, _to, text) => {
  if (view.composing || [...text].length !== 1) return false;
  const spec = quoteSelection(view.state, text);
  if (!spec) return false;
  view.dispatch(spec);
  return true;
});

/// Quotes around a selection and the empty-pair Backspace.
export function smartQuotes(): Extension {
  return [typedQuotes, Prec.highest(keymap.of([{ key: "Backspace", run: deleteQuotePair }]))];
}
