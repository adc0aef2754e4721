// The code command: fences off the selected lines, removes the fences of code blocks it touches,
// or toggles inline code where the selection is within one line.
import { syntaxTree } from "@codemirror/language";
import { EditorSelection, type ChangeSpec, type EditorState } from "@codemirror/state";
import type { Command, EditorView } from "@codemirror/view";
import type { SyntaxNode } from "@lezer/common";
import { userEvents } from "../core/tags";
import { toggleMark } from "../format/inline";
import { isBlankText } from "../structure/structure";
import { lastLineOf } from "../structure/structureRules";

/// The top-level fenced code blocks the selection touches.
export function fencedBlocksIn(state: EditorState): SyntaxNode[] {
  const found = new Map<number, SyntaxNode>();
  for (const range of state.selection.ranges) {
    syntaxTree(state).iterate({
      from: range.from,
      to: range.to,
      enter: (ref) => {
        if (ref.name === "FencedCode") found.set(ref.from, ref.node);
        return (
          ref.name === "Document" ||
          ref.name === "Blockquote" ||
          ref.name === "BulletList" ||
          ref.name === "OrderedList" ||
          ref.name === "ListItem"
        );
      },
    });
  }
  return [...found.values()];
}

const inContainer = (state: EditorState, pos: number) => {
  for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(pos, 1); node; node = node.parent) {
    if (node.name === "ListItem" || node.name === "Blockquote" || node.name === "Table") return true;
  }
  return false;
};

// The fences of a block removed: the opening line with its line break, the closing line with the one before it.
function unfence(state: EditorState, block: SyntaxNode): ChangeSpec[] {
  const doc = state.doc;
  const open = doc.lineAt(block.from);
  const close = doc.lineAt(block.to);
  const marks = block.getChildren("CodeMark");
  const isClosed = marks.length > 1 && close.number > open.number;
  const edits: ChangeSpec[] = [{ from: open.from, to: Math.min(open.to + 1, doc.length) }];
  if (isClosed) edits.push({ from: close.from - 1, to: close.to });
  return edits;
}

function fence(view: EditorView): boolean {
  const { state } = view;
  const doc = state.doc;
  const range = state.selection.main;
  const first = doc.lineAt(range.from);
  const last = doc.line(lastLineOf(state, range.from, range.to));
  const above = first.number > 1 ? doc.line(first.number - 1) : null;
  const below = last.number < doc.lines ? doc.line(last.number + 1) : null;
  const before = (above && !isBlankText(above.text) ? "\n" : "") + "```\n";
  const after = "\n```" + (below && !isBlankText(below.text) ? "\n" : "");
  const changes = state.changes([
    { from: first.from, insert: before },
    { from: last.to, insert: after },
  ]);
  const isBlankCaret = range.empty && isBlankText(first.text);
  const selection = isBlankCaret ? EditorSelection.cursor(changes.mapPos(range.head, -1) + before.length) : state.selection.map(changes, 1);
  view.dispatch({ changes, selection, userEvent: userEvents.formatCode, scrollIntoView: true });
  return true;
}

/// Fenced code on or off, else inline code.
export const toggleCode: Command = (view) => {
  const { state } = view;
  const blocks = fencedBlocksIn(state);
  if (blocks.length > 0) {
    const changes = state.changes(blocks.flatMap((block) => unfence(state, block)));
    view.dispatch({ changes, selection: state.selection.map(changes, 1), userEvent: userEvents.formatCode, scrollIntoView: true });
    return true;
  }
  const range = state.selection.main;
  const isMultiLine = lastLineOf(state, range.from, range.to) > state.doc.lineAt(range.from).number;
  const isBlankLine = isBlankText(state.doc.lineAt(range.from).text) && !isMultiLine;
  if (state.selection.ranges.length === 1 && (isMultiLine || isBlankLine) && !inContainer(state, range.from)) return fence(view);
  return toggleMark("code")(view);
};
