// What the formatted view's drawing needs from the style sheet: collapsed lines take no room, list
// lines hang by their markers, bullets and boxes are drawn, and list indents stay invisible.
import type { Extension } from "@codemirror/state";
import { EditorView } from "@codemirror/view";

// CodeMirror's own left padding of a line, which the hang adds to.
const linePadding = "6px";

/// The rules every view that collapses lines needs.
export const collapsedLineTheme: Extension = EditorView.baseTheme({
  ".cm-line.cm-collapsed-line": { height: "0", padding: "0", border: "0", overflow: "hidden" },
});

/// The formatted view's base rules for its widgets and hanging lists; themes draw over them.
export function formattedTheme(): Extension {
  return [
    collapsedLineTheme,
    EditorView.baseTheme({
      ".cm-line.cm-hanging": { paddingLeft: `calc(${linePadding} + var(--hang))`, textIndent: "calc(-1 * var(--hang))" },
      // Widths match what the hang was measured with; inline blocks would otherwise inherit the negative indent.
      ".cm-bullet, .cm-number, .cm-list-indent": { textIndent: "0" },
      ".cm-bullet": { display: "inline-block", width: "var(--list-bullet--marker-room, 0.9em)", textAlign: "center" },
      ".cm-bullet--1::before": { content: '"\\2022"' },
      ".cm-bullet--2::before": { content: '"\\25E6"' },
      ".cm-bullet--3::before": { content: '"\\25AA"' },
      ".cm-number": { display: "inline-block", width: "var(--number)", whiteSpace: "pre" },
      ".cm-task-checkbox": {
        // Form controls take a font of their own; the box is sized in the text's em.
        font: "inherit",
        width: "var(--list-task--marker-size, 1em)",
        height: "var(--list-task--marker-size, 1em)",
        margin: "0 0.2em 0 0",
        padding: "0",
        verticalAlign: "-0.15em",
      },
      // A copy of the ancestors' markers that only takes their room.
      ".cm-list-indent": { visibility: "hidden", whiteSpace: "pre" },
    }),
  ];
}
