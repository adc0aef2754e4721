// The document settings line read from and written to the editor's text.
import { Text, Transaction, type EditorState, type TransactionSpec } from "@codemirror/state";
import { settingsLineChange } from "../../document";
import { settingsLineIn } from "./head";
import { userEvents } from "../core/tags";

/// The text of the document settings line, or null.
export function readDocumentSettings(state: EditorState): string | null {
  return settingsLineIn(state)?.text ?? null;
}

/// The transaction that writes the settings line (null removes it), or null when nothing changes.
export function writeDocumentSettings(state: EditorState, text: string | null, isRecorded = true): TransactionSpec | null {
  const change = settingsLineChange(state.doc, text);
  if (!change) return null;
  return {
    // Split into lines here: a CRLF state keeps a plain "\n" inside one line.
    changes: { from: change.from, to: change.to, insert: Text.of(change.insert.split(/\r\n?|\n/)) },
    userEvent: userEvents.formatDocument,
    annotations: isRecorded ? [] : [Transaction.addToHistory.of(false)],
    // The page view's scroll-keeping effect joins here with the page layout.
  };
}
