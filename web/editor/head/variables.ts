// Frontmatter variables changed through the editor, and the placeholders that name them.
import type { EditorState, TransactionSpec, ChangeSpec } from "@codemirror/state";
import {
  frontmatterFields,
  removeFrontmatterField,
  renameFrontmatterField,
  setFrontmatterField,
  type FrontmatterField,
  type TextChange,
} from "../../document";
import { headScanOf } from "./head";
import { completeTree } from "../../document";
import { userEvents } from "../core/tags";

/// The text from the document's start to the end of its frontmatter, or "" without a closed one.
export function frontmatterText(state: EditorState): string {
  const { close } = headScanOf(state);
  return close > 0 ? state.doc.sliceString(0, state.doc.line(close).to) : "";
}

/// The frontmatter's variables in order.
export function variablesOf(state: EditorState): { name: string; value: string }[] {
  return frontmatterFields(frontmatterText(state)).map((field) => ({ name: field.name, value: field.value }));
}

function fieldsOf(state: EditorState): FrontmatterField[] {
  return frontmatterFields(frontmatterText(state));
}

// The one change at the head, with the selection mapped to stay after what is inserted at it.
function spec(state: EditorState, changes: ChangeSpec): TransactionSpec {
  const set = state.changes(changes);
  return { changes: set, selection: state.selection.map(set, 1), userEvent: userEvents.formatVariable };
}

// The frontmatter helpers speak of a whole text; the frontmatter's own text starts the document the same way.
function headChange(state: EditorState, make: (text: string) => TextChange | null): TransactionSpec | null {
  const change = make(frontmatterText(state));
  return change ? spec(state, change) : null;
}

/// Writes a variable's value when it is missing or different; null when nothing changes.
export function setVariable(state: EditorState, name: string, value: string): TransactionSpec | null {
  const field = fieldsOf(state)
    .filter((f) => f.name === name)
    .pop();
  if (field && field.value === value) return null;
  return headChange(state, (text) => setFrontmatterField(text, name, value));
}

/// Adds a variable with an empty value; null when one of that name exists.
export function addVariable(state: EditorState, name: string): TransactionSpec | null {
  if (fieldsOf(state).some((f) => f.name === name)) return null;
  return headChange(state, (text) => setFrontmatterField(text, name, ""));
}

/// Removes a variable's line, or the whole frontmatter when it was the only entry.
export function removeVariable(state: EditorState, name: string): TransactionSpec | null {
  const text = frontmatterText(state);
  if (!text) return null;
  // Removing the last entry takes the closing line's break with it, which lies past the head text.
  const change = removeFrontmatterField(state.doc.sliceString(0, Math.min(state.doc.length, text.length + 1)), name);
  return change ? spec(state, change) : null;
}

const escaped = (name: string) => name.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
const codeNodes = new Set(["InlineCode", "FencedCode", "CodeBlock"]);

/// Renames a variable and every placeholder of it outside code; null when refused.
export function renameVariable(state: EditorState, name: string, newName: string): TransactionSpec | null {
  const fields = fieldsOf(state);
  if (!fields.some((f) => f.name === name) || fields.some((f) => f.name === newName)) return null;
  const key = renameFrontmatterField(frontmatterText(state), name, newName);
  if (!key) return null;
  const changes: ChangeSpec[] = [key];
  const tree = completeTree(state);
  const pattern = new RegExp(`\\{\\{[ \\t]*${escaped(name)}[ \\t]*\\}\\}`, "gu");
  const text = state.doc.toString();
  for (const match of text.matchAll(pattern)) {
    const at = match.index;
    let isCode = false;
    for (let node: ReturnType<typeof tree.resolveInner> | null = tree.resolveInner(at, 1); node; node = node.parent) {
      if (codeNodes.has(node.name)) {
        isCode = true;
        break;
      }
    }
    if (!isCode) changes.push({ from: at, to: at + match[0].length, insert: `{{${newName}}}` });
  }
  return spec(state, changes);
}
