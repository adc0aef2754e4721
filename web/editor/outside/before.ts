// The place before a fenced code block that opens the document. The block's opening fence line
// is hidden, so no line of the text stands above the code for the caret: the caret stands at the
// document's start, is drawn before the first line of code, and what is typed there starts a new
// paragraph above the block.
import { syntaxTree } from "@codemirror/language";
import { EditorSelection, EditorState, Prec, type Extension } from "@codemirror/state";
import { Decoration, EditorView, keymap, type Command, type KeyBinding } from "@codemirror/view";
import { userEvents } from "../core/tags";
import { DrawnCaret, typingAt } from "./typing";

/// The fenced code block on line 1 with a line of code: where its code starts, or null.
export function startCodeOf(state: EditorState): { inside: number; fenceEnd: number } | null {
  const first = syntaxTree(state).topNode.firstChild;
  if (!first || first.name !== "FencedCode" || first.from !== 0) return null;
  const doc = state.doc;
  const fence = doc.line(1);
  const marks = first.getChildren("CodeMark");
  const closing = marks.length > 1 ? doc.lineAt(marks[marks.length - 1].from).number : null;
  // At least one line of code between the fences (or below an open fence).
  if (doc.lines < 2 || closing === 2) return null;
  return { inside: doc.line(2).from, fenceEnd: fence.to };
}

/// Whether the caret stands before the code block that opens the document.
export function isOutsideBefore(state: EditorState): boolean {
  const main = state.selection.main;
  return state.selection.ranges.length === 1 && main.empty && main.head === 0 && startCodeOf(state) !== null;
}

const caretMark = Decoration.widget({ widget: new DrawnCaret("span", "cm-outside-code cm-outside-code--before"), side: -1 });

const drawn = [
  EditorView.decorations.compute(["selection", "doc"], (state) => {
    const code = isOutsideBefore(state) ? startCodeOf(state) : null;
    return code ? Decoration.set(caretMark.range(code.inside)) : Decoration.none;
  }),
  EditorView.editorAttributes.compute(["selection", "doc"], (state): Record<string, string> =>
    isOutsideBefore(state) ? { class: "cm-caret-outside" } : {},
  ),
];

// A caret put into the hidden opening fence line (after its start) goes to the place before the block.
const fenceCaret = EditorState.transactionFilter.of((tr) => {
  if (!tr.selection || tr.selection.ranges.length !== 1 || !tr.selection.main.empty) return tr;
  const head = tr.selection.main.head;
  if (head === 0 || head > tr.newDoc.line(1).length) return tr;
  const code = startCodeOf(tr.state);
  if (!code || head > code.fenceEnd) return tr;
  return [tr, { selection: EditorSelection.cursor(0), sequential: true }];
});

/// Starts a new paragraph above the opening code block with a text (empty for Enter).
export function typeBefore(view: EditorView, text: string, userEvent: string = userEvents.type): boolean {
  if (!isOutsideBefore(view.state)) return false;
  view.dispatch({
    changes: { from: 0, insert: text + "\n\n" },
    selection: EditorSelection.cursor(text.length),
    scrollIntoView: true,
    userEvent,
  });
  return true;
}

const select = (view: EditorView, pos: number) => {
  view.dispatch({ selection: EditorSelection.cursor(pos), userEvent: userEvents.select, scrollIntoView: true });
  return true;
};

// From the code's first line to the place before it, and back.
const toBefore: Command = (view) => {
  const code = startCodeOf(view.state);
  const main = view.state.selection.main;
  if (!code || view.state.selection.ranges.length !== 1 || !main.empty || main.head !== code.inside) return false;
  return select(view, 0);
};

const intoCode: Command = (view) => {
  if (!isOutsideBefore(view.state)) return false;
  return select(view, startCodeOf(view.state)!.inside);
};

// Up on the code's first line stays on it rather than entering the hidden fence line.
const upInFirstLine: Command = (view) => {
  const code = startCodeOf(view.state);
  const main = view.state.selection.main;
  if (!code || view.state.selection.ranges.length !== 1 || !main.empty) return false;
  const line = view.state.doc.lineAt(main.head);
  if (line.number !== 2 || main.head === code.inside) return false;
  return select(view, line.from);
};

// Claimed there: nothing lies before the place.
const stay: Command = (view) => isOutsideBefore(view.state);

const beforeKeymap: readonly KeyBinding[] = [
  { key: "ArrowLeft", run: (view) => toBefore(view) || stay(view) },
  { key: "ArrowRight", run: intoCode },
  { key: "ArrowDown", run: intoCode },
  { key: "ArrowUp", run: (view) => upInFirstLine(view) || stay(view) },
  { key: "Delete", run: intoCode },
  { key: "Backspace", run: stay },
  { key: "Enter", run: (view) => typeBefore(view, "", userEvents.input) },
];

const theme = EditorView.baseTheme({
  ".cm-outside-code--before": { position: "relative", display: "inline-block", width: "0" },
  ".cm-outside-code--before .cm-drawn-caret": {
    position: "absolute",
    left: "0",
    bottom: "calc(100% + 0.5em)",
    width: "2px",
    height: "1.2em",
    backgroundColor: "var(--color--text--primary, currentcolor)",
    animation: "cm-outside-blink 1.2s steps(1) infinite",
  },
});

/// The outside place before a code block opening the document, in the formatted view.
export function outsideBefore(): Extension {
  return [drawn, fenceCaret, Prec.highest([keymap.of(beforeKeymap), typingAt(isOutsideBefore, typeBefore)]), theme];
}
