// Between the file's text and the editor's: byte-order mark, line separator, file length, and the
// one change that brings a reloaded file into the editor.
import { EditorState, Prec, Text, type ChangeSpec, type Extension, type TransactionSpec } from "@codemirror/state";
import { isolateHistory } from "@codemirror/commands";
import { byteOrderMark } from "./facets";
import { namedFilter } from "./filters";
import { rebuilt } from "./tags";

const bom = "\uFEFF";
// A lone CR, or an LF without a CR before it.
const otherBreak = /\r(?!\n)|(?<!\r)\n/;

/// "\r\n" when the text holds a CRLF and every line break in it is one, else null.
export function lineSeparatorOf(text: string): "\r\n" | null {
  return text.includes("\r\n") && !otherBreak.test(text) ? "\r\n" : null;
}

/// The file text split into its byte-order mark flag, separator and the editor's text.
export function splitFileText(text: string): { hasMark: boolean; separator: "\r\n" | null; doc: string } {
  const hasMark = text.startsWith(bom);
  return { hasMark, separator: lineSeparatorOf(text), doc: hasMark ? text.slice(1) : text };
}

const anyBreak = /\r\n?|\n/;

// With CRLF as the separator the component splits inserted text only at CRLF; a lone LF or CR that
// any edit brings in (pasted text, inserted markup) must still become a line break.
const insertedBreaks = Prec.highest(
  namedFilter("lineBreaks", (tr) => {
    let isOdd = false;
    tr.changes.iterChanges((_fromA, _toA, _fromB, _toB, inserted) => {
      if (!isOdd && inserted.length > 0) for (const line of inserted.iterLines()) if (/[\r\n]/.test(line)) isOdd = true;
    });
    if (!isOdd) return tr;
    const specs: ChangeSpec[] = [];
    tr.changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
      specs.push({ from: fromA, to: toA, insert: Text.of(inserted.sliceString(0, inserted.length, "\n").split(anyBreak)) });
    });
    // Each lone break stays one character, so positions in the new text stay as they were.
    return rebuilt(tr, { changes: tr.startState.changes(specs), selection: tr.selection });
  }),
);

/// The extensions that make a state write the file's mark and separator back.
export function fileTextExtensions(hasMark: boolean, separator: "\r\n" | null): Extension[] {
  const extensions: Extension[] = [];
  if (hasMark) extensions.push(byteOrderMark.of(true));
  if (separator) extensions.push(EditorState.lineSeparator.of(separator), insertedBreaks);
  return extensions;
}

/// The file text of a state up to a position (the whole text without one).
export function textOf(state: EditorState, upTo = state.doc.length): string {
  return (state.facet(byteOrderMark) ? bom : "") + state.doc.sliceString(0, upTo, state.lineBreak);
}

/// The length of the state's file text.
export function fileLength(state: EditorState): number {
  const mark = state.facet(byteOrderMark) ? 1 : 0;
  return mark + state.doc.length + (state.lineBreak.length - 1) * (state.doc.lines - 1);
}

/// How a reloaded file reaches the editor: "load" as a new state, "same" for no change, or the one change.
export type ReloadDifference = "load" | "same" | TransactionSpec;

/// The difference between a state and the file's new text.
export function reloadDifference(state: EditorState, text: string): ReloadDifference {
  const next = splitFileText(text);
  const separator = state.facet(EditorState.lineSeparator) === "\r\n" ? "\r\n" : null;
  if (next.hasMark !== state.facet(byteOrderMark) || next.separator !== separator) return "load";
  const doc = next.doc.replace(/\r\n?/g, "\n");
  const old = state.doc.toString();
  if (doc === old) return "same";
  let start = 0;
  const shorter = Math.min(doc.length, old.length);
  while (start < shorter && doc.charCodeAt(start) === old.charCodeAt(start)) start++;
  let end = 0;
  while (end < shorter - start && doc.charCodeAt(doc.length - 1 - end) === old.charCodeAt(old.length - 1 - end)) end++;
  return {
    // Split here: a CRLF state would keep a plain "\n" inside one line.
    changes: { from: start, to: old.length - end, insert: Text.of(doc.slice(start, doc.length - end).split("\n")) },
    annotations: isolateHistory.of("full"),
    // The file's text lands as it is: no guard may rewrite it.
    filter: false,
  };
}
