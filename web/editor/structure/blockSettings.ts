// The block at a position and the writing of its settings comment: the one way editing commands
// give a block its own looks.
import { syntaxTree } from "@codemirror/language";
import type { ChangeSpec, EditorState, Text } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import type { SyntaxNode } from "@lezer/common";
import { blockCommentPrefix, blockSettingsChange, canCarryComment, cloneSettings, withBlockParam, type Settings } from "../../document";
import { blockSettingsComment, isSettingsLine, styleKey } from "./structure";
import { userEvents } from "../core/tags";

/// One line of the document: its start, its end before the line break, and its text.
export interface BlockLine {
  from: number;
  to: number;
  text: string;
}

/// The block at a position, as the settings writers see it.
export interface BlockAt {
  /// The block's style key.
  key: string;
  /// The start of the block's first line.
  from: number;
  /// The block's settings comment line, or null without one.
  line: BlockLine | null;
  /// The settings its comment gives it ({} without one).
  settings: Settings;
  /// What a comment line written for it starts with: a quote picture's quote marks and blanks, else the line's leading blanks.
  prefix: string;
  /// The block's syntax node.
  node: SyntaxNode;
}

// The top-level node that holds the position, looking after it and then before it; null in a gap.
function topNodeAt(state: EditorState, pos: number): SyntaxNode | null {
  const top = syntaxTree(state).topNode;
  const after = top.childAfter(pos);
  if (after && after.from <= pos) return after;
  const before = top.childBefore(pos);
  return before && before.to >= pos ? before : null;
}

// The picture paragraph of a quote (nested quotes included) that starts on a line.
function pictureStartingOn(doc: Text, quote: SyntaxNode, line: BlockLine): SyntaxNode | null {
  for (let child = quote.firstChild; child; child = child.nextSibling) {
    if (child.to < line.from || child.from > line.to) continue;
    if (child.name === "Blockquote") {
      const inner = pictureStartingOn(doc, child, line);
      if (inner) return inner;
    } else if (child.name === "Paragraph" && child.from >= line.from && canCarryComment(child, doc)) {
      return child;
    }
  }
  return null;
}

// The quote picture on a line of a quote, or the one on the next line whose settings comment is that line.
function quotePictureAt(doc: Text, quote: SyntaxNode, lineNumber: number): SyntaxNode | null {
  const own = pictureStartingOn(doc, quote, doc.line(lineNumber));
  if (own || lineNumber >= doc.lines) return own;
  const below = pictureStartingOn(doc, quote, doc.line(lineNumber + 1));
  return below && blockSettingsComment(doc, below)?.line === lineNumber ? below : null;
}

/// The block at a position with its settings comment, or null where no block with a style key is.
export function blockAt(state: EditorState, pos: number): BlockAt | null {
  const doc = state.doc;
  let node = topNodeAt(state, pos);
  if (!node) return null;
  if (node.name === "Blockquote") {
    node = quotePictureAt(doc, node, doc.lineAt(pos).number) ?? node;
  } else if (node.name === "CommentBlock" && node.nextSibling && isSettingsLine(state, doc.lineAt(node.from).number)) {
    node = node.nextSibling;
  }
  const key = styleKey(doc, node);
  if (!key) return null;
  const first = doc.lineAt(node.from);
  const comment = blockSettingsComment(doc, node);
  const commentLine = comment ? doc.line(comment.line) : null;
  return {
    key,
    from: first.from,
    line: commentLine ? { from: commentLine.from, to: commentLine.to, text: commentLine.text } : null,
    settings: comment ? comment.settings : {},
    prefix: blockCommentPrefix(node, doc),
    node,
  };
}

/// The change that gives a block new settings: its comment line replaced, deleted or inserted; null when nothing changes.
export function settingsWrite(state: EditorState, block: BlockAt, settings: Settings): ChangeSpec | null {
  return blockSettingsChange(block.node, state.doc, settings);
}

// Writes a block's settings, the selection staying after a line inserted at its place.
function dispatchWrite(view: EditorView, block: BlockAt, settings: Settings, label: string): boolean {
  const state = view.state;
  const spec = settingsWrite(state, block, settings);
  if (!spec) return false;
  const changes = state.changes(spec);
  view.dispatch({ changes, selection: state.selection.map(changes, 1), userEvent: label });
  return true;
}

/// Sets one dotted setting of the block at the caret (removes it for null); returns whether the text changed.
export function writeBlockSetting(
  view: EditorView,
  path: string,
  value: string | number | null,
  label: string = userEvents.formatBlock,
): boolean {
  const block = blockAt(view.state, view.state.selection.main.head);
  return block !== null && dispatchWrite(view, block, withBlockParam(block.settings, path, value), label);
}

/// Gives the block at the caret these styles as its whole settings, keeping its numbered column and row parts.
export function writeOwnStyles(view: EditorView, styles: Settings): boolean {
  const block = blockAt(view.state, view.state.selection.main.head);
  if (!block) return false;
  const settings = cloneSettings(styles);
  for (const part of ["column", "row"]) {
    if (block.settings[part] !== undefined) settings[part] = cloneSettings(block.settings[part]);
  }
  return dispatchWrite(view, block, settings, userEvents.formatBlock);
}
